// The photo list's view of the machine: file times and existence from the file
// system, the folder listing, the sidecars and the catalog's favourites.
#include <windows.h>

#include "photo/photo_list.h"

namespace {

uint64_t LastWriteTimeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;  // sorts first
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

PhotoListSources SystemPhotoListSources() {
    PhotoListSources sources;
    sources.lastWriteTime = &LastWriteTimeOf;
    sources.exists = &PathExists;
    // Not connected yet: the folder listing (an empty listing), the sidecar scan
    // (a folder without sidecars) and the catalog's favourites (none).
    sources.listFolder = [](const std::wstring&) { return std::vector<std::wstring>(); };
    sources.scanSidecars = [](const std::wstring&) { return SidecarLookup(); };
    sources.isFavorite = [](const std::wstring&) { return false; };
    return sources;
}
