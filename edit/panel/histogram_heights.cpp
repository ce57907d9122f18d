// Display heights of the histograms: see histogram_heights.h.
#include "edit/panel/histogram_heights.h"

#include <algorithm>
#include <cmath>

#include "base/easing.h"

// Each bin's share is square-rooted, then the inner bins are smoothed with 1-2-1 weights while
// both ends are kept. Everything is scaled so the tallest inner bin reaches 0.94. For example, 25
// of 100 pixels gives 0.5 before smoothing. The end bins are left out of the maximum so clipped
// blacks or whites cannot flatten the rest; they are capped at 1. A pixelCount of 0 gives all
// zeros.
void HistogramDisplayValues(const float* bins, double pixelCount, float* out) {
    double share[kHistogramLevels] = {};
    if (pixelCount > 0) {
        for (int i = 0; i < kHistogramLevels; ++i) share[i] = std::sqrt(std::max(0.0, bins[i] / pixelCount));
    }
    double smooth[kHistogramLevels];
    smooth[0] = share[0];
    smooth[kHistogramLevels - 1] = share[kHistogramLevels - 1];
    for (int i = 1; i < kHistogramLevels - 1; ++i) smooth[i] = (share[i - 1] + 2 * share[i] + share[i + 1]) / 4;
    double top = *std::max_element(smooth + 1, smooth + kHistogramLevels - 1);
    if (!(top > 0)) top = *std::max_element(smooth, smooth + kHistogramLevels);
    for (int i = 0; i < kHistogramLevels; ++i)
        out[i] = top > 0 ? static_cast<float>(std::min(smooth[i] / top * 0.94, 1.0)) : 0.0f;
}

double HistogramFadeProgress(double nowMs, double startMs, bool reducedMotion) {
    // A negative start means no fade is running, and reduced motion skips the fade; both show the
    // end state.
    if (startMs < 0 || reducedMotion) return 1;
    return EaseInOutCubic((nowMs - startMs) / kHistogramFadeMs);
}

void BlendHistogramHeights(const float* from, const float* to, double t, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(from[i] + (to[i] - from[i]) * t);
}

// Each level's count moves to the bin nearest the master curve's output at that level, so the
// total is kept. For example, an output of 0.5 gives lround(127.5) = 128. The clamp keeps outputs
// outside 0..1 in range.
void RebinThroughCurve(const float* bins, const ToneCurve& master, float* out) {
    float levels[kHistogramLevels];
    master.Sample(levels, kHistogramLevels);
    std::fill(out, out + kHistogramLevels, 0.0f);
    for (int i = 0; i < kHistogramLevels; ++i) {
        const long target = std::lround(levels[i] * 255.0f);
        out[std::clamp(target, 0L, 255L)] += bins[i];
    }
}
