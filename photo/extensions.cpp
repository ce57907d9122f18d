/*
 * Extension tables and the lookups over them. PathExtension takes the extension the shell finds.
 * IsSupportedImage compares it with each table entry, ignoring case. IsJpegExt and IsRawExt
 * instead lower-case it with ToLowerPath and need an exact match in InSet, which works only
 * because every table entry is stored in lower case.
 */
#include "photo/extensions.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>

#include "base/path.h"

const std::array<const wchar_t*, 40> kSupportedExtensions = {
    L".jpg", L".jpeg", L".jpe", L".jfif", L".png", L".bmp", L".gif", L".tif",
    L".tiff", L".webp", L".heic", L".heif", L".hif", L".avif", L".jxr", L".wdp",
    L".ico", L".dng", L".cr2", L".cr3", L".crw", L".nef", L".nrw", L".arw",
    L".srf", L".sr2", L".orf", L".rw2", L".raf", L".pef", L".srw", L".x3f",
    L".3fr", L".erf", L".kdc", L".mrw", L".rwl", L".iiq", L".mef", L".mos",
};

const std::array<const wchar_t*, 23> kRawExtensions = {
    L".dng", L".cr2", L".cr3", L".crw", L".nef", L".nrw", L".arw", L".srf",
    L".sr2", L".orf", L".rw2", L".raf", L".pef", L".srw", L".x3f", L".3fr",
    L".erf", L".kdc", L".mrw", L".rwl", L".iiq", L".mef", L".mos",
};

const std::array<const wchar_t*, 4> kJpegExtensions = {L".jpg", L".jpeg", L".jpe", L".jfif"};

namespace {


// Exact, case-sensitive comparison against each entry, so the caller must pass an extension that
// is already lower case; an empty extension matches nothing, because no entry is empty.
template <size_t N>
bool InSet(const std::array<const wchar_t*, N>& set, const std::wstring& lowerExt) {
    return std::any_of(set.begin(), set.end(),
                       [&](const wchar_t* e) { return lowerExt == e; });
}

}  // namespace

std::wstring PathExtension(const std::wstring& path) {
    return PathFindExtensionW(path.c_str());
}

bool IsSupportedImage(const std::wstring& path) {
    const std::wstring ext = PathExtension(path);
    // A path without an extension is rejected before any comparison.
    if (ext.empty()) return false;
    return std::any_of(kSupportedExtensions.begin(), kSupportedExtensions.end(),
                       [&](const wchar_t* e) { return _wcsicmp(ext.c_str(), e) == 0; });
}

// Each pointer in the table becomes its own std::wstring, so the result does not depend on the
// table's storage.
std::vector<std::wstring> SupportedExtensionList() {
    return {kSupportedExtensions.begin(), kSupportedExtensions.end()};
}

bool IsJpegExt(const std::wstring& path) {
    return InSet(kJpegExtensions, ToLowerPath(PathExtension(path)));
}

bool IsRawExt(const std::wstring& path) {
    return InSet(kRawExtensions, ToLowerPath(PathExtension(path)));
}
