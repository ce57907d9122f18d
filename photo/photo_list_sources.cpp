// The photo list's view of the machine: file times and existence from the file
// system, the folder listing, the sidecars and the catalog's favourites.
#include <windows.h>

#include <memory>
#include <set>

#include "base/file_exists.h"
#include "photo/catalog.h"
#include "photo/folder_listing.h"
#include "photo/photo_list.h"
#include "photo/xmp_sidecar.h"

namespace {

uint64_t LastWriteTimeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;  // sorts first
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// One directory scan per folder; a folder without sidecars reads no files at all.
SidecarLookup ScanSidecars(const std::wstring& folder) {
    auto known = std::make_shared<const std::set<std::wstring>>(ScanFolderSidecars(folder));
    if (known->empty()) return {};
    return [known](const std::wstring& owner) {
        XmpRatingLabel read;
        SidecarMarks marks;
        if (ReadXmpRatingLabel(owner, read, known.get())) marks = {read.rating, read.label, read.found};
        return marks;
    };
}

}  // namespace

PhotoListSources SystemPhotoListSources() {
    PhotoListSources sources;
    sources.lastWriteTime = &LastWriteTimeOf;
    sources.exists = &PathExists;
    sources.listFolder = &ListImagesInFolder;
    sources.scanSidecars = &ScanSidecars;
    sources.isFavorite = [](const std::wstring& path) { return TheCatalog().IsFavorite(path); };
    return sources;
}
