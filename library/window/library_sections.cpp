#include "library/window/library_sections.h"

#include <climits>

#include "base/path.h"

namespace {
constexpr int32_t kAlbumBase = LibrarySection::AlbumBase;
constexpr int32_t kOverflowBase = LibrarySection::AlbumOverflowBase;
// Albums 0..99 keep the sections existing state files name.
constexpr int32_t kClassicAlbums = 100;
}  // namespace

int32_t AlbumSection(int32_t albumIndex) {
    if (albumIndex < 0 || albumIndex > INT32_MAX - kOverflowBase) return -1;
    return albumIndex < kClassicAlbums ? kAlbumBase + albumIndex : kOverflowBase + albumIndex;
}

int32_t AlbumIndexOfSection(int32_t section) {
    if (section >= kAlbumBase && section < kAlbumBase + kClassicAlbums) return section - kAlbumBase;
    // The overflow range starts at album 100: 1000..1099 never name an album.
    if (section >= kOverflowBase + kClassicAlbums) return section - kOverflowBase;
    return -1;
}

std::wstring TrimPathSeparators(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

std::wstring PathLeafName(const std::wstring& path) {
    const std::wstring trimmed = TrimPathSeparators(path);
    const size_t slash = trimmed.find_last_of(L'\\');
    if (slash == std::wstring::npos) return trimmed;
    // A drive root keeps its separator as its last unit: the root is its own leaf.
    if (slash + 1 == trimmed.size()) return trimmed;
    return trimmed.substr(slash + 1);
}

std::wstring FolderPrefixKey(const std::wstring& folder) {
    std::wstring prefix = ToLowerPath(TrimPathSeparators(folder));
    if (prefix.empty() || prefix.back() != L'\\') prefix += L'\\';
    return prefix;
}

std::wstring FormatGroupedNumber(uint64_t count) {
    const std::wstring digits = std::to_wstring(count);
    std::wstring text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += L',';
        text += digits[i];
    }
    return text;
}

