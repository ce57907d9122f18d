// The arithmetic behind the adjust tab's histogram and the curve editor's
// background: 256 counts turned into display heights, the fade between two
// sets of heights and the re-binning of a colour channel through the master
// curve. Pure: no window, no device, no clock.
#pragma once

#include "edit/engine/recipe.h"

constexpr int kHistogramLevels = 256;
// Red, green and blue heights one after the other.
constexpr int kHistogramHeights = 3 * kHistogramLevels;
constexpr double kHistogramFadeMs = 150;

// Display heights 0..1 of 256 counts of pixelCount pixels: square roots of the
// shares, smoothed 1-2-1, scaled so the tallest inner level reaches 94 %; the
// two end levels are left out of that maximum (a clipped photo would flatten
// everything else) and are cut at the top instead.
void HistogramDisplayValues(const float* bins, double pixelCount, float* out);

// Fade progress of a histogram fade begun at startMs: eased over 150 ms; 1
// without a fade (startMs < 0) or with reduced motion.
double HistogramFadeProgress(double nowMs, double startMs, bool reducedMotion);
// out[i] = from[i] + (to[i] - from[i]) * t for n values.
void BlendHistogramHeights(const float* from, const float* to, double t, float* out, int n);

// The 256 counts of a colour channel as the master curve moves them: level i
// lands in level round(master(i / 255) * 255).
void RebinThroughCurve(const float* bins, const ToneCurve& master, float* out);
