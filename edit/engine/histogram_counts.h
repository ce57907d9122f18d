// The histograms behind the edit panel: 256-bin counts of red, green, blue
// and luma of a rendered picture, the result the histogram worker hands out,
// and the reduced copy of a photo it renders from. Pure: no device, no window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "edit/engine/recipe.h"

struct Image;

constexpr int kHistogramRed = 0;
constexpr int kHistogramGreen = 1;
constexpr int kHistogramBlue = 2;
constexpr int kHistogramLuma = 3;

// One set of histograms; each counted pixel adds 1 to one bin of each channel.
struct HistogramSet {
    bool valid = false;
    std::array<std::array<float, 256>, 4> bins{};  // red, green, blue, luma
    double pixelCount = 0;
};

// What the worker publishes for one request; copied whole.
struct HistogramResult {
    HistogramSet final;
    // Counted without the curve, sharpen, vignette, blur and style sections
    // and without a LUT: what the curve stage receives.
    HistogramSet beforeCurve;
    std::vector<uint8_t> beforeCurvePixels;  // BGRA rows of width * 4 bytes
    uint32_t width = 0;
    uint32_t height = 0;
    Recipe recipe;  // of the request this result answers
    // Which request buffer the result was computed from; only compared, never read.
    const void* source = nullptr;
};

// The luma level of one pixel: Rec. 709 weights, rounded half away from zero.
int LumaLevel(uint8_t red, uint8_t green, uint8_t blue);

// Counts width * height BGRA pixels (rows of width * 4 bytes) into set, which
// becomes valid with pixelCount width * height. The caller guarantees that many
// bytes; a null pointer counts nothing and leaves the set invalid.
void CountHistogram(const uint8_t* bgra, uint32_t width, uint32_t height, HistogramSet& set);

// The recipe the before-curve set is rendered with: the curve, sharpen,
// vignette, blur and style sections off, no LUT.
Recipe BeforeCurveRecipe(const Recipe& recipe);
// Whether that recipe renders the same picture as recipe itself, so the
// final set serves as the before-curve set and the second render is saved.
bool BeforeCurveMatchesFinal(const Recipe& recipe);

// The reduced copy the panel's previews and the histogram worker render from:
// at most about 480 pixels on the long side, each output pixel the truncating
// per-byte average of a sparse grid of the source block it stands for.
struct PreviewPixels {
    std::vector<uint8_t> bgra;  // width * height * 4 bytes
    uint32_t width = 0;
    uint32_t height = 0;
};
// Empty when the source has no pixels or fewer bytes than its size needs.
PreviewPixels ReducePreviewPixels(const uint8_t* bgra, size_t byteCount, uint32_t width, uint32_t height);
PreviewPixels ReducePreviewPixels(const Image& image);
