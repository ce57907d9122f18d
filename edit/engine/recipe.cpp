/*
 * Implements the tolerant comparisons and the identity test of a recipe, and the moves that leave
 * the source without LUT or masks. Sliders, curves, masks, LUT strength, straightening and crop
 * compare within small tolerances; switches, preset, LUT name, turns, flip and aspect compare
 * exactly.
 */
#include "edit/engine/recipe.h"

#include <cmath>
#include <utility>

namespace {

// Point-by-point within 0.0001 when the point counts agree. Two curves that
// both lie on the diagonal are the same whatever their points: the text form
// leaves such a curve out, and what reads back must still be the same recipe.
bool CurvesSame(const ToneCurve& a, const ToneCurve& b) {
    // Checked before the counts, since two identity curves may hold different numbers of points.
    if (a.IsIdentity() && b.IsIdentity()) return true;
    if (a.count != b.count) return false;
    // The count is clamped to 0..16 so a bad count cannot index past the point arrays.
    const int n = a.count < 0 ? 0 : (a.count > kMaxCurvePoints ? kMaxCurvePoints : a.count);
    for (int i = 0; i < n; ++i) {
        if (std::fabs(a.x[i] - b.x[i]) > 0.0001 || std::fabs(a.y[i] - b.y[i]) > 0.0001) return false;
    }
    return true;
}

}  // namespace

void InitToneCurves(ToneCurve* curves, int n) {
    for (int i = 0; i < n; ++i) curves[i] = ToneCurve{};
}

bool LocalMask::SameAs(const LocalMask& other) const {
    if (kind != other.kind || invert != other.invert) return false;
    for (size_t i = 0; i < geom.size(); ++i) {
        // Written as not within tolerance so that a NaN counts as different.
        if (!(std::fabs(geom[i] - other.geom[i]) <= 0.0001)) return false;
    }
    for (size_t i = 0; i < amount.size(); ++i) {
        if (!(std::fabs(amount[i] - other.amount[i]) <= 0.0005)) return false;
    }
    return true;
}

Recipe::Recipe(Recipe&& other) noexcept
    : sliders(other.sliders),
      sectionOff(other.sectionOff),
      filter(other.filter),
      lut(std::move(other.lut)),
      lutamt(other.lutamt),
      rot(other.rot),
      flip(other.flip),
      straight(other.straight),
      crop(other.crop),
      aspect(other.aspect),
      portrait(other.portrait),
      curves(other.curves),
      masks(std::move(other.masks)) {
    // A moved-from string or vector is only guaranteed valid; clearing makes it surely empty.
    other.lut.clear();
    other.masks.clear();
}

Recipe& Recipe::operator=(Recipe&& other) noexcept {
    // Without this check a self-move would clear its own LUT and masks.
    if (this == &other) return *this;
    sliders = other.sliders;
    sectionOff = other.sectionOff;
    filter = other.filter;
    lut = std::move(other.lut);
    lutamt = other.lutamt;
    rot = other.rot;
    flip = other.flip;
    straight = other.straight;
    crop = other.crop;
    aspect = other.aspect;
    portrait = other.portrait;
    curves = other.curves;
    masks = std::move(other.masks);
    other.lut.clear();
    other.masks.clear();
    return *this;
}

bool Recipe::SameAs(const Recipe& other) const {
    for (int i = 0; i < kSliderCount; ++i) {
        if (!(std::fabs(sliders[i] - other.sliders[i]) <= 0.0005)) return false;
    }
    if (sectionOff != other.sectionOff) return false;
    for (int c = 0; c < kCurveCount; ++c) {
        if (!CurvesSame(curves[c], other.curves[c])) return false;
    }
    if (masks.size() != other.masks.size()) return false;
    for (size_t i = 0; i < masks.size(); ++i) {
        if (!masks[i].SameAs(other.masks[i])) return false;
    }
    if (filter != other.filter || lut != other.lut) return false;
    // The LUT strength is compared even when no LUT is set.
    if (!(std::fabs(lutamt - other.lutamt) < 0.0005)) return false;
    if (rot != other.rot || flip != other.flip) return false;
    if (!(std::fabs(straight - other.straight) < 0.01)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(crop[i] - other.crop[i]) < 0.0001)) return false;
    }
    return aspect == other.aspect && portrait == other.portrait;
}

bool Recipe::IsIdentity() const {
    for (float v : sliders) {
        if (!(std::fabs(v) <= 0.0005)) return false;
    }
    for (const LocalMask& mask : masks) {
        // Any non-empty mask counts as an edit, even with all amounts at 0.
        if (mask.kind != 0) return false;
    }
    for (const ToneCurve& curve : curves) {
        if (!curve.IsIdentity()) return false;
    }
    if (filter != 0 || !lut.empty()) return false;
    if (rot != 0 || flip || !(std::fabs(straight) <= 0.01)) return false;
    // The crop must start at the corner and cover the full width and height.
    return crop[0] <= 0.0001 && crop[1] <= 0.0001 && crop[2] >= 0.9999 && crop[3] >= 0.9999;
}
