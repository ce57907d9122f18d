/*
 * Pure crop geometry on fractional crop boxes and oriented-pixel rectangles, reading and writing
 * the recipe's crop, aspect, portrait, rot, flip and straight fields. An aspect choice runs
 * through ChooseCropAspect or ChooseCropOrientation, then CropAspectRatio, ApplyCropAspect and
 * finally SetCropFromPixels. Frame drags take the handle number from HitTestCropRect, pass it to
 * DragCropRect and leave the writing to the caller. The zoom, fit and view functions only compute
 * boxes and change no recipe.
 */
#include "edit/engine/crop_rules.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

namespace {

// Raised to the lower bound first, then cut to the upper one, so a lower bound
// above the upper one gives the upper one (std::clamp leaves that undefined).
double Clamp(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

// NaN sizes fail too, since every comparison with NaN is false.
bool GoodSize(double width, double height) { return width > 0 && height > 0; }

}  // namespace

CropBox CropOf(const Recipe& recipe) { return {recipe.crop[0], recipe.crop[1], recipe.crop[2], recipe.crop[3]}; }

void SetCrop(Recipe& recipe, const CropBox& crop) {
    // The recipe keeps floats, so a round trip through CropOf loses double precision.
    recipe.crop = {static_cast<float>(crop.x), static_cast<float>(crop.y), static_cast<float>(crop.w),
                   static_cast<float>(crop.h)};
}

CropBox BlendCrops(const CropBox& a, const CropBox& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t, a.h + (b.h - a.h) * t};
}

double StraightenCoverScale(double width, double height, double degrees) {
    const double theta = std::fabs(degrees) * std::numbers::pi / 180.0;
    const double ratio = GoodSize(width, height) ? std::max(width / height, height / width) : 1.0;
    // A 3:2 photo at 10° needs 0.985 + 0.174 × 1.5 ≈ 1.245; 0° needs exactly 1.
    return std::cos(theta) + std::sin(theta) * ratio;
}

CropBox CropZoomStep(const CropBox& crop, double ax, double ay, double factor, double width, double height,
                     double degrees) {
    if (!GoodSize(width, height) || crop.w <= 0 || crop.h <= 0 || !(factor > 0) || !std::isfinite(factor))
        return crop;
    const double cover = StraightenCoverScale(width, height, degrees);
    // On a 4000-pixel side, 64 / 4000 = 0.016 is raised to 0.05, then times a cover of 1.245 ≈
    // 0.062.
    const double minW = std::min(std::max(64 / width, 0.05) * cover, 1.0);
    const double minH = std::min(std::max(64 / height, 0.05) * cover, 1.0);
    // lower is the smallest scale that keeps both sides at their minimum, capped at 1. A crop
    // already under the minimum then gets s = 1 on a magnifying step and shrinks no further.
    const double lower = std::min(std::max(minW / crop.w, minH / crop.h), 1.0);
    // upper is the scale at which one side would span the whole photo, never below 1.
    const double upper = std::max(std::min(1 / crop.w, 1 / crop.h), 1.0);
    const double wanted = 1 / factor;
    const double s = wanted > upper ? upper : std::max(lower, wanted);
    CropBox out;
    out.w = std::min(crop.w * s, 1.0);
    out.h = std::min(crop.h * s, 1.0);
    // The anchor maps to itself: x 0.2, w 0.6, anchor 0.5 and factor 2 give s 0.5, w 0.3 and x
    // (0.2 - 0.5) × 0.5 + 0.5 = 0.35, then clamped into the photo.
    out.x = Clamp((crop.x - ax) * s + ax, 0, 1 - out.w);
    out.y = Clamp((crop.y - ay) * s + ay, 0, 1 - out.h);
    return out;
}

PixelBox CentreAndFit(const PixelBox& area, double width, double height) {
    const double cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    if (!GoodSize(width, height)) return {cx, cy, cx, cy};
    // Area 1000 × 500 for a 3000 × 2000 photo gives scale min(0.333, 0.25) = 0.25, a 750 × 500 box
    // with left at 125.
    const double scale = std::min(area.Width() / width, area.Height() / height);
    const double w = width * scale, h = height * scale;
    const double left = area.left + (area.Width() - w) / 2, top = area.top + (area.Height() - h) / 2;
    return {left, top, left + w, top + h};
}

CropView CropViewFor(const PixelBox& frame, const CropBox& crop, double width, double height) {
    if (!GoodSize(width, height) || crop.w <= 0 || frame.Width() <= 0) return {};
    CropView view;
    // The crop's pixel width fills the frame width; the offsets put the crop's top-left corner on
    // the frame's top-left corner. A bad input returns scale 0.
    view.scale = frame.Width() / (width * crop.w);
    view.offsetX = frame.left - width * crop.x * view.scale;
    view.offsetY = frame.top - height * crop.y * view.scale;
    return view;
}

double CropAspectRatio(const Recipe& recipe, double width, double height) {
    double ratio = 0;
    switch (recipe.aspect) {
    // Preset 1 uses the photo's own long-to-short ratio.
    case 1: ratio = GoodSize(width, height) ? std::max(width, height) / std::min(width, height) : 1.0; break;
    case 2: ratio = 1; break;
    case 3: ratio = 16.0 / 9.0; break;
    case 4: ratio = 4.0 / 3.0; break;
    case 5: ratio = 1.5; break;
    // The free preset and any unknown value return 0 before the portrait inversion.
    default: return 0;
    }
    return recipe.portrait ? 1 / ratio : ratio;
}

void SetCropFromPixels(Recipe& recipe, double left, double top, double right, double bottom, double width,
                       double height) {
    if (!GoodSize(width, height)) return;
    const double x0 = Clamp(left, 0, width), y0 = Clamp(top, 0, height);
    const double x1 = Clamp(right, x0 + 1, width), y1 = Clamp(bottom, y0 + 1, height);
    SetCrop(recipe, {x0 / width, y0 / height, std::min((x1 - x0) / width, 1.0), std::min((y1 - y0) / height, 1.0)});
}

void ApplyCropAspect(Recipe& recipe, double width, double height) {
    const double ratio = CropAspectRatio(recipe, width, height);
    if (ratio <= 0 || !GoodSize(width, height)) return;
    const CropBox c = CropOf(recipe);
    double w = c.w * width, h = c.h * height;
    if (w <= 0 || h <= 0) return;
    const double cx = (c.x + c.w / 2) * width, cy = (c.y + c.h / 2) * height;
    // The side that is too long is shortened: 1000 × 1000 at ratio 1.5 becomes 1000 × 666.7,
    // recentred and then clamped inside the photo.
    if (w / h > ratio) w = h * ratio;
    else h = w / ratio;
    const double left = Clamp(cx - w / 2, 0, width - w), top = Clamp(cy - h / 2, 0, height - h);
    SetCropFromPixels(recipe, left, top, left + w, top + h, width, height);
}

void ChooseCropAspect(Recipe& recipe, int aspect, double width, double height) {
    recipe.aspect = std::clamp(aspect, 0, 5);
    // Portrait follows a crop taller than wide in pixels, and is never set for the square preset
    // (2).
    recipe.portrait = recipe.crop[3] * height > recipe.crop[2] * width && recipe.aspect != 2;
    ApplyCropAspect(recipe, width, height);
}

void ChooseCropOrientation(Recipe& recipe, bool portrait, double width, double height) {
    recipe.portrait = portrait;
    ApplyCropAspect(recipe, width, height);
}

void RotateCropLeft(Recipe& recipe) {
    const CropBox c = CropOf(recipe);
    // A left turn maps (x, y, w, h) to (y, 1 - x - w, h, w): x 0.1 with w 0.5 becomes y 0.4.
    SetCrop(recipe, {c.y, 1 - (c.x + c.w), c.h, c.w});
    recipe.rot = (recipe.rot + 1) % 4;
    if (recipe.aspect != 0 && recipe.aspect != 2) recipe.portrait = !recipe.portrait;
}

void FlipCrop(Recipe& recipe) {
    // The mirrored x is 1 - x - w; the turn count mirrors as 1 ↔ 3, with 0 and 2 kept.
    recipe.crop[0] = 1 - recipe.crop[0] - recipe.crop[2];
    recipe.flip = !recipe.flip;
    recipe.rot = (4 - recipe.rot) % 4;
    recipe.straight = -recipe.straight;
}

float StraightenFromDrag(float angleAtPress, double travel, double pixelsPerDegree) {
    // A press at 5°, 30 pixels of travel and 10 pixels per degree give 2.0°.
    const double angle = angleAtPress - travel / pixelsPerDegree;
    return static_cast<float>(Clamp(std::round(angle * 10) / 10, -45, 45));
}

std::wstring StraightenReadout(float degrees) {
    wchar_t text[32];
    // Zeroing small magnitudes keeps -0.04 from printing as "-0.0°".
    std::swprintf(text, 32, L"%.1f\u00B0", std::fabs(degrees) < 0.05f ? 0.0 : static_cast<double>(degrees));
    return text;
}

PixelBox DragCropRect(const CropDrag& d, double W, double H) {
    const double m = d.atPress.left, o = d.atPress.top, r = d.atPress.right, t = d.atPress.bottom;
    const double b = d.ratio, k = d.minSize;
    PixelBox out = d.atPress;
    // A move keeps the size; the position is the press position minus the travel, clamped so the
    // frame stays inside the photo.
    if (d.handle == 9) {
        out.left = Clamp(m - d.moveX, 0, W - (r - m));
        out.top = Clamp(o - d.moveY, 0, H - (t - o));
        out.right = out.left + (r - m);
        out.bottom = out.top + (t - o);
        return out;
    }
    if (d.handle >= 1 && d.handle <= 4) {
        const bool dragLeft = d.handle == 1 || d.handle == 4;
        const bool dragTop = d.handle == 1 || d.handle == 2;
        // The anchor is the corner opposite the dragged one. Sides are measured from the pointer
        // clamped into the photo and are never below minSize.
        const double ax = dragLeft ? r : m, ay = dragTop ? t : o;
        double w = std::max(std::fabs(Clamp(d.px, 0, W) - ax), k);
        double h = std::max(std::fabs(Clamp(d.py, 0, H) - ay), k);
        if (b > 0) {
            // With a ratio, the too-long side is cut: 300 × 100 at 1.5 becomes 150 × 100.
            if (w / h > b) w = h * b;
            else h = w / b;
        }
        // rx and ry are the room from the anchor to the photo edge on the dragged side. A side
        // beyond it is cut, and the other side is recomputed from the ratio.
        const double rx = dragLeft ? ax : W - ax, ry = dragTop ? ay : H - ay;
        if (w > rx) {
            w = rx;
            if (b > 0) h = rx / b;
        }
        if (h > ry) {
            h = ry;
            if (b > 0) w = b * ry;
        }
        out.left = dragLeft ? ax - w : ax;
        out.right = dragLeft ? ax : ax + w;
        out.top = dragTop ? ay - h : ay;
        out.bottom = dragTop ? ay : ay + h;
        return out;
    }
    if (d.handle == 5 || d.handle == 7) {
        // The moved edge stays at least minSize from the opposite one. With a ratio, the width
        // follows the height about the horizontal centre, limited to twice the distance to the
        // nearer side edge, and the moved edge is pulled back to match.
        if (d.handle == 5) out.top = Clamp(d.py, 0, t - k);
        else out.bottom = Clamp(d.py, o + k, H);
        if (b > 0) {
            const double c = (m + r) / 2;
            double width = (out.bottom - out.top) * b;
            const double limit = 2 * std::min(W - c, c);
            if (width > limit) {
                width = limit;
                if (d.handle == 5) out.top = out.bottom - width / b;
                else out.bottom = out.top + width / b;
            }
            out.left = c - width / 2;
            out.right = c + width / 2;
        }
        return out;
    }
    if (d.handle == 6 || d.handle == 8) {
        // The same for the left and right edges, with the height following about the vertical
        // centre.
        if (d.handle == 8) out.left = Clamp(d.px, 0, r - k);
        else out.right = Clamp(d.px, m + k, W);
        if (b > 0) {
            const double c = (o + t) / 2;
            double height = (out.right - out.left) / b;
            const double limit = 2 * std::min(H - c, c);
            if (height > limit) {
                height = limit;
                if (d.handle == 8) out.left = out.right - height * b;
                else out.right = out.left + height * b;
            }
            out.top = c - height / 2;
            out.bottom = c + height / 2;
        }
        return out;
    }
    return out;
}

int HitTestCropRect(const PixelBox& f, double x, double y, double c, double e) {
    const bool nearLeft = std::fabs(x - f.left) <= c, nearRight = std::fabs(x - f.right) <= c;
    const bool nearTop = std::fabs(y - f.top) <= c, nearBottom = std::fabs(y - f.bottom) <= c;
    const bool acrossX = f.left < x && x < f.right, acrossY = f.top < y && y < f.bottom;
    // Corners are tested first so they win where zones overlap. Edges need the pointer strictly
    // between the other two sides, 9 needs it strictly inside, and anything else gives 0.
    if (nearLeft && nearTop) return 1;
    if (nearRight && (nearTop || nearBottom)) return nearTop ? 2 : 3;
    if (nearLeft && nearBottom) return 4;
    if (acrossX && std::fabs(y - f.top) <= e) return 5;
    if (acrossY && std::fabs(x - f.right) <= e) return 6;
    if (acrossX && std::fabs(y - f.bottom) <= e) return 7;
    if (acrossY && std::fabs(x - f.left) <= e) return 8;
    return acrossX && acrossY ? 9 : 0;
}
