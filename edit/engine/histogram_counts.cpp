/*
 * Turns rendered BGRA pixels into the panel's four 256-bin histograms, derives the recipe for the
 * before-curve render and decides when that render can be skipped, and shrinks a photo to the copy
 * both renders start from. BeforeCurveRecipe and BeforeCurveMatchesFinal share kLateSections, so
 * the sections switched off and the sections checked are always the same.
 */
#include "edit/engine/histogram_counts.h"

#include <algorithm>
#include <cmath>

#include "edit/engine/slider_catalogue.h"
#include "photo/image.h"

namespace {

// The sections from the curve stage on: curve, sharp, vig, blur, style.
constexpr int kLateSections[] = {kCurveSection, 5, 6, 8, 9};

}  // namespace

// Example: pure red 255 gives 255 * 0.2126 = 54.213, level 54; white gives 255, since the weights
// sum to 1.
int LumaLevel(uint8_t red, uint8_t green, uint8_t blue) {
    // std::lround rounds halves away from zero, as the weights' sum needs.
    const double luma = green * 0.7152 + red * 0.2126 + blue * 0.0722;
    return static_cast<int>(std::clamp<long>(std::lround(luma), 0, 255));
}

void CountHistogram(const uint8_t* bgra, uint32_t width, uint32_t height, HistogramSet& set) {
    // Reset first, so a null pointer leaves an empty, invalid set rather than stale counts from an
    // earlier call.
    set = HistogramSet{};
    if (!bgra) return;
    const size_t count = size_t(width) * height;
    auto& red = set.bins[kHistogramRed];
    auto& green = set.bins[kHistogramGreen];
    auto& blue = set.bins[kHistogramBlue];
    auto& luma = set.bins[kHistogramLuma];
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bgra + i * 4;
        // Bytes come in B, G, R, A order; alpha is not counted.
        blue[p[0]] += 1.0f;
        green[p[1]] += 1.0f;
        red[p[2]] += 1.0f;
        luma[LumaLevel(p[2], p[1], p[0])] += 1.0f;
    }
    set.pixelCount = double(width) * height;
    set.valid = true;
}

Recipe BeforeCurveRecipe(const Recipe& recipe) {
    Recipe before = recipe;
    for (int section : kLateSections) before.sectionOff[section] = true;
    before.lut.clear();
    before.lutamt = 1.0f;
    return before;
}

bool BeforeCurveMatchesFinal(const Recipe& recipe) {
    for (int section : kLateSections) {
        if (!recipe.sectionOff[section] && SectionHasEdits(recipe, section)) return false;
    }
    // A LUT changes the picture only when one is named and its amount is nonzero.
    return recipe.lut.empty() || recipe.lutamt == 0.0f;
}

PreviewPixels ReducePreviewPixels(const uint8_t* bgra, size_t byteCount, uint32_t width, uint32_t height) {
    PreviewPixels out;
    if (!bgra || width == 0 || height == 0 || byteCount / 4 / width < height) return out;
    // a is the block side, the long side divided by 480 and rounded up: 4000 x 3000 gives a = 9
    // and an output of 444 x 333, and step 4 samples offsets 0, 4 and 8, nine pixels per block.
    uint32_t a = (std::max(width, height) + 479) / 480;
    if (a < 2) a = 1;
    const uint32_t step = std::max<uint32_t>(1, a / 2);
    out.width = std::max<uint32_t>(1, width / a);
    out.height = std::max<uint32_t>(1, height / a);
    out.bgra.resize(size_t(out.width) * out.height * 4);
    uint8_t* dst = out.bgra.data();
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            uint32_t samples = 0;
            // A side shorter than a keeps one output pixel, whose block is cut at the edge.
            for (uint32_t dy = 0; dy < a && a * y + dy < height; dy += step) {
                const uint8_t* row = bgra + (size_t(a * y + dy) * width) * 4;
                for (uint32_t dx = 0; dx < a && a * x + dx < width; dx += step) {
                    const uint8_t* p = row + size_t(a * x + dx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++samples;
                }
            }
            // samples is never zero, since each block's pixel at offset 0,0 always lies inside the
            // source.
            for (int c = 0; c < 4; ++c) *dst++ = static_cast<uint8_t>(sum[c] / samples);
        }
    }
    return out;
}

PreviewPixels ReducePreviewPixels(const Image& image) {
    return ReducePreviewPixels(image.pixels.data(), image.pixels.size(), image.width, image.height);
}
