/*
 * Stateless size arithmetic for the decoder: fitting a frame into a box, deciding transposition,
 * lowering a full decode's box to a memory budget, judging embedded thumbnails and previews,
 * sizing a 1/n reduced decode and counting the bytes of the final 32-bit array. The functions
 * share no state and call one another only through RoundSide, so callers may use them in any
 * order.
 */
#include "photo/decode_steps.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps to 1..UINT32_MAX so a tiny scale never yields a zero side (0.4 becomes 1) and a huge
// value never overflows the cast.
uint32_t RoundSide(double value) {
    double rounded = std::floor(value + 0.5);  // sides are positive: half away from zero
    if (rounded < 1) return 1;
    if (rounded > 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(rounded);
}

}  // namespace

Size32 FitWithin(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight) {
    if (boxWidth == 0 || boxHeight == 0 || (width <= boxWidth && height <= boxHeight)) return {width, height};
    // The smaller ratio wins so both sides fit: 6000×4000 into 1920×1080 gives min(0.32, 0.27) =
    // 0.27, hence 1620×1080.
    double s = std::min(double(boxWidth) / double(width), double(boxHeight) / double(height));
    return {RoundSide(width * s), RoundSide(height * s)};
}

bool IsTransposed(int orientation, int displayQuarterTurns) {
    bool byOrientation = orientation >= 5 && orientation <= 8;
    bool byRotation = displayQuarterTurns == 1 || displayQuarterTurns == 3;
    // The two sources cancel: orientation 6 plus one display quarter turn is not transposed,
    // orientation 1 plus one turn is.
    return byOrientation != byRotation;
}

Size32 CapBoxForMemory(uint32_t frameWidth, uint32_t frameHeight, uint32_t boxWidth, uint32_t boxHeight,
                       uint64_t availableBytes) {
    // Half the available bytes at 12 bytes per pixel: 2,400,000,000 bytes gives a budget of
    // 100,000,000 pixels.
    double budget = double(availableBytes) * 0.5 / 12.0;
    double pixels = double(uint64_t(frameWidth) * frameHeight);
    if (!(pixels > budget && budget > 1000000.0)) return {boxWidth, boxHeight};
    // For a 20000×10000 frame against that budget, s = sqrt(0.5) ≈ 0.7071, so the lambda caps the
    // sides at 14143 and 7072, never above the box.
    double s = std::sqrt(budget / pixels);
    auto capped = [s](uint32_t side, uint32_t box) {
        // The +1 keeps the cap from falling below the exact scaled side after truncation.
        uint64_t limit = uint64_t(double(side) * s) + 1;
        return limit < box ? uint32_t(limit) : box;
    };
    return {capped(frameWidth, boxWidth), capped(frameHeight, boxHeight)};
}

bool ThumbnailAcceptable(Size32 thumbnail, Size32 frame, Size32 target) {
    // Zero sides are rejected before they are used as divisors.
    if (thumbnail.height == 0 || frame.height == 0 || frame.width == 0) return false;
    double ratio = double(thumbnail.width) / double(thumbnail.height);
    double frameRatio = double(frame.width) / double(frame.height);
    // A 160×120 thumbnail of a 6000×4000 frame differs by about 11 % in ratio and is refused.
    if (!(ratio > 0) || std::fabs(ratio - frameRatio) / frameRatio >= 0.02) return false;
    return double(thumbnail.width) >= 0.9 * double(target.width) ||
           double(thumbnail.height) >= 0.9 * double(target.height);
}

// The product is taken in 64 bits so 65535×65535 cannot wrap.
bool FrameIsLarge(uint32_t width, uint32_t height) { return uint64_t(width) * height > 4000000u; }

uint32_t PreviewThreshold(uint32_t frameWidth, uint32_t targetWidth, bool fullRequest) {
    // A full request on an 8000-wide frame needs a 4000-wide preview; a quick preview for a
    // 1920-wide target needs 1728.
    return fullRequest ? frameWidth / 2 : static_cast<uint32_t>(0.9 * double(targetWidth));
}

PreviewUse ChoosePreview(uint32_t previewWidth, uint32_t threshold, bool provisionalAllowed) {
    // A zero width means no preview, so it is never the source even when the threshold is 0.
    if (previewWidth != 0 && previewWidth >= threshold) return PreviewUse::Source;
    if (provisionalAllowed && previewWidth >= 1024) return PreviewUse::Provisional;
    return PreviewUse::None;
}

Size32 ReducedSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t n) {
    // n of 0 means no reduction; the 64-bit sum keeps ceil from wrapping, and 6001/4 gives 1501.
    if (n == 0) return {frameWidth, frameHeight};
    return {uint32_t((uint64_t(frameWidth) + n - 1) / n), uint32_t((uint64_t(frameHeight) + n - 1) / n)};
}

std::optional<uint32_t> PixelBufferBytes(uint32_t width, uint32_t height) {
    // 30000×30000 needs 3,600,000,000 bytes and fits; 32768×32768 needs 4 GiB and yields nothing.
    uint64_t bytes = uint64_t(width) * height * 4;
    if (bytes > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(bytes);
}
