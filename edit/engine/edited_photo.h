// Drawing the current photo through the edit pipeline.
#pragma once

#include <d2d1_1.h>

// Draws the current photo with its stored recipe and returns true; false without
// drawing when there is no bitmap, no valid current photo or no recipe.
bool DrawEditedPhoto(float left, float top, float right, float bottom, float opacity,
                     D2D1_INTERPOLATION_MODE interpolation);
