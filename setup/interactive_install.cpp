/*
 * Runs the interactive install on the window's thread and drives the installer window through
 * SetInstallerStatus, RepaintInstallerNow and SetInstallerState. Every wait goes through
 * MsgWaitForMultipleObjects and DispatchQueued, so the window keeps painting and answering while a
 * viewer closes or a child process runs. RunInteractiveInstall keeps a fixed order: close viewers,
 * write the program, register, adjust shortcuts, optionally start the default-viewer step, then
 * open the viewer or show the done state. The first failure stops the run through Fail.
 */
#include "setup/interactive_install.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "i18n/translate.h"
#include "base/known_folder.h"
#include "base/scoped_win.h"
#include "base/window_class.h"
#include "setup/quiet_install.h"
#include "setup/setup_rules.h"
#include "setup/setup_window.h"
#include "system/install_locations.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr DWORD kCloseWaitMs = 5000;

void DispatchQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Keep the loop's end for the outer message loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void ShowStatus(const wchar_t* key) {
    SetInstallerStatus(Tr(key));
    RepaintInstallerNow();
}

void Fail(const std::wstring& text) {
    SetInstallerStatus(text);
    SetInstallerState(InstallerState::Failed);
}

}  // namespace

void PumpMessagesFor(unsigned milliseconds) {
    // The deadline may wrap. Casting the unsigned difference to a signed LONG turns a passed
    // deadline into a value of zero or less.
    const DWORD deadline = GetTickCount() + milliseconds;
    for (;;) {
        const LONG left = static_cast<LONG>(deadline - GetTickCount());
        if (left <= 0) return;
        // Returns on any queued input or on time-out. Either way the queue is drained and the time
        // left is recomputed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
        DispatchQueued();
    }
}

int RunAndWait(const std::wstring& commandLine) {
    // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return -1;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    HANDLE handle = process.get();
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) DispatchQueued();
    DWORD code = 0;
    if (!GetExitCodeProcess(handle, &code)) return -1;
    return static_cast<int>(code);
}

bool CloseRunningViewer(std::wstring& error) {
    if (!FindWindowW(kViewerWindowClass, nullptr)) return true;
    ShowStatus(kStatusClosing);
    // Each pass closes one window, and the loop goes on until FindWindowW finds none, so several
    // open viewers are closed one after another.
    for (;;) {
        HWND viewer = FindWindowW(kViewerWindowClass, nullptr);
        if (!viewer) {
            PumpMessagesFor(400);  // let the process finish closing its files
            return true;
        }
        PostMessageW(viewer, WM_CLOSE, 0, 0);
        const DWORD start = GetTickCount();
        while (IsWindow(viewer) && GetTickCount() - start < kCloseWaitMs) PumpMessagesFor(50);
        if (IsWindow(viewer)) {
            error = Tr(kTextCloseFailed);
            return false;
        }
    }
}

bool SetupCreateShortcut(const std::wstring& linkPath, const std::wstring& targetPath) {
    ComPtr<IShellLinkW> link;
    // Only the object creation, the IPersistFile query and the save decide the result; the results
    // of the setter calls are not checked.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return false;
    link->SetPath(targetPath.c_str());
    link->SetWorkingDirectory(SetupInstallFolder().c_str());
    link->SetDescription(kProductName);
    link->SetIconLocation(targetPath.c_str(), 0);
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file))) return false;
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

std::wstring SetupDesktopShortcutPath() {
    return UnderKnownFolder(KnownFolderPath(FOLDERID_Desktop), L"\\Quillmere.lnk");
}

std::wstring LegacyDesktopShortcutPath() {
    return UnderKnownFolder(KnownFolderPath(FOLDERID_Desktop), L"\\镜匣.lnk");
}

void LaunchInstalledViewer() {
    // Quoted by the splitting rule: a drive root such as C:\ must not escape the
    // closing quote and swallow it.
    const std::wstring parameters = QuoteArgument(KnownFolderPath(FOLDERID_Pictures));
    ShellExecuteW(nullptr, L"open", SetupInstalledExePath().c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void RunInteractiveInstall() {
    SetInstallerState(InstallerState::Installing);
    ShowStatus(kStatusInstalling);

    std::wstring error;
    if (!CloseRunningViewer(error)) return Fail(error);
    if (!ExtractProgram(error)) return Fail(error);
    const std::wstring exePath = SetupInstalledExePath();
    if (RunAndWait(RegistrationCommandLine(exePath, false)) != 0) return Fail(Tr(kTextRegistrationFailed));

    // Paths without a Desktop folder are empty: skip those steps instead of
    // touching a relative path.
    const std::wstring legacy = LegacyDesktopShortcutPath();
    const std::wstring desktop = SetupDesktopShortcutPath();
    // The older shortcut is deleted on every run. A missing file only makes DeleteFileW fail, and
    // its result is ignored.
    if (!legacy.empty()) DeleteFileW(legacy.c_str());
    if (!desktop.empty()) {
        // A checked box writes the shortcut, replacing any existing one. An unchecked box only
        // removes it when this run updates an existing install.
        if (BoxChecked(kDesktopBoxId)) SetupCreateShortcut(desktop, exePath);
        else if (InstallerAlreadyInstalled()) DeleteFileW(desktop.c_str());
    }
    if (BoxChecked(kDefaultBoxId)) {
        ShowStatus(kStatusDefaultHint);
        // The exit code of this step is not checked, so the install counts as done whatever the
        // user chooses in the system dialogs.
        RunAndWait(L"\"" + exePath + L"\" --set-default");
    }
    // Clears the status so neither the done state nor the launch shows a leftover line.
    SetInstallerStatus(L"");
    if (BoxChecked(kOpenBoxId)) {
        LaunchInstalledViewer();
        // Destroying the window posts WM_QUIT through WM_DESTROY, which ends the window's message
        // loop.
        DestroyWindow(InstallerWindow());
        return;
    }
    SetInstallerState(InstallerState::Done);
}
