#include "system/install_messages.h"

#include "ui/about_card.h"

#include "system/install_locations.h"

namespace {

int SystemMessageBox(HWND owner, const std::wstring& text, UINT type) {
    return MessageBoxW(owner, text.c_str(), kProductName, type);
}

// Install steps run on one thread (a switch run's main thread or the UI thread).
InstallMessageBoxFn g_messageBox = SystemMessageBox;

}  // namespace

int ShowInstallMessage(HWND owner, const std::wstring& text, UINT type) { return g_messageBox(owner, text, type); }

ScopedInstallMessageBox::ScopedInstallMessageBox(InstallMessageBoxFn fn) : previous_(g_messageBox) {
    g_messageBox = fn;
}

ScopedInstallMessageBox::~ScopedInstallMessageBox() { g_messageBox = previous_; }

void ShowInstallError(HWND owner, const std::wstring& title, const std::wstring& text) {
    // Inside the viewer the error is an in-window card; a switch run has no window
    // and shows the system box.
    if (owner && IsWindow(owner)) {
        ShowMessageCard(title, text);
        return;
    }
    ShowInstallMessage(owner, title + L"\n\n" + text, MB_ICONWARNING);
}
