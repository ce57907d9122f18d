// The library's section and grouping values, the one mapping between album
// positions and sections, and the path and number texts the library shows.
// Plain C++: the state file's reader uses them without the window.
#pragma once

#include <cstdint>
#include <string>

// Values of LibraryView::section. Albums 0..99 are AlbumBase + i, the numbers
// every library-state.txt ever written uses; later albums are
// AlbumOverflowBase + i, because AlbumBase + 100 would be Folder.
namespace LibrarySection {
enum : int32_t {
    All = 0,
    Favorites = 1,
    Hidden = 2,
    Similar = 3,
    AlbumBase = 100,
    Folder = 200,
    AlbumOverflowBase = 1000,
};
}  // namespace LibrarySection
// The one pair of mappings between album positions and sections.
int32_t AlbumSection(int32_t albumIndex);
// The album position of a section, -1 when the section is no album.
int32_t AlbumIndexOfSection(int32_t section);

// Values of LibraryView::grouping.
namespace TileGrouping {
enum : int32_t { Month = 0, Day = 1, None = 2 };
}  // namespace TileGrouping

// Trailing '\' and '/' removed while longer than 3 units ("C:\" stays).
std::wstring TrimPathSeparators(std::wstring path);
// The last '\'-separated name of the trimmed path; a drive root is itself.
std::wstring PathLeafName(const std::wstring& path);
// The folder trimmed, lower-cased and ending in one '\': what the lower-cased
// paths below it begin with ("d:\photos\", "d:\" for a drive root).
std::wstring FolderPrefixKey(const std::wstring& folder);
// "1,234,567".
std::wstring FormatGroupedNumber(uint64_t count);
