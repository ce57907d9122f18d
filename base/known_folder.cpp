#include "base/known_folder.h"

#include <knownfolders.h>
#include <shlobj.h>

#include "base/scoped_win.h"

std::wstring KnownFolderPath(const GUID& folderId) {
    // The buffer is the caller's to free even when the call fails.
    UniqueCoTaskString raw;
    HRESULT hr = SHGetKnownFolderPath(folderId, 0, nullptr, raw.put());
    return SUCCEEDED(hr) && raw ? std::wstring(raw.get()) : std::wstring();
}
