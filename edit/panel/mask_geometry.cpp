/*
 * Pure arithmetic of the local-mask tool, with masks held as fractions of the source photo. A
 * mask's six geom values are, for a linear mask (kind 1), start u, v and end u, v; for a radial
 * mask (kind 2), centre u, v, the x radius as a share of the width, the y radius as a share of the
 * height, the turn in degrees and the feather. Screen work goes source pixels → recipe geometry →
 * crop-to-box scale, with the inverse taking pointer positions back to fractions. A new mask comes
 * from NewMask at the press, each pointer move reshapes it with DragMask from its state at the
 * press, and GiveDefaultSize runs at the release.
 */
#include "edit/panel/mask_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// A floor, in source pixels, for the radii set by handles 2 to 5, so dragging onto the centre
// cannot collapse the ellipse; the creation drag does not apply it.
constexpr double kMinRadiusPixels = 4;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// A cropped size of 2000×1000 drawn into a 500×250 box at (20, 40) gives a scale of 0.25 on both
// axes and an offset of (20, 40) after the recipe's geometry.
bool MaskScreenTransformFor(double width, double height, const Recipe& recipe, float boxLeft, float boxTop,
                            float boxWidth, float boxHeight, Matrix3x2& out) {
    // Written as !(x > 0) so NaN is rejected as well as zero and negatives.
    if (!(width > 0) || !(height > 0)) return false;
    double croppedWidth = 0, croppedHeight = 0;
    OrientedCropSize(width, height, recipe, croppedWidth, croppedHeight, true);
    if (!(croppedWidth > 0) || !(croppedHeight > 0)) return false;
    Matrix3x2 toBox;
    toBox.m11 = static_cast<float>(boxWidth / croppedWidth);
    toBox.m22 = static_cast<float>(boxHeight / croppedHeight);
    toBox.dx = boxLeft;
    toBox.dy = boxTop;
    out = Multiply(GeometryTransformOrIdentity(width, height, recipe), toBox);
    return true;
}

// The determinant is formed in double and rejected when not finite or below 1e-12 in size. For a
// scale of 0.25 with offset (20, 40): det 0.0625, m11 4, dx (0×40 − 0.25×20)/0.0625 = −80, so x 20
// maps back to 0.
bool InvertMatrix(const Matrix3x2& m, Matrix3x2& out) {
    const double det = double{m.m11} * m.m22 - double{m.m12} * m.m21;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    out.m11 = static_cast<float>(m.m22 / det);
    out.m12 = static_cast<float>(-m.m12 / det);
    out.m21 = static_cast<float>(-m.m21 / det);
    out.m22 = static_cast<float>(m.m11 / det);
    out.dx = static_cast<float>((double{m.m21} * m.dy - double{m.m22} * m.dx) / det);
    out.dy = static_cast<float>((double{m.m12} * m.dx - double{m.m11} * m.dy) / det);
    return true;
}

// Positions off the photo give fractions outside 0..1; they are not clamped, so handles outside
// the frame can still be dragged.
bool ScreenToMaskPointWith(const Matrix3x2& transform, double width, double height, float x, float y, float& u,
                           float& v) {
    Matrix3x2 inverse;
    if (!(width > 0) || !(height > 0) || !InvertMatrix(transform, inverse)) return false;
    float px = 0, py = 0;
    MapPoint(inverse, x, y, px, py);
    u = static_cast<float>(px / width);
    v = static_cast<float>(py / height);
    return true;
}

// The radii are turned into pixels before the rotation by geom[4] and divided back afterwards, so
// a turned ellipse is not sheared on a non-square photo. With angle 0 and no turn, u is the centre
// u plus geom[2] × scale.
void MaskEllipsePoint(const LocalMask& mask, double width, double height, double angle, double scale, float& u,
                      float& v) {
    const double theta = Radians(mask.geom[4]);
    const double gx = std::cos(angle) * mask.geom[2] * width * scale;
    const double gy = std::sin(angle) * mask.geom[3] * height * scale;
    u = static_cast<float>(mask.geom[0] + (std::cos(theta) * gx - std::sin(theta) * gy) / width);
    v = static_cast<float>(mask.geom[1] + (std::sin(theta) * gx + std::cos(theta) * gy) / height);
}

// Kinds other than 1 and 2 get an empty list.
std::vector<MaskHandle> MaskHandles(const LocalMask& mask, const Matrix3x2& transform, double width, double height) {
    std::vector<MaskHandle> handles;
    auto add = [&](int id, double u, double v) {
        MaskHandle h;
        h.id = id;
        MapPoint(transform, static_cast<float>(u * width), static_cast<float>(v * height), h.x, h.y);
        handles.push_back(h);
    };
    if (mask.kind == 1) {
        add(1, mask.geom[0], mask.geom[1]);
        add(2, mask.geom[2], mask.geom[3]);
        add(3, (double{mask.geom[0]} + mask.geom[2]) / 2, (double{mask.geom[1]} + mask.geom[3]) / 2);
    } else if (mask.kind == 2) {
        add(1, mask.geom[0], mask.geom[1]);
        // The order of the angles gives handle ids 2 at 0, 3 at π, 4 at π/2 and 5 at −π/2.
        static constexpr double kAngles[] = {0, std::numbers::pi, std::numbers::pi / 2, -std::numbers::pi / 2};
        for (int i = 0; i < 4; ++i) {
            float u = 0, v = 0;
            MaskEllipsePoint(mask, width, height, kAngles[i], 1, u, v);
            add(2 + i, u, v);
        }
    }
    return handles;
}

int MoveHandleId(const LocalMask& mask) { return mask.kind == 1 ? 3 : 1; }

LocalMask NewMask(int kind, float u, float v) {
    LocalMask mask;
    mask.kind = kind;
    // Both kinds start with no extent (the line's end on its start, the radii 0) and are sized by
    // the creation drag or GiveDefaultSize; the radial feather starts at 0.5.
    if (kind == 1) mask.geom = {u, v, u, v, 0, 0};
    else mask.geom = {u, v, 0, 0, 0, 0.5f};
    return mask;
}

// Every offset is taken from atPress and the press point, never accumulated, so calling this on
// every pointer move does not drift.
void DragMask(LocalMask& mask, const LocalMask& atPress, int handle, float pressU, float pressV, float u, float v,
              double width, double height) {
    const float du = u - pressU, dv = v - pressV;
    if (mask.kind == 1) {
        // Handle 1 moves the start, 2 the end, 3 both; the creation drag moves only the end, so
        // the start stays where the press was.
        if (handle == 1 || handle == 3) {
            mask.geom[0] = atPress.geom[0] + du;
            mask.geom[1] = atPress.geom[1] + dv;
        }
        if (handle == 2 || handle == 3 || handle == kCreationHandle) {
            mask.geom[2] = atPress.geom[2] + du;
            mask.geom[3] = atPress.geom[3] + dv;
        }
        return;
    }
    if (mask.kind != 2) return;
    if (handle == 1) {
        mask.geom[0] = atPress.geom[0] + du;
        mask.geom[1] = atPress.geom[1] + dv;
        return;
    }
    // The other handles follow the pointer's offset from the centre in pixels,
    // so a turned ellipse on a non-square photo keeps its shape.
    const double px = (u - mask.geom[0]) * width, py = (v - mask.geom[1]) * height;
    if (handle == kCreationHandle) {
        // The same pixel radius in both directions makes a circle: on a 4000×2000 photo, a pointer
        // 400 pixels from the centre gives geom[2] 0.1 and geom[3] 0.2.
        const double r = std::hypot(px, py);
        mask.geom[2] = static_cast<float>(r / width);
        mask.geom[3] = static_cast<float>(r / height);
    } else if (handle == 2 || handle == 3) {
        // The x radius and the turn follow the pointer; handle 3 sits at 180 degrees, hence the
        // added 180. A pointer straight below the centre on handle 2 gives atan2 of 90 degrees, as
        // y grows downwards.
        mask.geom[2] = static_cast<float>(std::max(std::hypot(px, py), kMinRadiusPixels) / width);
        const double degrees = std::atan2(py, px) * 180.0 / std::numbers::pi + (handle == 3 ? 180.0 : 0.0);
        mask.geom[4] = static_cast<float>(std::fmod(degrees, 360.0));
    } else if (handle == 4 || handle == 5) {
        const double theta = Radians(mask.geom[4]);
        // The pointer's distance along the ellipse's turned y axis, taken as an absolute value so
        // handles 4 and 5 act alike from either side.
        const double along = std::fabs(std::cos(theta) * py - std::sin(theta) * px);
        mask.geom[3] = static_cast<float>(std::max(along, kMinRadiusPixels) / height);
    }
}

// Only a mask under 3 % of the short side in pixels is changed. On 4000×3000, a radial mask gets a
// 600-pixel radius: geom[2] 0.15, geom[3] 0.2; its turn is left as it was.
void GiveDefaultSize(LocalMask& mask, double width, double height) {
    const double shortSide = std::min(width, height);
    if (mask.kind == 2 && mask.geom[2] * width < 0.03 * shortSide) {
        mask.geom[2] = static_cast<float>(0.2 * shortSide / width);
        mask.geom[3] = static_cast<float>(0.2 * shortSide / height);
    } else if (mask.kind == 1) {
        const double length =
            std::hypot((double{mask.geom[2]} - mask.geom[0]) * width, (double{mask.geom[3]} - mask.geom[1]) * height);
        if (length < 0.03 * shortSide) {
            mask.geom[2] = mask.geom[0];
            mask.geom[3] = mask.geom[1] + 0.25f;
        }
    }
}

// Rows 7 and 8 run 0..1, every other row −1..1.
void MaskRowRange(int row, float& min, float& max) {
    min = row >= 7 ? 0.0f : -1.0f;
    max = 1.0f;
}

float MaskRowValue(const LocalMask& mask, int row) {
    // Row 8 reads the feather from geom[5]; rows outside 0..8 read 0.
    if (row == 8) return mask.geom[5];
    return row >= 0 && row < 8 ? mask.amount[static_cast<size_t>(row)] : 0.0f;
}

// The track width is floored at 1 to avoid dividing by zero. Fine: on a 200-pixel track with range
// −1..1, 50 pixels to the right adds 0.5. Otherwise x a quarter along gives −1 + 0.25 × 2 = −0.5.
float MaskSliderValue(int row, float trackLeft, float trackRight, int x, bool fine, int pressX, float pressValue) {
    float min = 0, max = 1;
    MaskRowRange(row, min, max);
    const float width = std::max(trackRight - trackLeft, 1.0f);
    if (fine) return pressValue + (x - pressX) / width * (max - min);
    return min + std::clamp((x - trackLeft) / width, 0.0f, 1.0f) * (max - min);
}

std::wstring MaskRowText(int row, float value) {
    wchar_t text[32];
    if (row == 8) swprintf(text, 32, L"%.0f%%", value * 100.0);
    else swprintf(text, 32, L"%.2f", std::fabs(value) < 0.005f ? 0.0 : double{value});
    return text;
}

// A 4000×3000 photo gives 256×192; a non-positive size gives 256×256.
MaskBitmapSize MaskTintSize(double width, double height) {
    constexpr int kLong = 256;
    if (!(width > 0) || !(height > 0)) return {kLong, kLong};
    const int shortSide = std::max(1, static_cast<int>(kLong * std::min(width, height) / std::max(width, height)));
    return width >= height ? MaskBitmapSize{kLong, shortSide} : MaskBitmapSize{shortSide, kLong};
}

std::wstring MaskTintKey(const LocalMask& mask, MaskBitmapSize size, uint32_t deviceGeneration) {
    // The device generation in the key makes a bitmap from an earlier device miss the cache.
    return MaskBitmapKey(mask, size) + L'|' + std::to_wstring(deviceGeneration);
}

bool MaskTintShown(const LocalMask& mask, bool dragged) { return dragged || !MaskHasAmounts(mask); }
