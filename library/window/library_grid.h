// Geometry of the grid that painting and input share: the scrollbar thumb, the
// similar groups' "delete the others" buttons, and the two scrolling moves.
// Each has a form on a given view and scale (pixels per DIP) that needs no
// window, and a short form on TheLibraryView() and the main window.
#pragma once

#include <cstdint>
#include <string>

#include "library/window/library_view.h"

// False when everything fits; else the thumb's top and size in client pixels.
bool ScrollbarThumbRect(const LibraryView& view, double height, float scale, float& top, float& size);
bool ScrollbarThumbRect(double height, float& top, float& size);
// The button of a similar group that deletes all members but the keeper;
// textWidth is its label's width in pixels.
TileRect GroupButtonLayout(const LibraryView& view, const TileGroup& group, double width, float scale,
                           float textWidth);
TileRect GroupButtonLayout(const TileGroup& group, double width);
// The label of that button.
std::wstring GroupButtonText(const TileGroup& group);
// Moves scrollTarget so the tile's row is visible; false (and nothing moved)
// when no group holds the index.
bool ScrollToTileRow(LibraryView& view, int32_t index, double clientHeight, float scale);
// Scrolls so the tile's row is visible; the grid glides there on the animation timer.
void ScrollToTileRow(int32_t index);
// Moves the grid to follow the dragged scrollbar thumb, without animation.
void ScrollbarDragTo(LibraryView& view, int32_t y, double clientHeight, float scale, double nowMs);
void ScrollbarDragTo(int32_t y, double clientHeight);
