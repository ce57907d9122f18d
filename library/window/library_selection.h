// The library's selection: the set of selected paths in the view, the focused
// tile and the anchor of Shift ranges, the rubber band, and the hit tests of
// the grid's own controls. Menus, commands, input and the painter read it
// through these calls so they agree on display order and validity. Each has a
// form over a view and a scale (pixels per DIP) that runs without a window and
// a short form over TheLibraryView() that also repaints.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/window/library_view.h"

// Clears the selection, then selects the tile (when valid) and makes it focus and anchor.
void SelectOnlyTile(LibraryView& view, int32_t index);
void SelectOnlyTile(int32_t index);
// Selects from the anchor (or the index itself without a valid anchor) to the
// index; without add the earlier selection goes first.
void SelectTileRange(LibraryView& view, int32_t index, bool add);
void SelectTileRange(int32_t index, bool add);
void ClearTileSelection(LibraryView& view);
void ClearTileSelection();
// Every tile selected; focus and anchor on the first tile when nothing had focus.
// Returns the number of tiles.
size_t SelectAllTiles(LibraryView& view);
bool IsTileSelected(const LibraryView& view, int32_t index);
bool IsTileSelected(int32_t index);
// The selected tiles in display order; the pointers live as long as view.tiles is unchanged.
std::vector<const LibTile*> SelectedTiles(const LibraryView& view);
// Paths of the selected tiles in display order.
std::vector<std::wstring> SelectedTilePaths(const LibraryView& view);
std::vector<std::wstring> SelectedTilePaths();
// The index clamped to the tiles, then a Shift range or a single selection;
// false (nothing changed) without tiles. The short form scrolls the focus into view.
bool MoveTileFocus(LibraryView& view, int32_t index, bool shift);
void MoveTileFocus(int32_t index, bool shift);

// The last client point of a mouse move over the library.
POINT LastMousePoint();
void SetLastMousePoint(POINT point);

// The grid's scrollbar strip: the right 18 DIP below the top bar.
bool InScrollbarZone(POINT point, double width, float scale);
// The similar group whose button holds the point; -1 outside Similar or the grid.
int32_t GroupButtonHitTest(const LibraryView& view, POINT point, float scale,
                           const std::function<TileRect(const TileGroup&)>& buttonRect);

// The rubber band in client pixels, between the press and the mouse point.
TileRect RubberBandRect(const LibraryView& view, POINT mouse, float scale);
TileRect RubberBandRect();
// The selection while a band runs: what was selected at the press (with Ctrl or
// Shift) plus every tile the band overlaps; focus on the last tile it added.
// True when the selection changed. The short form also runs after the band
// scrolled the grid.
bool UpdateRubberBandSelection(LibraryView& view, POINT mouse, float scale);
void UpdateRubberBandSelection();
