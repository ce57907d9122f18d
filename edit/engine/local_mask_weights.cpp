/*
 * Computes the weight of a linear or radial mask at any point of the photo, samples it into the
 * small weight bitmap, keys that bitmap by shape and size, and turns a mask's eight amounts into
 * clamped effect values and on/off flags. Geometry is measured in photo pixels, so a gradient
 * keeps its shape whatever the photo's aspect ratio.
 */
#include "edit/engine/local_mask_weights.h"

#include <algorithm>
#include <cmath>

#include "edit/engine/recipe_text.h"

float LocalMask::WeightAt(const LocalMask& mask, float width, float height, float u, float v) {
    double t = 0;
    if (mask.kind == 1) {
        // The linear t is the point's projection onto the start-to-end vector in pixels: 0 at the
        // start, 1 at the end, negative before the start.
        const double dx = (double{mask.geom[2]} - mask.geom[0]) * width;
        const double dy = (double{mask.geom[3]} - mask.geom[1]) * height;
        const double lengthSquared = dx * dx + dy * dy;
        // A mask with no length has no direction: it weighs nothing, inverted or not.
        if (lengthSquared < 1e-6) return 0.0f;
        t = ((u - double{mask.geom[0]}) * width * dx + (v - double{mask.geom[1]}) * height * dy) / lengthSquared;
    } else if (mask.kind == 2) {
        // The point is turned by the negated angle into the ellipse's own frame and divided by the
        // radii, so a distance of 1 lies on the ellipse; the radii are floored at 1e-4 pixels to
        // avoid a division by zero.
        const double phi = -double{mask.geom[4]} * 3.14159265358979323846 / 180.0;
        const double px = (u - double{mask.geom[0]}) * width;
        const double py = (v - double{mask.geom[1]}) * height;
        const double x = (std::cos(phi) * px - std::sin(phi) * py) / std::max(double{width} * mask.geom[2], 1e-4);
        const double y = (std::cos(phi) * py + std::sin(phi) * px) / std::max(double{height} * mask.geom[3], 1e-4);
        // Full weight inside the distance 1 - feather, falling to 0 at the edge. With feather
        // 0.25, inner is 0.75 and distance 0.875 gives t of about 0.5, weight 0.5. The 1.0001
        // keeps a zero feather from dividing by zero.
        const double inner = 1.0 - std::clamp(double{mask.geom[5]}, 0.0, 1.0);
        t = (std::sqrt(x * x + y * y) - inner) / (1.0001 - inner);
    } else {
        // Other kinds return 0 before the invert is applied.
        return 0.0f;
    }
    if (!(t >= 0)) t = 0;  // also a NaN from hostile geometry
    t = std::min(t, 1.0);
    // Smoothstep turned over: weight 1 at t 0, 0.5 at t 0.5, 0 at t 1 and beyond.
    double weight = 1.0 - t * t * (3.0 - 2.0 * t);
    if (mask.invert) weight = 1.0 - weight;
    return static_cast<float>(weight);
}

MaskBitmapSize MaskBitmapSizeFor(float width, float height) {
    if (width >= height)
        return {512, static_cast<int>(std::max(1L, std::lround(512.0 * height / width)))};
    return {static_cast<int>(std::max(1L, std::lround(512.0 * width / height))), 512};
}

std::wstring MaskBitmapKey(const LocalMask& mask, MaskBitmapSize size) {
    LocalMask shape = mask;
    // Zeroing the amounts keeps the key, and so the bitmap, unchanged while only the amounts move.
    shape.amount.fill(0.0f);
    return MaskToString(shape) + L'|' + std::to_wstring(size.width) + L'x' + std::to_wstring(size.height);
}

std::vector<uint8_t> MaskWeightPixels(const LocalMask& mask, float width, float height, MaskBitmapSize size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height * 4);
    for (int r = 0; r < size.height; ++r) {
        // Samples are taken at pixel centres, as fractions of the bitmap.
        const float v = (r + 0.5f) / size.height;
        uint8_t* row = &pixels[static_cast<size_t>(r) * size.width * 4];
        for (int c = 0; c < size.width; ++c) {
            const float w = LocalMask::WeightAt(mask, width, height, (c + 0.5f) / size.width, v);
            // Equal colour and alpha bytes are valid premultiplied data for the weight.
            const auto byte = static_cast<uint8_t>(std::lround(255.0 * std::clamp(double{w}, 0.0, 1.0)));
            std::fill(row + c * 4, row + c * 4 + 4, byte);
        }
    }
    return pixels;
}

bool MaskHasAmounts(const LocalMask& mask) {
    return std::any_of(mask.amount.begin(), mask.amount.end(),
                       [](float a) { return std::fabs(a) > kLocalAmountThreshold; });
}

LocalAdjustmentValues LocalAdjustmentsOf(const LocalMask& mask) {
    const float exposure = mask.amount[0], contrast = mask.amount[1], highlights = mask.amount[2];
    const float shadows = mask.amount[3], temperature = mask.amount[4], tint = mask.amount[5];
    const float saturation = mask.amount[6], sharpen = mask.amount[7];
    auto moved = [](float a) { return std::fabs(a) > kLocalAmountThreshold; };
    LocalAdjustmentValues out;
    out.highlightsShadows = moved(highlights) || moved(shadows);
    // Sharpen counts only when positive; every other amount counts in both directions.
    out.sharpen = sharpen > kLocalAmountThreshold;
    out.border = out.highlightsShadows || out.sharpen;
    out.exposure = moved(exposure);
    // An exposure of 0.5 gives 0.4545 and 1 gives 0.909; the clamp acts only beyond 2.2.
    out.exposureValue = std::clamp(2.0f * exposure / 2.2f, -2.0f, 2.0f);
    out.highlights = std::clamp(highlights, -1.0f, 1.0f);
    out.shadows = std::clamp(shadows, -1.0f, 1.0f);
    out.contrast = moved(contrast);
    out.contrastValue = std::clamp(contrast, -1.0f, 1.0f);
    out.temperatureTint = moved(temperature) || moved(tint);
    out.temperature = std::clamp(0.6f * temperature, -1.0f, 1.0f);
    // Tint enters the effect with its sign reversed.
    out.tint = std::clamp(-0.6f * tint, -1.0f, 1.0f);
    out.saturation = moved(saturation);
    // Saturation -1 gives scale 0 and 1 gives 2; anything below -1 stops at 0.
    out.saturationScale = std::max(0.0f, 1.0f + saturation);
    // A sharpen of 1 gives 6; the 10 cap is reached only above 1.67.
    out.sharpness = std::clamp(6.0f * sharpen, 0.0f, 10.0f);
    return out;
}

const wchar_t* LocalMaskStageName(const LocalMask& mask) {
    // Every kind other than 1 is named Radial.
    return mask.kind == 1 ? L"Local(Linear)" : L"Local(Radial)";
}
