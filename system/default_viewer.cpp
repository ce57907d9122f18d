/*
 * Leads the user to make the viewer the default for the common photo types and the camera-raw
 * types in its list. SetAsDefaultViewer installs or refreshes the installed copy, then keeps only
 * the extensions whose per-user UserChoice ProgId is not the viewer's. Those go to
 * RunDefaultViewerPrompts, either at once or from the OK of an explaining card when the window has
 * a Direct2D context. Each prompt is the shell's Open-with dialog on a throwaway empty file of
 * that extension, and the result is counted by reading every UserChoice again afterwards.
 */
#include "system/default_viewer.h"

#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/card_dialog.h"
#include "ui/draw.h"
#include "ui/ui_hooks.h"
#include "base/file_exists.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "photo/data_dirs.h"
#include "photo/extensions.h"
#include "system/install.h"
#include "system/install_locations.h"
#include "system/install_messages.h"
#include "system/shell_registration.h"

namespace {

// Null both for a null handle and for one whose window is already destroyed, so a stale handle
// takes the same windowless path as a switch run.
HWND LiveWindow(HWND window) { return window && IsWindow(window) ? window : nullptr; }

// A toast inside the viewer, a message box in a switch run.
void ShowOutcome(HWND window, const std::wstring& text) {
    if (LiveWindow(window)) TheUiHooks().showToast(text);
    else ShowInstallMessage(nullptr, text, MB_ICONINFORMATION);
}

// Counts as registered only when the value reads as a string that fits the 1024-character buffer;
// a missing value, another type or a longer string all read as not registered.
bool IsRegistered() {
    wchar_t buffer[1024];
    DWORD bytes = sizeof(buffer);
    return RegGetValueW(HKEY_CURRENT_USER, kRegisteredApplicationsKey, kRegisteredAppName, RRF_RT_REG_SZ, nullptr,
                        buffer, &bytes) == ERROR_SUCCESS;
}

}  // namespace

void OpenDefaultAppsSettings() {
    const std::wstring page = std::wstring(L"ms-settings:defaultapps?registeredAppUser=") + kRegisteredAppName;
    HINSTANCE result = ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports failure with a value of 32 or less; then the general default-apps page
    // is opened instead of the one scrolled to this app.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        ShellExecuteW(nullptr, L"open", L"ms-settings:defaultapps", nullptr, nullptr, SW_SHOWNORMAL);
    }
}

std::vector<std::wstring> DefaultViewerExtensionsFor(const std::vector<PhotoEntry>& photos) {
    // The five common formats always come first, in this order; raw types follow in first-seen
    // order. Example: a.CR2 with companion a.jpg, then b.cr2, gives the five plus ".cr2" once,
    // because the extension is lower-cased before the duplicate check and a.jpg is not a raw type.
    std::vector<std::wstring> list = {L".jpg", L".jpeg", L".png", L".heic", L".webp"};
    auto add = [&](const std::wstring& path) {
        if (!IsRawExt(path)) return;
        std::wstring ext = ToLowerPath(PathExtension(path));
        if (std::find(list.begin(), list.end(), ext) == list.end()) list.push_back(std::move(ext));
    };
    for (const PhotoEntry& entry : photos) {
        add(entry.path);
        for (const std::wstring& companion : entry.companions) add(companion);
    }
    return list;
}

std::wstring GetUserChoiceProgId(const std::wstring& extension) {
    const std::wstring key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + extension + L"\\UserChoice";
    wchar_t buffer[512];
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"ProgId", RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
        ERROR_SUCCESS) {
        return {};
    }
    return std::wstring(buffer);
}

bool IsViewerProgId(const std::wstring& progId) { return SamePathIgnoringCase(progId, kProgId); }

std::vector<std::wstring> ExtensionsNotDefault(const std::vector<std::wstring>& extensions,
                                               const std::function<std::wstring(const std::wstring&)>& choiceOf) {
    std::vector<std::wstring> kept;
    for (const std::wstring& ext : extensions) {
        if (!IsViewerProgId(choiceOf(ext))) kept.push_back(ext);
    }
    return kept;
}

std::wstring ExtensionNamesText(const std::vector<std::wstring>& extensions) {
    std::wstring text;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) text += Tr(L"、");
        const std::wstring& ext = extensions[i];
        // Only one leading dot is stripped; an empty entry or one without a dot is kept as is.
        // Example: {".jpg", "cr2"} joins to jpg, the separator, cr2, and the upper-casing below
        // then gives JPG and CR2.
        text += ext.empty() || ext[0] != L'.' ? ext : ext.substr(1);
    }
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring DefaultViewerCardBody(const std::vector<std::wstring>& extensions) {
    const auto count = static_cast<int64_t>(extensions.size());
    return TrN(L"接下来会依次弹出 {0} 个系统窗口，对应这些格式：{1}\n每个窗口里点「Quillmere」，再点「确定」就行（「始终使用」"
               L"已经替你勾好）。\nWindows 规定默认程序只能由你亲手选，软件不能替你改。",
               count, ExtensionNamesText(extensions));
}

std::wstring DefaultViewerResultText(size_t total, size_t set) {
    if (set == total) return Tr(L"设好了：这些格式以后双击就用 Quillmere 打开");
    // Total fills {0} and set fills {1}, so 3 set out of 5 passes 5 then 3.
    return TrN(L"设好了 {1} / {0} 种，没设的下次再点这个菜单会接着问", static_cast<int64_t>(total),
               static_cast<int64_t>(set));
}

std::wstring SampleFilePath(const std::wstring& localAppData, const std::wstring& extension) {
    return UnderKnownFolder(localAppData, (L"\\Temp\\Quillmere-设为默认" + extension).c_str());
}

void OpenWithForExtension(HWND window, const std::wstring& extension) {
    const std::wstring sample = SampleFilePath(KnownFolderPath(FOLDERID_LocalAppData), extension);
    // Without the local data folder the path would be relative to wherever the
    // current folder is; no file, no dialog.
    if (sample.empty()) return;
    // The handle is a temporary and closes at the end of this statement, leaving an empty file,
    // created or truncated, for the dialog to name.
    UniqueHandle(CreateFileW(sample.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                             nullptr));
    OPENASINFO info{};
    info.pcszFile = sample.c_str();
    info.pcszClass = nullptr;
    info.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_REGISTER_EXT | OAIF_FORCE_REGISTRATION;
    // The dialog is modal, so the sample file is only deleted after the user has closed it.
    SHOpenWithDialog(LiveWindow(window), &info);
    DeleteFileW(sample.c_str());
}

void RunDefaultViewerPrompts(HWND window, const std::vector<std::wstring>& extensions) {
    // The dialogs run one after another; only when all have closed is each UserChoice read again
    // to count how many now name the viewer.
    for (const std::wstring& ext : extensions) OpenWithForExtension(window, ext);
    size_t set = 0;
    for (const std::wstring& ext : extensions) {
        if (IsViewerProgId(GetUserChoiceProgId(ext))) ++set;
    }
    ShowOutcome(window, DefaultViewerResultText(extensions.size(), set));
}

void SetAsDefaultViewer(HWND window, const std::vector<PhotoEntry>& photos) {
    HWND main = LiveWindow(window);
    const std::wstring installed = InstalledExePath();
    const bool exeExists = PathExists(installed);
    // When registered with the installed file present, the install is refreshed quietly unless
    // this process is that copy, and its result does not stop the walk-through; otherwise a full,
    // non-quiet install must succeed first.
    if (IsRegistered() && exeExists) {
        if (!IsRunningInstalledCopy()) InstallSelf(main, false, true);  // refresh; result ignored
    } else if (!InstallSelf(main, false, false)) {
        return;  // InstallSelf has shown why
    }

    const std::vector<std::wstring> kept =
        ExtensionsNotDefault(DefaultViewerExtensionsFor(photos), GetUserChoiceProgId);
    if (kept.empty()) {
        ShowOutcome(main, Tr(L"常用图片格式都已经默认用 Quillmere 打开了"));
        return;
    }
    // The card needs the window's Direct2D surface; before it exists the
    // dialogs come at once.
    if (main && CurrentUiSurface().context) {
        CardDialogSpec card;
        card.title = Tr(L"设为默认看图软件");
        card.body = DefaultViewerCardBody(kept);
        card.okLabel = Tr(L"开始");
        // The lambda holds its own copies of main and kept, so the list is still there when the
        // user presses OK.
        card.onOk = [main, kept](const std::wstring&) { RunDefaultViewerPrompts(main, kept); };
        ShowCardDialog(std::move(card));
        return;
    }
    RunDefaultViewerPrompts(main, kept);
}
