// The viewer's overlay heads-up display, drawn above the photo: the layering
// of filmstrip, edge arrows, info panel, top bar and toast; the top bar with
// position, file name, marks and the five toolbar buttons; the two edge
// arrows; and the hit test that names the overlay zone under a point
// (viewer/overlay_zone.h). UI thread only; the geometry is in pure functions
// below.
#pragma once

#include <d2d1_1.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/filmstrip.h"
#include "app/zone_rect.h"
#include "viewer/overlay_zone.h"

// Zone under a client point.
OverlayZone HitTestOverlay(int x, int y);
// The point lies on one of the top bar's five buttons.
bool IsToolbarZone(int x, int y);
// True while the pointer rests on a control that keeps the chrome visible:
// anything but the photo and the two edge arrows.
bool OverlayHotZoneActive();
// 56 DIP in pixels.
float TopBarHeight();
void PaintOverlays(float width, float height);
void PaintTopBar(double width, float alpha);
void PaintNavArrow(OverlayZone arrow, double width, double height, float alpha);
// Close, full screen, zoom and info from the right, then the edit button; each
// rectangle's id is its zone.
std::vector<ZoneRect> ToolbarButtonRects(double width);

// --- Pure geometry and texts ---

// captionWidth: the window's own caption buttons (0 in full screen);
// editTextWidth: the one-line width of "编辑" in the small HUD format.
std::vector<ZoneRect> LayoutToolbar(double width, float scale, float captionWidth, float editTextWidth);
std::wstring ToolbarGlyphFor(OverlayZone zone, bool fit, bool fullscreen);

struct ToolbarContent {
    std::wstring text;
    bool icon = false;  // text is a glyph of the icon font
};
// What a button (info to close) shows: "1:1" on the zoom button while fitted,
// the glyph with an icon font, else a one-character fallback.
ToolbarContent ToolbarButtonContent(OverlayZone zone, bool fit, bool fullscreen, bool hasIconFont);
// An arrow's glyph, or "‹" / "›" without an icon font.
std::wstring NavArrowText(OverlayZone arrow, bool hasIconFont);
D2D1_POINT_2F NavArrowCentre(OverlayZone arrow, double width, double height, float scale);

struct OverlayHitState {
    double width = 0, height = 0;
    float scale = 1;
    double chromeAlpha = 1;
    double infoPanelT = 0;
    bool fit = true;
    int current = -1;
    int count = 0;
};
// The hit test over the given state; the rectangles are asked for only when
// a rule needs them.
OverlayZone HitTestOverlayWith(int x, int y, const OverlayHitState& state,
                               const std::function<std::vector<ZoneRect>()>& toolbar,
                               const std::function<std::vector<ZoneRect>()>& filmstrip);
bool IsHotZone(OverlayZone zone);

struct PositionText {
    std::wstring text;
    bool filtered = false;  // drawn in star gold
};
// "3 / 12", or "3 / 12 · 筛选：…" while a list filter is on.
PositionText TopBarPositionText(int index, int count, int filter);

struct TopBarMarks {
    bool heart = false;
    D2D1_RECT_F heartRect{};
    bool dot = false;
    D2D1_POINT_2F dotCentre{};
    int stars = 0;
    std::array<D2D1_POINT_2F, 5> starCentres{};
    bool rejected = false;
    D2D1_RECT_F rejectRect{};
};
// The marks after the file name (which starts at x0 and is nameWidth wide):
// heart, colour dot, up to five stars or the rejected badge, left to right.
TopBarMarks LayoutTopBarMarks(float x0, float nameWidth, bool favorite, bool labelHasColor, int rating, float scale);
