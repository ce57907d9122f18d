/*
 * Implements the sink's COM plumbing and the three Post callbacks that record results. Each record
 * holds the item's file-system path, the shell's HRESULT and a target.
 */
#include "viewer/file_op_sink.h"

#include "base/scoped_win.h"

std::wstring ShellItemPath(IShellItem* item) {
    if (!item) return {};
    UniqueCoTaskString name;
    // A failed GetDisplayName or a null name both give an empty path; UniqueCoTaskString frees the
    // shell's string.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, name.put())) || !name) return {};
    return name.get();
}

HRESULT FileOpSink::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IFileOperationProgressSink) {
        *out = static_cast<IFileOperationProgressSink*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT FileOpSink::PostMoveItem(DWORD, IShellItem* item, IShellItem*, LPCWSTR, HRESULT result,
                                 IShellItem* newItem) {
    // Records are appended in the order the shell reports them, so one path may appear more than
    // once.
    moves.push_back({ShellItemPath(item), result, ShellItemPath(newItem)});
    return S_OK;
}

HRESULT FileOpSink::PostCopyItem(DWORD, IShellItem* item, IShellItem*, LPCWSTR, HRESULT result,
                                 IShellItem* newItem) {
    copies.push_back({ShellItemPath(item), result, ShellItemPath(newItem)});
    return S_OK;
}

HRESULT FileOpSink::PostDeleteItem(DWORD, IShellItem* item, HRESULT result, IShellItem* newItem) {
    // The shell hands a new item exactly when the deletion made a Recycle Bin item.
    deletes.push_back({ShellItemPath(item), result, newItem ? L"*" : L""});
    return S_OK;
}
