#pragma once
// The CPU half of a local mask in the effect graph: the size of its weight
// bitmap, the key that tells when the bitmap must be made again, the bitmap's
// bytes, and the effect values of its eight local amounts. The weights are
// computed at a fixed small size and stretched onto the photo, so only a moved,
// reshaped or inverted mask (or another aspect ratio) costs a new bitmap.
#include <cstdint>
#include <string>
#include <vector>

#include "edit/engine/recipe.h"

// An amount within this of 0 leaves its effect out.
inline constexpr float kLocalAmountThreshold = 5e-4f;

struct MaskBitmapSize {
    int width = 0;
    int height = 0;
};

// 512 on the longer side, the shorter in proportion (at least 1).
MaskBitmapSize MaskBitmapSizeFor(float width, float height);

// The mask's text with its amounts zeroed, "|", and the bitmap size as "512x384".
std::wstring MaskBitmapKey(const LocalMask& mask, MaskBitmapSize size);

// size.width x size.height pixels of 8-bit premultiplied BGRA, rows of width * 4 bytes:
// each pixel the weight at its centre, as the same byte in all four channels.
std::vector<uint8_t> MaskWeightPixels(const LocalMask& mask, float width, float height, MaskBitmapSize size);

// Whether any of the eight amounts is far enough from 0 to change something.
bool MaskHasAmounts(const LocalMask& mask);

// The local effects of one mask, each present only when its flag is set.
struct LocalAdjustmentValues {
    bool border = false;  // clamps the edges for the neighbourhood effects
    bool exposure = false;
    float exposureValue = 0;
    bool highlightsShadows = false;
    float highlights = 0, shadows = 0;
    bool contrast = false;
    float contrastValue = 0;
    bool temperatureTint = false;
    float temperature = 0, tint = 0;
    bool saturation = false;
    float saturationScale = 1;  // s of the saturation matrix
    bool sharpen = false;
    float sharpness = 0;
};
LocalAdjustmentValues LocalAdjustmentsOf(const LocalMask& mask);

// Stage name of an applied mask.
const wchar_t* LocalMaskStageName(const LocalMask& mask);
