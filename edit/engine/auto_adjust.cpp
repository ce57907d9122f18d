/*
 * Suggests recipe values for one edit section from a sampled pass over the pixels. Gather builds a
 * 256-level luma histogram plus mid-tone channel sums and a saturation sum. AutoAdjustSection
 * reads percentiles from that histogram and writes the chosen section's sliders by key. The curve
 * section instead hands the histogram to AutoLevelsCurve, which AutoSectionFrom also feeds
 * directly from a displayed before-curve histogram.
 */
#include "edit/engine/auto_adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "edit/engine/histogram_counts.h"
#include "edit/engine/recipe.h"
#include "edit/engine/slider_catalogue.h"
#include "photo/image.h"

namespace {

// Gather strides by n / kMaxSamples in integer steps: 12,000,000 pixels give step 48 and 250,000
// samples, and below 500,000 pixels every pixel is read.
constexpr size_t kMaxSamples = 250000;

// A key the catalogue does not know (negative index) is ignored; values are stored as float.
void SetSlider(Recipe& recipe, const wchar_t* key, double value) {
    const int index = SliderIndexOfKey(key);
    if (index >= 0) recipe.sliders[index] = static_cast<float>(value);
}

// The first level whose running sum reaches share * total; 255 (white) when
// none does, as with a histogram of NaNs.
template <class Bins>
int Percentile(const Bins& hist, double total, double share) {
    const double goal = share * total;
    double running = 0;
    for (int level = 0; level < 256; ++level) {
        running += hist[level];
        if (running >= goal) return level;
    }
    return 255;
}

struct Statistics {
    std::array<double, 256> hist{};
    double midCount = 0;  // luma 41..219
    double midRed = 0, midGreen = 0, midBlue = 0;
    double colourCount = 0;  // largest channel above 20
    double saturationSum = 0;
};

Statistics Gather(const Image& image) {
    Statistics stats;
    // Computed in size_t so width times height cannot wrap an int on large photos. Pixels are four
    // bytes each, blue first.
    const size_t n = size_t(image.width) * image.height;
    size_t step = n / kMaxSamples;
    if (step < 2) step = 1;
    const uint8_t* pixels = image.pixels.data();
    for (size_t i = 0; i < n; i += step) {
        const uint8_t* p = pixels + i * 4;
        const uint8_t blue = p[0], green = p[1], red = p[2];
        // The level indexes hist directly, so it must lie in 0..255.
        const int luma = LumaLevel(red, green, blue);
        stats.hist[luma] += 1;
        if (luma >= 41 && luma <= 219) {
            stats.midCount += 1;
            stats.midRed += red;
            stats.midGreen += green;
            stats.midBlue += blue;
        }
        // Saturation is (max - min) / max, e.g. red 200, green 100, blue 50 gives 0.75; near-black
        // pixels are left out because one step of a channel swings that ratio widely there.
        const int most = std::max({red, green, blue});
        if (most > 20) {
            const int least = std::min({red, green, blue});
            stats.colourCount += 1;
            stats.saturationSum += double(most - least) / most;
        }
    }
    return stats;
}

void AutoLight(const Statistics& s, double total, int p1, int p5, int p50, int p95, Recipe& recipe) {
    const auto& hist = s.hist;
    SetSlider(recipe, L"light", 0);
    SetSlider(recipe, L"bri", 0);
    // Exposure moves the median towards 0.45: p50 = 57 gives log2(0.45 / 0.2235) ≈ 1.01, times 0.6
    // ≈ +0.61. The 0.03 floor keeps a black median from asking for more than the +1 clamp anyway.
    SetSlider(recipe, L"exp", std::clamp(0.6 * std::log2(0.45 / std::max(p50 / 255.0, 0.03)), -1.0, 1.0));

    double hotCount = 0;
    for (int level = 250; level < 256; ++level) hotCount += hist[level];
    const double hot = hotCount / total;
    // Clipping means more than 0.5 % of samples at 250..255 or a 99th percentile above 245; hot =
    // 0.05 then gives highlights -0.4, capped at -0.6.
    const bool clipping = hot > 0.005 || Percentile(hist, total, 0.99) > 245;
    SetSlider(recipe, L"hi", clipping ? -std::clamp(4 * hot + 0.2, 0.0, 0.6) : 0.0);

    // Shadows lift only when the 5th percentile is below 20: p5 = 10 gives 0.35, p5 = 0 hits the
    // 0.5 cap.
    SetSlider(recipe, L"sh", p5 < 20 ? std::clamp((20.0 - p5) / 40 + 0.1, 0.0, 0.5) : 0.0);

    double black = 0;
    // A high 1st percentile raises the black slider (p1 = 18 gives 0.2); otherwise more than 3 %
    // of samples in levels 0..3 lowers it, e.g. 5 % gives -0.15.
    if (p1 > 12) {
        black = std::clamp((p1 - 6.0) / 60, 0.0, 0.4);
    } else {
        const double dark = (hist[0] + hist[1] + hist[2] + hist[3]) / total;
        if (dark > 0.03) black = -std::clamp(3 * dark, 0.0, 0.3);
    }
    SetSlider(recipe, L"blk", black);

    const int spread = p95 - p5;
    // Contrast is added only for a narrow 5–95 spread: 120 levels give (170 - 120) / 250 = 0.2.
    SetSlider(recipe, L"con", spread < 170 ? std::clamp((170.0 - spread) / 250, 0.0, 0.35) : 0.0);
}

}  // namespace

void AutoAdjustSection(const Image& image, int section, Recipe& recipe) {
    if (!image.ok || image.width == 0 || image.height == 0) return;
    // A buffer shorter than its size claims is treated like no pixels at all.
    if (image.pixels.size() / 4 / image.width < image.height) return;

    const Statistics s = Gather(image);
    double total = 0;
    for (double count : s.hist) total += count;
    // The negated comparison also rejects a NaN total.
    if (!(total > 0)) return;
    const int p1 = Percentile(s.hist, total, 0.01);
    const int p5 = Percentile(s.hist, total, 0.05);
    const int p50 = Percentile(s.hist, total, 0.50);
    const int p95 = Percentile(s.hist, total, 0.95);

    // Out-of-range sections switch nothing on and reach the default case, so the recipe stays
    // unchanged.
    if (section >= 0 && section < kSectionCount) recipe.sectionOff[section] = false;

    switch (section) {
    case 0:
        AutoLight(s, total, p1, p5, p50, p95, recipe);
        break;
    case 1: {
        // With no coloured sample the mean saturation defaults to 0.3. A mean of 0.1 gives
        // vibrance 0.3; 0.3 gives 0.06, and the floor keeps it at least 0.05.
        const double saturation = s.colourCount > 0 ? s.saturationSum / s.colourCount : 0.3;
        SetSlider(recipe, L"color", 0);
        SetSlider(recipe, L"cast", 0);
        SetSlider(recipe, L"vib", std::clamp(1.2 * (0.35 - saturation), 0.05, 0.35));
        SetSlider(recipe, L"sat", saturation < 0.2 ? 0.08 : 0.0);
        break;
    }
    case 2:
        SetSlider(recipe, L"bw", 1.0);
        SetSlider(recipe, L"bwneu", 0);
        // Tone follows the 5–95 spread: 120 levels give 0.2, 240 levels give -0.2.
        SetSlider(recipe, L"bwtone", std::clamp((180.0 - (p95 - p5)) / 300, -0.2, 0.3));
        break;
    case 3:
        // Too few mid-tones say nothing reliable about the light's colour.
        if (s.midCount >= 100) {
            const double red = s.midRed / s.midCount;
            const double green = s.midGreen / s.midCount;
            const double blue = s.midBlue / s.midCount;
            const double mean = (red + green + blue) / 3;
            // Temperature compares blue with red relative to the mean: averages 140, 128, 116 give
            // 2.5 × (-24) / 128 ≈ -0.47, and tint 0 because green equals the red–blue average.
            SetSlider(recipe, L"temp", std::clamp(2.5 * (blue - red) / mean, -0.6, 0.6));
            SetSlider(recipe, L"tint", std::clamp(2.5 * (green - (red + blue) / 2) / mean, -0.4, 0.4));
        }
        break;
    case kCurveSection: {
        std::array<float, 256> luma{};
        for (int level = 0; level < 256; ++level) luma[level] = static_cast<float>(s.hist[level]);
        AutoLevelsCurve(luma, recipe);
        break;
    }
    default:
        break;
    }
}

// The curve is reset and the section switched on before any check, so an empty histogram leaves an
// identity curve that is switched on.
void AutoLevelsCurve(const std::array<float, 256>& lumaHistogram, Recipe& recipe) {
    double sum = 0;
    for (float count : lumaHistogram) sum += count;
    ToneCurve& curve = recipe.curves[0];
    curve = ToneCurve{};
    recipe.sectionOff[kCurveSection] = false;
    if (!(sum > 0)) return;

    // The 0.4 and 0.6 limits keep lo below hi, so the ramp can never fold over.
    double lo = std::min(0.4, Percentile(lumaHistogram, sum, 0.005) / 255.0);
    double hi = std::max(0.6, Percentile(lumaHistogram, sum, 0.995) / 255.0);
    // When both ends already sit within 0.012 of the extremes, the identity curve stands.
    if (lo < 0.012 && hi > 0.988) return;
    if (lo < 0.012) lo = 0;
    if (hi > 0.988) hi = 1;

    ToneCurve levels;
    int n = 0;
    // lo = 0.1, hi = 0.9 gives six points: (0,0), (0.1,0), (0.3,0.25), (0.7,0.75), (0.9,1), (1,1);
    // a snapped end drops its inner point.
    auto add = [&](double x, double y) {
        levels.x[n] = static_cast<float>(x);
        levels.y[n] = static_cast<float>(y);
        ++n;
    };
    add(0, 0);
    if (lo > 0) add(lo, 0);
    add(lo + 0.25 * (hi - lo), 0.25);
    add(lo + 0.75 * (hi - lo), 0.75);
    if (hi < 1) add(hi, 1);
    add(1, 1);
    levels.count = n;
    levels.Normalize();
    curve = levels;
}

const Image* ChooseAnalysisImage(const Image* screenSize, const Image* shown) {
    // shown is returned as is, whether null or not, when the screen-size decode is absent or
    // failed.
    if (screenSize && screenSize->ok) return screenSize;
    return shown;
}

void AutoSectionFrom(int section, const HistogramResult& histogram, bool histogramShown,
                     const Image* screenSize, const Image* shown, Recipe& recipe) {
    // The shortcut needs all three conditions; otherwise the curve section too is analysed from an
    // image.
    if (section == kCurveSection && histogramShown && histogram.beforeCurve.valid) {
        AutoLevelsCurve(histogram.beforeCurve.bins[kHistogramLuma], recipe);
        return;
    }
    const Image* image = ChooseAnalysisImage(screenSize, shown);
    if (image) AutoAdjustSection(*image, section, recipe);
}
