// Geometry of the grid that painting and input share: the scrollbar thumb, the
// similar groups' "delete the others" buttons, and the two scrolling moves.
#pragma once

#include <cstdint>

#include "library/window/library_view.h"

// False when everything fits; else the thumb's top and size in client pixels.
bool ScrollbarThumbRect(double height, float& top, float& size);
// The button of a similar group that deletes all members but the keeper.
TileRect GroupButtonLayout(const TileGroup& group, double width);
// Scrolls so the tile's row is visible.
void ScrollToTileRow(int32_t index);
// Moves the grid to follow the dragged scrollbar thumb.
void ScrollbarDragTo(int32_t y, double clientHeight);
