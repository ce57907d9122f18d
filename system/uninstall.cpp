#include "system/uninstall.h"

#include <windows.h>
#include <knownfolders.h>

#include "i18n/translate.h"
#include "base/scoped_win.h"
#include "photo/data_dirs.h"
#include "system/install.h"
#include "system/install_locations.h"
#include "system/install_messages.h"
#include "system/shell_registration.h"

namespace {

bool IsAbsoluteFolder(const std::wstring& path) {
    bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                 path[1] == L':' && path[2] == L'\\';
    bool unc = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
    return drive || unc;
}

// Starts the command processor that removes the folder once this process is gone;
// its handles are closed at once and nobody waits for it.
void StartFolderRemoval(const std::wstring& folder) {
    std::optional<std::wstring> command = FolderRemovalCommand(folder);
    if (!command) return;
    wchar_t system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    // By full path: a bare "cmd.exe" would be looked up in the current folder first.
    const std::wstring systemFolder(system, n);
    const std::wstring cmd = systemFolder + L"\\cmd.exe";
    std::wstring line = *command;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    // The system folder as working folder: a working folder inside the install
    // folder would keep rmdir from removing it.
    if (CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       systemFolder.c_str(), &startup, &info)) {
        UniqueHandle process(info.hProcess);
        UniqueHandle thread(info.hThread);
    }
}

}  // namespace

std::optional<std::wstring> FolderRemovalCommand(const std::wstring& folder) {
    const std::wstring tail = std::wstring(L"\\") + kInstallFolderName;
    if (!IsAbsoluteFolder(folder)) return std::nullopt;
    if (folder.size() <= tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0) {
        return std::nullopt;
    }
    if (folder.find_first_of(L"\"%") != std::wstring::npos) return std::nullopt;
    return L"cmd.exe /c timeout /t 2 /nobreak >nul & rmdir /s /q \"" + folder + L"\"";
}

int UninstallSelf() {
    if (ShowInstallMessage(nullptr, Tr(L"确定卸载 Quillmere 吗？\n（你的照片不会受影响）"),
                           MB_ICONQUESTION | MB_OKCANCEL) != IDOK) {
        return 0;
    }
    UnregisterApplication();
    for (const std::wstring& link : {StartMenuShortcutPath(), LegacyShortcutPath()}) {
        if (!link.empty()) DeleteFileW(link.c_str());
    }

    // The real roaming folder, not the data-folder override: these two files are
    // what the installed viewer left for this user.
    const std::wstring roaming = UnderKnownFolder(KnownFolderPath(FOLDERID_RoamingAppData), L"\\Velisk");
    if (!roaming.empty()) {
        // The ".tmp" copies are left only by a save that was cut short; left here
        // they would keep the folder from being removed.
        for (const wchar_t* name : {L"\\settings.ini", L"\\settings.ini.tmp", L"\\undo.txt", L"\\undo.txt.tmp"}) {
            DeleteFileW((roaming + name).c_str());
        }
        RemoveDirectoryW(roaming.c_str());  // only when nothing else is left in it
    }

    const std::wstring folder = InstallFolder();
    if (!folder.empty()) {
        if (IsRunningInstalledCopy()) {
            StartFolderRemoval(folder);  // the running file cannot delete itself
        } else {
            DeleteFileW(InstalledExePath().c_str());
            RemoveDirectoryW(folder.c_str());
        }
    }
    ShowInstallMessage(nullptr, Tr(L"已经卸载。"), MB_ICONINFORMATION);
    return 0;
}
