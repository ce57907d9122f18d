// Drawing routines the overlay shares with the filmstrip, the info panel, the
// toast, the compare screen and the library: rating stars, the colour-label
// ribbon and its colours, the black vertical fade behind bars and the rating
// badge text. Sizes are pixels; colours straight (r, g, b, a).
#pragma once

#include <d2d1_1.h>

#include <array>
#include <span>
#include <string>

// The colour of a label naming red, yellow, green, blue or purple (English in
// any letter case, or Chinese) anywhere in its text; false for any other.
bool LabelColor(const std::wstring& label, D2D1_COLOR_F& color);
// The bookmark ribbon at the rectangle's top right; "__neutral" draws it white,
// a label without a colour draws nothing. size scales it on top of the DPI.
void DrawLabelRibbon(const D2D1_RECT_F& rect, const std::wstring& label, float opacity, float size);
// A five-pointed star, filled or outlined (1.2 DIP).
void DrawStar(float cx, float cy, float radius, const D2D1_COLOR_F& color, bool filled);
// A filled heart, radius half its width, through the brush; the shape stands in
// for the "\u2764" character, which the UI faces of both Chinese UIs lack.
void FillHeart(ID2D1Brush* brush, float cx, float cy, float radius);
// A filled polygon in the colour.
void FillPolygon(std::span<const D2D1_POINT_2F> points, const D2D1_COLOR_F& color);
// Black vertical gradient from topAlpha at the top to bottomAlpha at the bottom.
void FillVerticalFade(const D2D1_RECT_F& rect, float topAlpha, float bottomAlpha);
// "已拒绝" (translated) for a negative rating, else five of ★ and ☆.
std::wstring RatingBadgeText(int rating);

// --- Pure geometry ---
// The star's ten outline points, the first straight up, inner radius 0.55 R.
std::array<D2D1_POINT_2F, 10> StarOutlinePoints(float cx, float cy, float radius);
// The heart's outline, clockwise from the dip between its lobes: as wide as two
// radii, its lobes and its tip equally far above and below the centre.
inline constexpr size_t kHeartPointCount = 32;
std::array<D2D1_POINT_2F, kHeartPointCount> HeartOutlinePoints(float cx, float cy, float radius);
// The ribbon's five points; unit is the size factor times the display scale.
std::array<D2D1_POINT_2F, 5> LabelRibbonPoints(const D2D1_RECT_F& rect, float unit);
