/*
 * Copies the running program into the per-user install folder, registers it with the shell, keeps
 * the Start-menu shortcut current and can ask about default apps; the dry-run path writes a report
 * next to the program instead.
 */
#include "system/install.h"

#include <shlobj.h>

#include "i18n/translate.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/utf8.h"
#include "system/default_viewer.h"
#include "system/install_locations.h"
#include "system/install_messages.h"
#include "system/shell_registration.h"

bool InstallSelf(HWND owner, bool askDefault, bool quiet) {
    const std::wstring folder = InstallFolder();
    const std::wstring installed = InstalledExePath();
    const std::wstring self = ModulePath();
    // Every failure returns false; quiet only suppresses the error box, which the quiet refresh in
    // SetAsDefaultViewer relies on.
    auto fail = [&](const wchar_t* text) {
        if (!quiet) ShowInstallError(owner, Tr(L"安装失败"), Tr(text));
        return false;
    };
    const wchar_t* copyFailed = L"复制程序文件没成功。如果看图软件已经开着，先把它关掉再试。";

    // Without a resolvable install folder there is nowhere to copy to.
    if (folder.empty()) return fail(copyFailed);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);  // an existing folder is fine
    // The copy is skipped when the running program already is the installed file, since a file
    // cannot be copied onto itself; FALSE lets an existing copy be overwritten.
    if (!SamePathIgnoringCase(self, installed) && !CopyFileW(self.c_str(), installed.c_str(), FALSE)) {
        return fail(copyFailed);
    }
    if (!RegisterApplication(installed)) return fail(L"写注册表没成功。");

    // Writing the shortcut and removing the older-named one never decide the result: their
    // outcomes are not checked.
    if (std::wstring link = StartMenuShortcutPath(); !link.empty()) CreateShortcut(link, installed);
    if (std::wstring legacy = LegacyShortcutPath(); !legacy.empty()) DeleteFileW(legacy.c_str());

    if (askDefault) {
        const wchar_t* question =
            L"安装好了，开始菜单里也有了。\n\n要把它设为默认看图软件吗？\n（Windows "
            L"不允许软件自己改默认，接下来会打开系统设置，请在里面选中各种图片格式的默认程序）";
        if (ShowInstallMessage(owner, Tr(question), MB_ICONINFORMATION | MB_YESNO) == IDYES) {
            OpenDefaultAppsSettings();
        }
    }
    return true;
}

std::string DryRunReport(const std::wstring& modulePath) {
    return Utf8FromWide(modulePath + L"\n" + kProgramVersion + L"\n");
}

int WriteDryRunReport(const std::wstring& file, const std::string& bytes) {
    UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (!handle) return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Success needs both the call and a full-length write; a short write returns 1.
    return ok && written == bytes.size() ? 0 : 1;
}

int InstallDryRun() {
    const std::wstring self = ModulePath();
    return WriteDryRunReport(FolderOf(self) + L"\\install-dryrun.txt", DryRunReport(self));
}
