// What the curve editor does to the tone curves, apart from the window: which
// point a press grabs, where a click adds one, where a drag puts it, the
// black, white and grey point picks, and the colour under a point of the
// picture the curves receive. Areas and distances are client pixels; the
// caller converts DIPs. Pure: no window, no device, no session.
#pragma once

#include <d2d1.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "edit/engine/recipe.h"

// The curve point p shows at in area a (x to the right, y upwards).
D2D1_POINT_2F CurvePointOnScreen(const ToneCurve& curve, int index, const D2D1_RECT_F& a);

// The point within reach of (px, py), the nearest first and the first of
// equals; -1 when none is.
int NearestCurvePoint(const ToneCurve& curve, const D2D1_RECT_F& a, float px, float py, float reach);

// A click on the graph away from every point: a point is added at the
// click's x, on the curve itself when the click lies within snap of it (so
// the shape stays), else at the click's height. The new point's index, or -1
// when the curve refused it (full, too near a neighbour, too near an end).
int AddCurvePointAtClick(ToneCurve& curve, const D2D1_RECT_F& a, float px, float py, float snap);

// Removes point i, keeping the slots after the count at zero.
void RemoveCurvePoint(ToneCurve& curve, int i);

// The curve a point drag makes, always from the curve as it was at the press:
// the point follows the pointer's move, keeping 0.01 from its neighbours; the
// end points move only vertically; an interior point dragged further than
// removeBeyond outside the area is left out (and comes back when the pointer
// does).
ToneCurve DraggedCurve(const ToneCurve& atPress, int index, const D2D1_RECT_F& a, D2D1_POINT_2F press,
                       D2D1_POINT_2F pointer, float removeBeyond);

// Rec. 709 luma of straight 0..1 channels.
float CurveLuma(float r, float g, float b);
// The master curve's black point from a sample of luma: the points it
// overruns go, the curve starts at y 0 and, for a sample above black, passes
// (luma, 0).
void SetBlackPoint(ToneCurve& master, float luma);
// The mirror of SetBlackPoint at the white end.
void SetWhitePoint(ToneCurve& master, float luma);
// Neutralises a sample meant to be grey: each colour curve maps the sample's
// channel (after the master curve) to the mean of the three.
void SetGreyPoint(std::array<ToneCurve, kCurveCount>& curves, float r, float g, float b);

// The column (or row) of n under an offset into an extent of the picture on screen.
int PictureIndexAt(float offset, float extent, uint32_t n);
// Mean straight 0..1 red, green and blue of the 3 x 3 block around (column,
// row) of a BGRA picture, the block cut at the edges; false when the
// picture is empty or shorter than its size says.
bool MeanOfBlock(const uint8_t* bgra, size_t byteCount, uint32_t width, uint32_t height, int column, int row,
                 float rgb[3]);
