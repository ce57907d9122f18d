// "--histtest": the histogram counts of rendered synthetic pictures, the tone
// curve rules, the edit panel's open sections in the view settings and the
// background worker's sample before the curves. Report "qe-histtest.txt" in
// the temporary folder; the user's settings are never touched.
#pragma once

#include <cstdint>
#include <vector>

#include "edit/engine/histogram_counts.h"
#include "edit/engine/histogram_renderer.h"

int RunHistTest();

// Renders the pixels (uploaded anew even at a reused address) and counts the
// result into set; false, with set untouched, when the render fails.
bool RenderAndCountHistogram(HistogramRenderer& renderer, const std::vector<uint8_t>& pixels, uint32_t width,
                             uint32_t height, const Recipe& recipe, HistogramSet& set);
// The mean level of one channel (kHistogramRed ... kHistogramLuma); 0 for an empty set.
double HistogramChannelMean(const HistogramSet& set, int channel);
