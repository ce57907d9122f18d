// The installer's one small dark window: title, subtitle, three option boxes, the
// install folder, a status line and two buttons, all drawn with GDI. Its values
// live in one process-wide record of the one UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "setup/setup_rules.h"

// Control ids.
inline constexpr int kDesktopBoxId = 101;
inline constexpr int kDefaultBoxId = 102;
inline constexpr int kOpenBoxId = 103;
inline constexpr int kPrimaryButtonId = 104;
inline constexpr int kSecondaryButtonId = 105;

// Creates the window and runs its message loop until it is closed; returns 0.
int RunInstallerWindow(HINSTANCE instance);

HWND InstallerWindow();
bool InstallerAlreadyInstalled();
bool BoxChecked(int id);
// Stores the status text (shown in the installing state, and as the failure text).
void SetInstallerStatus(const std::wstring& text);
// Applies a state: which controls show, their captions, and a full repaint.
void SetInstallerState(InstallerState state);
// Invalidates the whole window with erasing and updates it at once.
void RepaintInstallerNow();
