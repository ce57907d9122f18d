// A column of content taller than the space it is shown in: the scroll offset
// kept within the content, whether each edge of the visible part cuts content
// off, and the hint drawn at such an edge (a fade into the background and a
// small chevron pointing where more content lies). Used by the panels and
// overlays that scroll with the wheel. UI thread only for the drawing; the
// arithmetic is a pure function below.
#pragma once

#include <d2d1_1.h>

// Draws the hints inside the clip: at the top when cutTop, at the bottom when
// cutBottom. background is the colour the content is drawn on, so the fade
// hides the rows it covers; opacity scales the whole hint (panel fades).
void DrawScrollEdgeHints(const D2D1_RECT_F& clip, bool cutTop, bool cutBottom, const D2D1_COLOR_F& background,
                         float opacity);

// A chevron centred at (x, y), halfWidth to either side, pointing down or up:
// the mark that more content lies that way.
void DrawScrollChevron(float x, float y, float halfWidth, bool down, const D2D1_COLOR_F& color);

// --- Pure seams ---

struct ScrollView {
    double offset = 0;     // how far the content is moved up, 0..maxOffset
    double maxOffset = 0;  // 0 when everything fits
    bool cutTop = false;     // content lies above the visible part
    bool cutBottom = false;  // content lies below the visible part
};
// The offset clamped for content of contentHeight seen through visibleHeight;
// the last position leaves tail of empty space under the content. Differences
// under half a pixel are rounding, not a cut edge.
ScrollView ClampScrollView(double offset, double contentHeight, double visibleHeight, double tail = 0);
