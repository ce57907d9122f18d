// The library's fixed chrome around the grid: the top bar (title, grouping
// segments, colour-label button, star filter), the sidebar with its options
// button, and the colour-label popup. The rectangles here are also what input
// and the caption hit test test against. Rectangles are client pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "library/window/library_view.h"

struct SegmentItem {
    int32_t grouping = 0;  // 0 month, 1 day, 2 none
    TileRect rect;
};

// Painting steps, called by PaintLibrary after the grid in this order.
void PaintLibraryTopBar(double width, double height);
void PaintLibrarySidebar(double width, double height);
void PaintLabelPopup(double width, double height);

void PaintRatingFilter(const TileRect& rect, uint32_t mask);
void PaintSideHeaderButton(float progress, const TileRect& rect, bool plus, int32_t id);

std::vector<SegmentItem> SegmentBarItems(double width);
TileRect LabelButtonRect(double width);
TileRect StarFilterRect(double width);
TileRect LabelPopupRect(double width);
std::vector<TileRect> LabelPopupCells(double width);
TileRect OptionsButtonRect(double height);
