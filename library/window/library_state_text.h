// The text of library-state.txt without the file or the window: the lines the
// library writes at shutdown and what it takes back from any bytes at the next
// start. One "key TAB value" per line; keys compared exactly, unknown keys and
// malformed lines skipped one by one. Plain C++ over whatever the file holds.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The persisted part of the library view.
struct LibraryState {
    int32_t section = 0;
    std::wstring folder;              // the Folder section's folder as stored
    int32_t grouping = 1;             // 0..2
    double cellSize = 150.0;          // 70..420
    std::wstring top;                 // the tile at the top of the grid
    std::wstring sel;                 // the focused tile
    std::set<std::wstring> expanded;  // lower-cased folder rows
};

inline constexpr double kMinCellSize = 70;
inline constexpr double kMaxCellSize = 420;

// What the file says of the section, kept until the catalog can place it.
struct RememberedSection {
    int32_t section = 0;  // 0 without a "section" line
    std::wstring folder;
    std::wstring album;
    std::wstring sel;
};

// Lines of up to 8191 units (longer ones in pieces). "grouping" (clamped to
// 0..2), "cell" (clamped to 70..420; no number reads as 0), "top" and
// "expanded" go into state at once; the rest is remembered.
RememberedSection ReadLibraryStateText(std::string_view bytes, LibraryState& state);

// The section the remembered one becomes: 0..3 as they are; an album section
// follows its album's name to the album's present position; Folder only when
// the folder is a library folder or lies below one. Anything else keeps
// state.section. A remembered sel is taken over.
void PlaceRememberedSection(const RememberedSection& remembered, const std::vector<std::wstring>& albumNames,
                            const std::vector<std::wstring>& libraryFolders, LibraryState& state);

// The lines in write order; albumName is written when not empty.
std::vector<std::wstring> LibraryStateLines(const LibraryState& state, const std::wstring& albumName);
