#include "base/known_folder.h"

#include <knownfolders.h>
#include <shlobj.h>

std::wstring KnownFolderPath(const GUID& folderId) {
    PWSTR raw = nullptr;
    HRESULT hr = SHGetKnownFolderPath(folderId, 0, nullptr, &raw);
    // The buffer is the caller's to free even when the call fails.
    std::wstring path = SUCCEEDED(hr) && raw ? std::wstring(raw) : std::wstring();
    CoTaskMemFree(raw);
    return path;
}
