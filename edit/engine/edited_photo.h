// Drawing the viewer's photo through its stored edits.
#pragma once

#include <d2d1_1.h>

#include <cstdint>

struct Recipe;

// Renders recipe on bitmap (bitmapWidth x bitmapHeight pixels) through the effect
// graph and draws the result into destination on context, with the frame
// painter's opacity and interpolation. deviceGeneration keys the viewer's one
// effect cache, so a device reset rebuilds it. True when the photo was handled
// (drawn, or a crop without area left nothing to draw); false when the caller
// must draw the plain bitmap: no context, bitmap or recipe, a recipe that
// changes nothing, or a build or drawing that failed.
bool DrawEditedPhoto(ID2D1DeviceContext* context, ID2D1Bitmap* bitmap, uint32_t bitmapWidth, uint32_t bitmapHeight,
                     const Recipe* recipe, uint32_t deviceGeneration, const D2D1_RECT_F& destination, float opacity,
                     D2D1_INTERPOLATION_MODE interpolation);
