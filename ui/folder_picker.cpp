/*
 * Wraps the shell's file-open dialog for picking a folder or one type of file. PickFolder and
 * PickFile each create a dialog, add their options to the dialog's own, set the title and hand it
 * to ShowAndTakePath. That function shows it owned by the main window and turns the chosen item
 * into a file-system path, giving "" on cancel or any failure. PickFolder first consults a test
 * preset kept in a function-local static and, when one is set, returns it without creating a
 * dialog.
 */
#include "ui/folder_picker.h"

#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <utility>

#include "ui/draw.h"
#include "base/file_exists.h"

using Microsoft::WRL::ComPtr;

namespace {

// nullopt means the real dialog is shown.
std::optional<std::wstring>& PresetFolder() {
    static std::optional<std::wstring> folder;
    return folder;
}

// Shows the dialog owned by the main window; the file-system path of the
// item chosen, "" when cancelled or failed.
std::wstring ShowAndTakePath(IFileOpenDialog* dialog) {
    // Show fails when the user cancels, so cancelling and errors both end here with "".
    if (FAILED(dialog->Show(CurrentUiHost().window))) return {};
    ComPtr<IShellItem> chosen;
    if (FAILED(dialog->GetResult(&chosen)) || !chosen) return {};
    wchar_t* path = nullptr;
    // Asks for a file-system path, which fails for items without one; the shell's string is copied
    // and then freed with CoTaskMemFree.
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
}

}  // namespace

std::wstring PickFolder(const std::wstring& title, const std::wstring& initialFolder) {
    // A preset is answered as it is, even when it is empty.
    if (PresetFolder()) return *PresetFolder();
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return {};
    FILEOPENDIALOGOPTIONS options = 0;
    // The flags are added to the dialog's existing options; if those cannot be read, the defaults
    // stay.
    if (SUCCEEDED(dialog->GetOptions(&options))) dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(title.c_str());
    // The starting folder is used only when the path exists; if no shell item can be made for it,
    // the dialog opens wherever it would by default.
    if (!initialFolder.empty() && PathExists(initialFolder)) {
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(initialFolder.c_str(), nullptr, IID_PPV_ARGS(&folder))))
            dialog->SetFolder(folder.Get());
    }
    return ShowAndTakePath(dialog.Get());
}

std::wstring PickFolderPath(const std::wstring& title, const std::wstring& initialFolder) {
    return PickFolder(title, initialFolder);
}

void SetPickedFolderForTesting(std::optional<std::wstring> folder) { PresetFolder() = std::move(folder); }

std::wstring PickFile(const std::wstring& title, const std::wstring& typeName, const std::wstring& pattern) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return {};
    // The filter's strings point into the parameters, which outlive the dialog's use of them
    // within this call.
    const COMDLG_FILTERSPEC types[] = {{typeName.c_str(), pattern.c_str()}};
    dialog->SetFileTypes(1, types);
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(dialog->GetOptions(&options)))
        dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST);
    dialog->SetTitle(title.c_str());
    return ShowAndTakePath(dialog.Get());
}
