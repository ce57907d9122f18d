// The arithmetic of the local-mask tool, free of the window and the session:
// where a mask lies on screen, its handles, what a handle drag does to it,
// the size a clicked (not dragged) mask gets, the slider rows' values and the
// size and key of the red weight tint. Masks are kept in fractions of the
// source photo (before turns, flip, straightening and crop); W x H is the
// source's pixel size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "edit/engine/local_mask_weights.h"
#include "edit/engine/recipe.h"
#include "edit/engine/recipe_geometry.h"

inline constexpr int kMaxMasks = 32;
// The handle id of the drag that draws a new mask.
inline constexpr int kCreationHandle = 10;

// Source pixels to client pixels for a photo drawn with the recipe into the
// preview box: the recipe's geometry, scaled from the cropped size to the box
// and moved to its corner. False for an empty photo or crop.
bool MaskScreenTransformFor(double width, double height, const Recipe& recipe, float boxLeft, float boxTop,
                            float boxWidth, float boxHeight, Matrix3x2& out);
// False when the matrix cannot be inverted.
bool InvertMatrix(const Matrix3x2& m, Matrix3x2& out);
// A client point as fractions of the source through the inverse of the transform.
bool ScreenToMaskPointWith(const Matrix3x2& transform, double width, double height, float x, float y, float& u,
                           float& v);

// The radial mask's ellipse point at parameter angle a (radians), its radii
// scaled by scale, as fractions of the source.
void MaskEllipsePoint(const LocalMask& mask, double width, double height, double angle, double scale, float& u,
                      float& v);

struct MaskHandle {
    int id = 0;
    float x = 0, y = 0;  // client pixels
};
// Linear: start 1, end 2, midpoint 3. Radial: centre 1, x radius at 0 and
// 180 degrees 2 and 3, y radius at 90 and -90 degrees 4 and 5.
std::vector<MaskHandle> MaskHandles(const LocalMask& mask, const Matrix3x2& transform, double width, double height);
// The handle that moves the whole mask: the midpoint of a line, the centre of an ellipse.
int MoveHandleId(const LocalMask& mask);

// A mask of the kind (1 linear, 2 radial) begun at (u, v), not inverted, all amounts 0.
LocalMask NewMask(int kind, float u, float v);
// One pointer position of a handle drag: the mask as it was at the press,
// the press and the pointer in fractions of the source.
void DragMask(LocalMask& mask, const LocalMask& atPress, int handle, float pressU, float pressV, float u, float v,
              double width, double height);
// A mask made by a click rather than a drag gets a usable size: a circle of a
// fifth of the short side, or a line straight down over a quarter of the height.
void GiveDefaultSize(LocalMask& mask, double width, double height);

// Slider rows: 0..7 the amounts, 8 the feather.
void MaskRowRange(int row, float& min, float& max);
float MaskRowValue(const LocalMask& mask, int row);
// The row's value for the pointer at x: relative to the press when the knob
// was grabbed (fine), else where x lies on the track. Not clamped, never snapped.
float MaskSliderValue(int row, float trackLeft, float trackRight, int x, bool fine, int pressX, float pressValue);
// "%.2f" of the amount (0 below 0.005), "%.0f%%" of the feather.
std::wstring MaskRowText(int row, float value);

// 256 on the long side of the source, the short side in proportion (floored, at least 1).
MaskBitmapSize MaskTintSize(double width, double height);
// The mask's text with its amounts zeroed, the tint size and the device generation.
std::wstring MaskTintKey(const LocalMask& mask, MaskBitmapSize size, uint32_t deviceGeneration);
// The tint shows where a mask acts while it is dragged or while it changes nothing yet.
bool MaskTintShown(const LocalMask& mask, bool dragged);
