// The arithmetic of the decoding pipeline, apart from any imaging call: fitting
// a size into a box, whether a frame is shown transposed, the memory cap of a
// full-resolution decode, which embedded thumbnail or preview is good enough,
// the choice of a reduced (1/N) decode and the size of the final pixel array.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Size32 {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const Size32&) const = default;
};

// Unchanged when a box side is 0 or the size already fits; otherwise scaled by
// min(box/size) with each side rounded half away from zero, at least 1.
Size32 FitWithin(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight);

// Exactly one of: orientation 5..8, an odd number of display quarter turns.
bool IsTransposed(int orientation, int displayQuarterTurns);

// The box (frame coordinates) of a full-resolution decode lowered so that the
// decoded pixels fit the memory budget: availableBytes / 2 / 12 pixels. No cap
// when the frame fits or the budget is 1,000,000 pixels or less.
Size32 CapBoxForMemory(uint32_t frameWidth, uint32_t frameHeight, uint32_t boxWidth, uint32_t boxHeight,
                       uint64_t availableBytes);

// A thumbnail is a usable source when its aspect ratio is within 2 % of the
// frame's and it is at least 0.9 of the target on one side.
bool ThumbnailAcceptable(Size32 thumbnail, Size32 frame, Size32 target);

enum class PreviewUse { None, Source, Provisional };
// Frames over 4,000,000 pixels look at embedded previews.
bool FrameIsLarge(uint32_t width, uint32_t height);
// Half the frame width for a full-resolution request, else 0.9 of the target width.
uint32_t PreviewThreshold(uint32_t frameWidth, uint32_t targetWidth, bool fullRequest);
// How an embedded preview of that width serves: wide enough to be the source,
// or (quick previews only) at least 1024 wide as a provisional image.
PreviewUse ChoosePreview(uint32_t previewWidth, uint32_t threshold, bool provisionalAllowed);

// ceil(frame / n) on both sides: the candidate size of a 1/n decode.
Size32 ReducedSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t n);

// Bytes of a 32-bit pixel array of that size when it can be handed to the
// imaging calls (their buffer sizes and strides are 32-bit); nothing otherwise.
std::optional<uint32_t> PixelBufferBytes(uint32_t width, uint32_t height);

