// The system message boxes of the install, uninstall and default-viewer steps,
// behind one replaceable function so tests answer them without a box on screen.
#pragma once

#include <windows.h>

#include <string>

// Shows text in a box captioned "Quillmere"; returns the button pressed (IDOK, ...).
using InstallMessageBoxFn = int (*)(HWND owner, const std::wstring& text, UINT type);

// The box as the install steps show it: the current function, MessageBoxW by default.
int ShowInstallMessage(HWND owner, const std::wstring& text, UINT type);

// Replaces the function for one scope (tests); the previous one returns after.
class ScopedInstallMessageBox {
public:
    explicit ScopedInstallMessageBox(InstallMessageBoxFn fn);
    ~ScopedInstallMessageBox();
    ScopedInstallMessageBox(const ScopedInstallMessageBox&) = delete;
    ScopedInstallMessageBox& operator=(const ScopedInstallMessageBox&) = delete;

private:
    InstallMessageBoxFn previous_;
};

// An install step's error: title + "\n\n" + text, MB_ICONWARNING, owned by owner.
void ShowInstallError(HWND owner, const std::wstring& title, const std::wstring& text);
