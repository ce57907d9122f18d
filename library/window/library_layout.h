// The grid of the library: columns and tile edge from the window width and the
// requested tile size, header groups by month, day or similar group with their
// texts, the scroll position after a change, and the only functions that say
// where a tile is. Each takes the view and the layout's scale (pixels per DIP)
// so it runs without a window; the short forms use TheLibraryView() and the
// main window.
#pragma once

#include <cstdint>
#include <string>

#include "library/window/library_view.h"

// What a layout depends on besides the view.
struct LibraryLayoutEnv {
    double width = 0;       // client size, pixels
    double height = 0;
    float scale = 1;        // pixels per DIP
    bool scanning = false;  // the index is scanning: a missing pendingTop may still come
};

// Returns at once when width, columns, tiles and tile edge are unchanged.
void LayoutLibraryGroups(LibraryView& view, const LibraryLayoutEnv& env);
// At the main window's client size and scale.
void LayoutLibraryGroups(double width, double height);
// The main window's client size and scale, and whether the index scans.
LibraryLayoutEnv CurrentLibraryLayoutEnv();

// Whether the grid shows group headers: in Similar, or under a date grouping.
bool HasGroupHeaders(const LibraryView& view);
// Header height of the view's groups (0 under None outside Similar), pixels.
float GroupHeaderHeight(const LibraryView& view, float scale);

TileRect GroupTileRect(const LibraryView& view, const TileGroup& group, int32_t index, float scale);
// Scroll offset that brings the tile's row to the top; -1 when no tile has the path.
double TileRowPosition(const LibraryView& view, const std::wstring& path, float scale);
// First tile of the top visible row; empty without groups or columns.
std::wstring TopVisibleTilePath(const LibraryView& view, float scale);
// The tile under the client point, -1 for none.
int32_t TileAtPoint(const LibraryView& view, int32_t x, int32_t y, float scale);

TileRect GroupTileRect(const TileGroup& group, int32_t index);
double TileRowPosition(const std::wstring& path);
std::wstring TopVisibleTilePath();
int32_t TileAtPoint(int32_t x, int32_t y);

// The capture time (already local) as a date: style 0 year and month, 1 with the day.
std::wstring TileDateText(int64_t capture, int32_t style);
