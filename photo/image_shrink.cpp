/*
 * Box-filter downscaling. Spans maps each target column and row to a half-open run of source
 * pixels. Each target row sums its source rows into 64-bit per-column, per-channel accumulators.
 * Each sum is then divided by the pixel count of its box, with rounding. Channels are averaged
 * independently, which suits the premultiplied pixels the image holds.
 */
#include "photo/image_shrink.h"

#include <algorithm>
#include <vector>

#include "photo/decode_steps.h"

namespace {

// Where each target column or row starts in the source, plus the source's end.
// The target is never larger, so every span holds at least one source pixel.
std::vector<uint32_t> Spans(uint32_t sourceSize, uint32_t targetSize) {
    std::vector<uint32_t> edges(targetSize + 1);
    // The product is taken in 64 bits so i * sourceSize cannot overflow; e.g. source 10, target 4
    // gives edges 0, 2, 5, 7, 10, spans of 2, 3, 2, 3 pixels.
    for (uint32_t i = 0; i <= targetSize; ++i) edges[i] = uint32_t(uint64_t(i) * sourceSize / targetSize);
    return edges;
}

}  // namespace

Image ShrinkImage(const Image& source, uint32_t boxWidth, uint32_t boxHeight) {
    // A buffer too short for its stated size is returned unchanged rather than read past its end.
    if (!source.ok || source.width == 0 || source.height == 0 ||
        source.pixels.size() < size_t(source.width) * source.height * 4)
        return source;
    const Size32 target = FitWithin(source.width, source.height, boxWidth, boxHeight);
    // The source is kept as it is unless the fitted size is smaller in at least one dimension.
    if (target.width >= source.width && target.height >= source.height) return source;

    // Everything known about the photo comes along; the pixels are replaced.
    Image out = source;
    out.width = target.width;
    out.height = target.height;
    // Every byte is written by the loop below, so the buffer is left uninitialised.
    out.pixels = PixelBuffer(size_t(target.width) * target.height * 4);
    out.needsSharp = false;

    const std::vector<uint32_t> columns = Spans(source.width, target.width);
    const std::vector<uint32_t> rows = Spans(source.height, target.height);
    // One group of four sums per target column, cleared at the start of each target row.
    std::vector<uint64_t> sums(size_t(target.width) * 4);
    for (uint32_t ty = 0; ty < target.height; ++ty) {
        std::fill(sums.begin(), sums.end(), 0);
        for (uint32_t sy = rows[ty]; sy < rows[ty + 1]; ++sy) {
            const uint8_t* line = source.pixels.data() + size_t(sy) * source.width * 4;
            for (uint32_t tx = 0; tx < target.width; ++tx) {
                uint64_t* sum = &sums[size_t(tx) * 4];
                for (uint32_t sx = columns[tx]; sx < columns[tx + 1]; ++sx) {
                    const uint8_t* pixel = line + size_t(sx) * 4;
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                    sum[3] += pixel[3];
                }
            }
        }
        uint8_t* outLine = out.pixels.data() + size_t(ty) * target.width * 4;
        const uint64_t spanY = rows[ty + 1] - rows[ty];
        for (uint32_t tx = 0; tx < target.width; ++tx) {
            const uint64_t count = spanY * (columns[tx + 1] - columns[tx]);
            // Adding count / 2 rounds to the nearest value; e.g. a channel sum of 5 over 2 pixels
            // gives (5 + 1) / 2 = 3. count is at least 1 because every span holds a source pixel.
            for (int c = 0; c < 4; ++c) outLine[size_t(tx) * 4 + c] = uint8_t((sums[size_t(tx) * 4 + c] + count / 2) / count);
        }
    }
    return out;
}
