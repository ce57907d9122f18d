/*
 * Builds the matrix that maps source pixels onto the oriented, straightened and cropped output, in
 * row-vector form as MapPoint applies it. The photo is moved so its centre sits at the origin,
 * flipped, turned by quarter turns, straightened, scaled to cover the frame, then moved so the
 * crop's corner lands at the origin. Multiply(a, b) applies a before b, so the steps compose left
 * to right.
 */
#include "edit/engine/recipe_geometry.h"

#include "edit/engine/crop_rules.h"
#include "edit/engine/recipe.h"

#include <cmath>
#include <numbers>

namespace {

Matrix3x2 Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
Matrix3x2 Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
// Positive angles turn clockwise on screen (y grows downwards).
Matrix3x2 Rotation(double cosine, double sine) {
    const float c = static_cast<float>(cosine);
    const float s = static_cast<float>(sine);
    return {c, s, -s, c, 0, 0};
}

}  // namespace

bool Recipe::HasGeometry() const {
    // Uses the same tolerances as IsIdentity.
    return rot != 0 || flip || std::fabs(straight) > 0.01 || crop[0] > 1e-4 || crop[1] > 1e-4 || crop[2] < 0.9999 ||
           crop[3] < 0.9999;
}

void Recipe::ResetGeometry() {
    rot = 0;
    flip = false;
    straight = 0.0f;
    crop = {0.0f, 0.0f, 1.0f, 1.0f};
    aspect = 0;
    portrait = false;
}

// The result applies a first, then b.
Matrix3x2 Multiply(const Matrix3x2& a, const Matrix3x2& b) {
    return {a.m11 * b.m11 + a.m12 * b.m21,         a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21,         a.m21 * b.m12 + a.m22 * b.m22,
            a.dx * b.m11 + a.dy * b.m21 + b.dx,    a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

void MapPoint(const Matrix3x2& m, float x, float y, float& outX, float& outY) {
    outX = x * m.m11 + y * m.m21 + m.dx;
    outY = x * m.m12 + y * m.m22 + m.dy;
}

void OrientedSize(double width, double height, const Recipe& recipe, double& orientedWidth, double& orientedHeight) {
    // Odd turns swap width and height; a negative rot also counts, since -1 % 2 is -1.
    const bool turned = recipe.rot % 2 != 0;
    orientedWidth = turned ? height : width;
    orientedHeight = turned ? width : height;
}

void OrientedCropSize(double width, double height, const Recipe& recipe, double& outWidth, double& outHeight,
                      bool applyCrop) {
    OrientedSize(width, height, recipe, outWidth, outHeight);
    if (!applyCrop) return;
    // Crop width and height are fractions of the oriented size.
    outWidth *= recipe.crop[2];
    outHeight *= recipe.crop[3];
}

Matrix3x2 ComputeGeometry(double width, double height, const Recipe& recipe, bool applyCrop) {
    double ow = 0, oh = 0;
    OrientedSize(width, height, recipe, ow, oh);
    // With this scale the turned photo still covers the whole upright frame.
    const double k = StraightenCoverScale(ow, oh, recipe.straight);
    const double cx = applyCrop ? recipe.crop[0] * ow : 0.0;
    const double cy = applyCrop ? recipe.crop[1] * oh : 0.0;

    // Centring first makes the flip and both rotations pivot about the photo's centre.
    Matrix3x2 m = Translation(static_cast<float>(-width / 2), static_cast<float>(-height / 2));
    if (recipe.flip) m = Multiply(m, Scale(-1, 1));
    // Quarter turns counter-clockwise, R(-90 rot), with exact sines.
    static const int kQuarterSine[4] = {0, -1, 0, 1};
    static const int kQuarterCosine[4] = {1, 0, -1, 0};
    // Negative turns wrap round: rot -1 uses entry 3, a clockwise quarter turn.
    const int quarter = ((recipe.rot % 4) + 4) % 4;
    m = Multiply(m, Rotation(kQuarterCosine[quarter], kQuarterSine[quarter]));
    const double angle = static_cast<double>(recipe.straight) * std::numbers::pi / 180.0;
    m = Multiply(m, Rotation(std::cos(angle), std::sin(angle)));
    m = Multiply(m, Scale(static_cast<float>(k), static_cast<float>(k)));
    // Half the oriented size restores the centre; subtracting the crop offset brings the crop's
    // corner to the origin.
    return Multiply(m, Translation(static_cast<float>(ow / 2 - cx), static_cast<float>(oh / 2 - cy)));
}

Matrix3x2 GeometryTransformOrIdentity(double width, double height, const Recipe& recipe) {
    // Without geometry ComputeGeometry is not run and a value-initialised Matrix3x2 is returned.
    return recipe.HasGeometry() ? ComputeGeometry(width, height, recipe, true) : Matrix3x2{};
}
