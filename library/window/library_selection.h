// The library's selection: the set of selected paths in the view, the focused
// tile and the anchor of Shift ranges. Menus, commands and the painter read it
// through these calls so they agree on display order and validity.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/window/library_view.h"

// Clears the selection, then selects the tile (when valid) and makes it focus and anchor.
void SelectOnlyTile(LibraryView& view, int32_t index);
void SelectOnlyTile(int32_t index);
bool IsTileSelected(const LibraryView& view, int32_t index);
bool IsTileSelected(int32_t index);
// Paths of the selected tiles in display order.
std::vector<std::wstring> SelectedTilePaths(const LibraryView& view);
std::vector<std::wstring> SelectedTilePaths();
// The rubber band in client pixels, between the press and the last mouse point.
TileRect RubberBandRect();
// Recomputes the selection from the rubber band (after it scrolled the grid).
void UpdateRubberBandSelection();
