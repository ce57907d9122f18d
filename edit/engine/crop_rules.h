// The crop tool's rules as pure arithmetic on a recipe and the oriented photo
// size (after quarter turns, before straightening): aspect presets, the frame
// drag, quarter turn and flip of the crop, the straighten ruler, the wheel zoom
// about a point, the centre-and-fit of the crop view and the frame's hit zones.
// The edit panel calls them with the session's numbers; the crop self-test
// checks the same functions on fixed numbers.
#pragma once

#include <string>

#include "edit/engine/recipe.h"

// A crop as fractions of the oriented photo: the whole photo is 0, 0, 1, 1.
struct CropBox {
    double x = 0, y = 0, w = 1, h = 1;
};

// A rectangle in pixels (oriented photo pixels, or screen pixels for fits).
struct PixelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

CropBox CropOf(const Recipe& recipe);
void SetCrop(Recipe& recipe, const CropBox& crop);
// A + (B - A) * t for each of the four numbers.
CropBox BlendCrops(const CropBox& from, const CropBox& to, double t);

// cos|θ| + sin|θ| · max(W/H, H/W): how much a photo straightened by θ degrees
// must be enlarged so that it still covers its upright frame.
double StraightenCoverScale(double width, double height, double degrees);

// One wheel step of the crop zoom about the anchor (ax, ay), fractions of the
// photo that may lie outside the crop. factor > 1 magnifies (the crop
// shrinks), < 1 shrinks the photo back, up to the whole photo. The crop never
// gets smaller than 64 photo pixels or 5 % of a side, whichever is larger,
// times the straighten cover scale. A bad size or factor changes nothing.
CropBox CropZoomStep(const CropBox& crop, double ax, double ay, double factor, double width, double height,
                     double degrees);

// The largest width x height rectangle centred in the area (scale
// min(area width / width, area height / height), enlarging too); an empty
// rectangle at the area's centre when the size is not positive.
PixelBox CentreAndFit(const PixelBox& area, double width, double height);

// The crop view: screen pixels per oriented pixel and the screen position of
// the photo's origin that put crop exactly on frame.
struct CropView {
    double scale = 0, offsetX = 0, offsetY = 0;
};
CropView CropViewFor(const PixelBox& frame, const CropBox& crop, double width, double height);

// The preset's width : height for an oriented W x H photo, inverted when
// portrait is set; 0 for the free preset.
double CropAspectRatio(const Recipe& recipe, double width, double height);
// Writes the crop from a rectangle in oriented pixels, kept inside the photo
// and at least one pixel on each side.
void SetCropFromPixels(Recipe& recipe, double left, double top, double right, double bottom, double width,
                       double height);
// Shrinks the crop about its centre to the preset's ratio; the free preset
// leaves it alone.
void ApplyCropAspect(Recipe& recipe, double width, double height);
// The aspect buttons: the preset, its orientation following the current
// crop's shape (never portrait for the square), then the fit.
void ChooseCropAspect(Recipe& recipe, int aspect, double width, double height);
// The landscape and portrait buttons.
void ChooseCropOrientation(Recipe& recipe, bool portrait, double width, double height);
// A quarter turn to the left with the crop turning along; presets with an
// orientation swap it.
void RotateCropLeft(Recipe& recipe);
// A horizontal flip with the crop mirrored; the turn and the angle mirror too.
void FlipCrop(Recipe& recipe);

// The straighten ruler: the angle at the press minus the pointer travel at
// pixelsPerDegree, rounded to 0.1 and kept in -45..45.
float StraightenFromDrag(float angleAtPress, double travel, double pixelsPerDegree);
// The angle shown beside the ruler, "%.1f°", 0 below a magnitude of 0.05.
std::wstring StraightenReadout(float degrees);

// One pointer move of a crop-frame drag, in oriented pixels.
struct CropDrag {
    int handle = 0;        // 1..4 corners, 5..8 edges (top, right, bottom, left), 9 move
    PixelBox atPress;      // the crop at the press
    double px = 0, py = 0;          // the pointer
    double moveX = 0, moveY = 0;    // the pointer's travel since the press (for a move)
    double ratio = 0;               // CropAspectRatio, 0 free
    double minSize = 8;             // the smallest side a corner or edge drag leaves
};
// The new crop rectangle in oriented pixels (still to be written with
// SetCropFromPixels). A corner never turns the frame over: the rectangle stays
// on the dragged corner's side of the opposite corner.
PixelBox DragCropRect(const CropDrag& drag, double width, double height);

// The frame part at (x, y) for a frame (left, top, right, bottom) on screen:
// 0 none, 1..4 corners from the top left clockwise, 5..8 edges top, right,
// bottom, left, 9 inside. Corners reach corner pixels around each corner,
// edges edge pixels either side of the line; the corners win.
int HitTestCropRect(const PixelBox& frame, double x, double y, double corner, double edge);
