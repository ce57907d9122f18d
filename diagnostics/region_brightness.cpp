/*
 * Averages the per-pixel mean of the first three bytes of each 4-byte pixel over a rectangle given
 * as fractions of the image size. MeasureRegionBrightness decodes a file first. RegionEdge turns
 * each fraction into a pixel edge clamped to the image, so the loops stay inside the buffer.
 */
#include "diagnostics/region_brightness.h"

#include <cstdint>

#include "photo/decode_image.h"

namespace {

// floor(size * fraction) held to 0..size; NaN counts as 0.
uint32_t RegionEdge(uint32_t size, double fraction) {
    double edge = static_cast<double>(size) * fraction;
    // The negated test catches negative values and NaN together, because every comparison with NaN
    // is false.
    if (!(edge > 0)) return 0;
    if (edge >= size) return size;
    return static_cast<uint32_t>(edge);
}

}  // namespace

double RegionBrightness(const Image& image, double x0, double y0, double x1, double y1) {
    if (!image.ok) return -1;
    // The product is taken in 64 bits so that width * height * 4 cannot overflow before the
    // buffer's size is checked.
    uint64_t needed = uint64_t{image.width} * image.height * 4;
    if (image.pixels.size() < needed) return -1;
    uint32_t left = RegionEdge(image.width, x0), right = RegionEdge(image.width, x1);
    uint32_t top = RegionEdge(image.height, y0), bottom = RegionEdge(image.height, y1);
    // A zero-width, zero-height or inverted rectangle has no pixels to average, and it returns -1
    // rather than dividing by zero.
    if (left >= right || top >= bottom) return -1;
    double sum = 0;
    for (uint32_t y = top; y < bottom; ++y) {
        const uint8_t* row = image.pixels.data() + size_t{y} * image.width * 4;
        for (uint32_t x = left; x < right; ++x) {
            const uint8_t* p = row + size_t{x} * 4;
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    }
    // Example: a width of 200 with x0 = 0.25 and x1 = 0.75 gives columns 50..149, so each row adds
    // 100 pixels to the divisor.
    return sum / (static_cast<double>(right - left) * (bottom - top));
}

double MeasureRegionBrightness(IWICImagingFactory* factory, const std::wstring& path, double x0,
                               double y0, double x1, double y1) {
    Image image = DecodeImage(factory, path, 100000, 100000, true, DecodeMode::Exact);
    return RegionBrightness(image, x0, y0, x1, y1);
}
