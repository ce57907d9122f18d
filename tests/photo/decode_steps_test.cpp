/*
 * Checks the size arithmetic of the decoding pipeline against tables of inputs and expected
 * outputs. It covers fitting a frame in a display box, when orientation and rotation swap the
 * sides, capping the box by available memory, accepting an embedded thumbnail, choosing a preview,
 * reduced-decode sizes and the 32-bit size of a BGRA pixel buffer. Each function is called on its
 * own with plain integers, so the tests share no state and can run in any order.
 */
#include "photo/decode_steps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DecodeSteps, FitWithinScalesDownOnlyAndRoundsHalfAway) {
    struct Case {
        uint32_t w, h, boxW, boxH;
        Size32 expected;
    };
    // The expected sizes follow the smaller of the two box-to-side ratios, never above 1. For
    // example, 6000 x 4000 into 1920 x 1080 takes 1080/4000 = 0.27 and gives 1620 x 1080, while
    // into 1080 x 1920 it takes 1080/6000 = 0.18 and gives 1080 x 720. The last row scales two
    // 4294967295 sides down to 1 x 1.
    const Case cases[] = {
        {6000, 4000, 1920, 1080, {1620, 1080}},
        {6000, 4000, 1080, 1920, {1080, 720}},
        {300, 200, 1920, 1080, {300, 200}},    // never enlarged
        {1920, 1080, 1920, 1080, {1920, 1080}},
        {6000, 4000, 0, 1080, {6000, 4000}},   // a box side of 0 fits nothing
        {6000, 4000, 1920, 0, {6000, 4000}},
        {3, 2, 2, 2, {2, 1}},                  // 1.333.. -> 1, 2 -> 2
        {5, 2, 2, 100, {2, 1}},                // 0.8 rounds to 1
        {10000, 1, 100, 100, {100, 1}},        // 0.01 kept at least 1
        {4294967295u, 4294967295u, 1, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitWithin(c.w, c.h, c.boxW, c.boxH), c.expected) << c.w << "x" << c.h << " in " << c.boxW << "x"
                                                                   << c.boxH;
    }
    // 2 x 3 into 1 x 1 at 1/3: 0.667 -> 1 and 1 -> 1; 5 x 1 into 2 x 2 at 0.4: 2 and 0.4 -> 1.
    EXPECT_EQ(FitWithin(5, 1, 2, 2), (Size32{2, 1}));
    EXPECT_EQ(FitWithin(7, 2, 5, 5), (Size32{5, 1}));  // 1.43 -> 1
    EXPECT_EQ(FitWithin(4, 3, 2, 2), (Size32{2, 2}));  // 1.5 -> 2 (half away from zero)
}

TEST(DecodeSteps, TransposedWhenExactlyOneOfOrientationAndRotationTurns) {
    // Orientations 0 to 9 include values outside 1 to 8, and those must count as not turning.
    // Rotation counts quarter turns, so only odd values swap width and height.
    for (int orientation = 0; orientation <= 9; ++orientation) {
        for (int rotation = 0; rotation <= 3; ++rotation) {
            bool byOrientation = orientation >= 5 && orientation <= 8;
            bool byRotation = rotation % 2 == 1;
            EXPECT_EQ(IsTransposed(orientation, rotation), byOrientation != byRotation) << orientation << "/" << rotation;
        }
    }
}

TEST(DecodeSteps, MemoryCapLowersTheBoxOfHugeFrames) {
    const uint64_t gib = 1ull << 30;
    // 1 GiB available: budget 44,739,242 px; a 10000 x 8000 frame is over it.
    Size32 capped = CapBoxForMemory(10000, 8000, 10000, 10000, gib);
    // The budget is available x 0.5 / 12 pixels, here 1073741824 x 0.5 / 12, about 44,739,242.
    // Then s = sqrt(budget / 80,000,000), about 0.7478, scales 10000 x 8000 to 7478.2 x 5982.6.
    // The expected box is each truncated side plus one: 7479 x 5983.
    double s = std::sqrt((double(gib) * 0.5 / 12) / 80000000.0);
    EXPECT_EQ(capped, (Size32{uint32_t(10000 * s) + 1, uint32_t(8000 * s) + 1}));
    // Adding one to each side lets the capped area pass the budget slightly: 7479 x 5983 =
    // 44,746,857, within the 20,000 slack.
    EXPECT_LE(uint64_t(capped.width) * capped.height, 44739242u + 20000u);
    // Only lowered, never raised; a frame within the budget keeps its box.
    EXPECT_EQ(CapBoxForMemory(10000, 8000, 500, 400, gib), (Size32{500, 400}));
    // 4000 x 3000 = 12,000,000 pixels is under the budget, so the box is kept even though it is
    // larger than the frame.
    EXPECT_EQ(CapBoxForMemory(4000, 3000, 4000, 4000, gib), (Size32{4000, 4000}));
    // A budget of 1,000,000 pixels or less (24 MB) applies no cap.
    EXPECT_EQ(CapBoxForMemory(10000, 8000, 10000, 10000, 24000000), (Size32{10000, 10000}));
    // An available figure of 0 gives a zero budget, and like a small budget it leaves the box
    // unchanged.
    EXPECT_EQ(CapBoxForMemory(65535, 65535, 65535, 65535, 0), (Size32{65535, 65535}));
}

TEST(DecodeSteps, ThumbnailMustMatchTheAspectAndNearlyTheTarget) {
    struct Case {
        Size32 thumb, frame, target;
        bool accepted;
    };
    // A thumbnail is accepted when its aspect ratio is close to the frame's and each side reaches
    // at least 0.9 of the target's. A zero side is never accepted.
    const Case cases[] = {
        {{160, 120}, {4000, 3000}, {160, 120}, true},
        {{160, 120}, {4000, 3000}, {176, 132}, true},    // 160 >= 0.9 * 176 = 158.4
        {{160, 120}, {4000, 3000}, {180, 135}, false},   // 162 and 121.5 not reached
        {{180, 120}, {4000, 3000}, {160, 120}, false},   // 3:2 for a 4:3 frame
        {{160, 107}, {6000, 4000}, {160, 107}, true},    // 1.4953 vs 1.5: 0.3 %
        {{160, 0}, {4000, 3000}, {160, 120}, false},
        {{0, 120}, {4000, 3000}, {160, 120}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbnailAcceptable(c.thumb, c.frame, c.target), c.accepted)
            << c.thumb.width << "x" << c.thumb.height << " for " << c.target.width;
    }
}

TEST(DecodeSteps, PreviewThresholdsAndUse) {
    // The large-frame test is on the pixel count: 2000 x 2000 = 4,000,000 is not large, and one
    // more column is.
    EXPECT_FALSE(FrameIsLarge(2000, 2000));
    EXPECT_TRUE(FrameIsLarge(2001, 2000));
    EXPECT_TRUE(FrameIsLarge(65535, 65535));  // 64-bit product
    // 1458 is 0.9 x 1620, where 1620 is the fitted width of a 6000 x 4000 frame in a 1920 x 1080
    // box.
    EXPECT_EQ(PreviewThreshold(6000, 1620, false), 1458u);
    EXPECT_EQ(PreviewThreshold(6001, 1620, true), 3000u);
    struct Case {
        uint32_t width, threshold;
        bool provisionalAllowed;
        PreviewUse use;
    };
    // A preview at least as wide as the threshold is used as the source. From 1024 up to the
    // threshold it is only provisional, and only when provisional use is allowed. Below 1024 no
    // preview is used, and neither is a zero width, even against a zero threshold.
    const Case cases[] = {
        {1616, 1458, true, PreviewUse::Source},   {1458, 1458, true, PreviewUse::Source},
        {1280, 1458, true, PreviewUse::Provisional}, {1024, 1458, true, PreviewUse::Provisional},
        {1023, 1458, true, PreviewUse::None},     {1280, 1458, false, PreviewUse::None},
        {1000, 1458, true, PreviewUse::None},     {0, 0, true, PreviewUse::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoosePreview(c.width, c.threshold, c.provisionalAllowed), c.use) << c.width;
}

TEST(DecodeSteps, ReducedSizesRoundUp) {
    // Each side is divided by the denominator and rounded up: 6001 / 4 = 1500.25 gives 1501, and
    // 4294967295 / 2 gives 2147483648, which still fits in 32 bits.
    EXPECT_EQ(ReducedSize(6000, 4000, 8), (Size32{750, 500}));
    EXPECT_EQ(ReducedSize(6001, 4001, 4), (Size32{1501, 1001}));
    EXPECT_EQ(ReducedSize(4294967295u, 1, 2), (Size32{2147483648u, 1}));
}

TEST(DecodeSteps, PixelBufferMustFit32BitSizes) {
    // Four bytes per pixel. 32768 x 32767 x 4 = 4,294,836,224 is the largest case shown that stays
    // below 2^32.
    EXPECT_EQ(PixelBufferBytes(1620, 1080), std::optional<uint32_t>(1620u * 1080u * 4u));
    EXPECT_EQ(PixelBufferBytes(32768, 32767), std::optional<uint32_t>(4294836224u));
    EXPECT_EQ(PixelBufferBytes(32768, 32768), std::nullopt);  // exactly 4 GiB wraps to 0 in 32 bits
    EXPECT_EQ(PixelBufferBytes(65535, 65535), std::nullopt);
    EXPECT_EQ(PixelBufferBytes(4294967295u, 4294967295u), std::nullopt);
}

