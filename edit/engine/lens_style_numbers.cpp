/*
 * Turns recipe sliders into the numbers the lens, perspective, colour and blur stages set. Sliders
 * are read by text key, with or without their section switch. LensNumbersFor derives the
 * distortion coefficient, the squared half-diagonal and the corner-keeping zoom once. SourceOf
 * applies them point by point, both for LensSourcePoint and for each cell of the 256 x 256 map
 * BuildLensMap fills. The remaining functions map single sliders to exponents, angles, colours and
 * deviations scaled by the photo's long side.
 */
#include "edit/engine/lens_style_numbers.h"

#include <algorithm>
#include <cmath>

#include "edit/engine/recipe.h"
#include "edit/engine/slider_catalogue.h"

// An unknown key gives 0 rather than failing.
float StoredSlider(const Recipe& recipe, const wchar_t* key) {
    const int slider = SliderIndexOfKey(key);
    return slider < 0 ? 0.0f : recipe.sliders[slider];
}

// Differs from StoredSlider only in honouring the section switch; a section index outside
// 0..kSectionCount-1 counts as on.
float StageAmount(const Recipe& recipe, const wchar_t* key) {
    const int slider = SliderIndexOfKey(key);
    if (slider < 0) return 0.0f;
    const int section = SliderSpecAt(slider).section;
    if (section >= 0 && section < kSectionCount && recipe.sectionOff[section]) return 0.0f;
    return recipe.sliders[slider];
}

// Bisection on [1, 1.3] for 20 steps narrows the bracket to 0.3 / 2^20, about 3e-7; a <= 0 needs
// no zoom. Example: a = 0.25 gives s of about 1.18, since 1/1.18 + 0.25/1.643 is about 1.
double LensZoom(double a) {
    if (a <= 0) return 1.0;
    // 1/s + a/s^3 = 1: the corner, at normalised radius 1 after the zoom, samples radius 1.
    double lo = 1.0, hi = 1.3;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        // While the left side is still above 1, mid is too small and the root lies above it; hi is
        // returned, which errs towards a little more zoom.
        if (a / (mid * mid * mid) + 1 / mid > 1) lo = mid;
        else hi = mid;
    }
    return hi;
}

namespace {

// a is the radial coefficient, r2 the squared half-diagonal and s the zoom.
struct LensNumbers {
    double a = 0, r2 = 1, s = 1;
};

LensNumbers LensNumbersFor(double w, double h, double lensdist) {
    LensNumbers n;
    // The slider range -1..1 maps to a in -0.25..0.25.
    n.a = 0.25 * std::clamp(lensdist, -1.0, 1.0);
    // (w² + h²) / 4 is the squared distance from the centre to a corner; the floor of 1 keeps the
    // division in SourceOf finite for a zero-size photo.
    n.r2 = std::max((w * w + h * h) / 4, 1.0);
    n.s = LensZoom(n.a);
    return n;
}

void SourceOf(const LensNumbers& n, double w, double h, double x, double y, double& sx, double& sy) {
    // Dividing by s first puts the corner, radius R, at R / s before the radial factor; with a =
    // 0.25 and s ≈ 1.18 it maps back to R / 1.18 * (1 + 0.25 * 0.718) ≈ R.
    const double nx = (x - w / 2) / n.s, ny = (y - h / 2) / n.s;
    const double f = 1 + n.a * (nx * nx + ny * ny) / n.r2;
    sx = f * nx + w / 2;
    sy = f * ny + h / 2;
}

}  // namespace

void LensSourcePoint(double width, double height, double lensdist, double x, double y, double& sourceX,
                     double& sourceY) {
    SourceOf(LensNumbersFor(width, height, lensdist), width, height, x, y, sourceX, sourceY);
}

std::vector<float> BuildLensMap(float width, float height, float lensdist) {
    const double w = width, h = height;
    const double diag = std::sqrt(w * w + h * h);
    const LensNumbers n = LensNumbersFor(w, h, lensdist);
    // 256 * 256 entries of four floats, 262144 floats in all.
    std::vector<float> map(static_cast<size_t>(kLensMapSide) * kLensMapSide * 4);
    float* entry = map.data();
    for (int i = 0; i < kLensMapSide; ++i) {
        // Each cell is sampled at its centre, (i + 0.5) of 256 steps down the photo's height.
        const double y = (i + 0.5) * h / kLensMapSide;
        for (int j = 0; j < kLensMapSide; ++j, entry += 4) {
            const double x = (j + 0.5) * w / kLensMapSide;
            double sx = 0, sy = 0;
            SourceOf(n, w, h, x, y, sx, sy);
            // Zero displacement is stored as 0.5, so shifts in either direction fit one unsigned
            // channel.
            entry[0] = static_cast<float>((sx - x) / diag + 0.5);
            entry[1] = static_cast<float>((sy - y) / diag + 0.5);
            entry[2] = 0.0f;
            entry[3] = 1.0f;
        }
    }
    return map;
}

// Compared after the same 0.25 scaling PerspectiveMatrix uses: a slider of 0.001 gives 0.00025 and
// leaves the stage out.
bool HasPerspective(float persph, float perspv) {
    return std::fabs(0.25f * persph) > kStageThreshold || std::fabs(0.25f * perspv) > kStageThreshold;
}

std::array<float, 16> PerspectiveMatrix(float width, float height, float persph, float perspv) {
    const double kh = 0.25 * persph, kv = 0.25 * perspv, hw = width / 2.0, hh = height / 2.0;
    const double a = kh / hw, b = kv / hh;
    // With row vectors the centre (hw, hh, 0, 1) gives w = kh + kv + q = 1 and x = hw (kh + m + kv
    // + q - m) = hw, so it stays in place.
    const double m = 1 + std::fabs(kh) + std::fabs(kv), q = 1 - kh - kv;
    const double rows[16] = {kh + m, a * hh, 0, a,  //
                             b * hw, kv + m, 0, b,  //
                             0, 0, 1, 0,            //
                             (q - m) * hw, (q - m) * hh, 0, q};
    std::array<float, 16> out;
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(rows[i]);
    return out;
}

// Gamma 1 gives exponent 0.5, and gamma -1 gives 2.
float GammaExponent(float gamma) { return static_cast<float>(std::pow(2.0, -double{gamma})); }

// Adding 360 before fmod folds -90 to 270.
float HueAngle(float hue) { return static_cast<float>(std::fmod(double{hue} + 360.0, 360.0)); }

std::array<float, 4> TintColor(float amount, float hueDegrees) {
    // Negative hues count as 0; h is the hue in sixths of the circle, e.g. 200 degrees gives 3.33,
    // the branch with r = 0, g = x = 0.667 and b = 1.
    const double h = std::fmod(std::max(double{hueDegrees}, 0.0), 360.0) / 60.0;
    const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
    double r, g, b;
    if (h < 1) r = 1, g = x, b = 0;
    else if (h < 2) r = x, g = 1, b = 0;
    else if (h < 3) r = 0, g = 1, b = x;
    else if (h < 4) r = 0, g = x, b = 1;
    else if (h < 5) r = x, g = 0, b = 1;
    else r = 1, g = 0, b = x;
    // Blends from white at amount 0 to the pure hue at amount 1; amount 0.5 with the colour above
    // gives (0.5, 0.83, 1).
    const double c = amount;
    return {static_cast<float>(r * c + 1 - c), static_cast<float>(g * c + 1 - c), static_cast<float>(b * c + 1 - c),
            1.0f};
}

BlurStyleNumbers BlurStyleNumbersFor(float width, float height, float blur, float motion, float poster) {
    // s is 1 for a 1600-pixel long side, so a 400-pixel preview gets a quarter of the export's
    // deviations.
    const float s = std::max(width, height) / 1600.0f;
    BlurStyleNumbers out;
    out.blurDeviation = std::min(20.0f * blur * s, 250.0f);
    out.motionDeviation = std::min(32.0f * motion * s, 250.0f);
    out.embossHeight = std::clamp(s, 0.1f, 10.0f);
    out.edgeBlurRadius = std::clamp(s, 0.0f, 10.0f);
    // poster 0 gives 16 levels, 1 gives 2 and 0.5 gives 9; results outside 2..16 are clamped.
    out.posterLevels = static_cast<uint32_t>(std::clamp(std::lround(16.0 - 14.0 * poster), 2L, 16L));
    return out;
}
