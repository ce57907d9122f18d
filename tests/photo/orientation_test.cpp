/*
 * Checks the EXIF orientation and display-rotation tables against a tiny 3 x 2 image of letters,
 * so each transform's result reads as a string. Letters turns each letter into four equal bytes.
 * TransformPixels applies a step's options and reports the new width and height. AsLetters reads
 * the first byte of each pixel back, with a slash between rows. Orientations 5 to 8, and quarter
 * turns other than two, must swap width and height.
 */
#include "photo/orientation.h"

#include <gtest/gtest.h>

namespace {

// A 3 x 2 image whose pixels are the letters a..f (one byte per channel, all four alike).
std::vector<uint8_t> Letters(const std::string& rows) {
    std::vector<uint8_t> out;
    for (char c : rows)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(c));
    return out;
}

// Takes the first byte of each four-byte pixel and puts '/' before every new row of width pixels;
// six pixels at width 2 give "da/eb/fc". The i + 3 bound drops a trailing partial pixel.
std::string AsLetters(const std::vector<uint8_t>& pixels, uint32_t width) {
    std::string out;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        if (i && (i / 4) % width == 0) out.push_back('/');
        out.push_back(char(pixels[i]));
    }
    return out;
}

}  // namespace

// Stored "abc/def" shown upright for each EXIF orientation.
TEST(Orientation, EachOrientationTurnsTheStoredPixelsUpright) {
    struct Case {
        int orientation;
        const char* shown;
        bool swaps;
    };
    const Case cases[] = {
        {1, "abc/def", false}, {2, "cba/fed", false},   {3, "fed/cba", false},   {4, "def/abc", false},
        {5, "ad/be/cf", true}, {6, "da/eb/fc", true},   {7, "fc/eb/da", true},   {8, "cf/be/ad", true},
    };
    for (const Case& c : cases) {
        OrientationStep step = OrientationTransform(c.orientation);
        EXPECT_EQ(step.swapsAxes, c.swaps) << c.orientation;
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> out = TransformPixels(Letters("abcdef"), 3, 2, step.options, w, h);
        EXPECT_EQ(AsLetters(out, w), c.shown) << c.orientation;
        EXPECT_EQ(w, c.swaps ? 2u : 3u);
        EXPECT_EQ(h, c.swaps ? 3u : 2u);
    }
}

TEST(Orientation, DisplayRotationTurnsClockwise) {
    struct Case {
        int turns;
        const char* shown;
    };
    const Case cases[] = {{1, "da/eb/fc"}, {2, "fed/cba"}, {3, "cf/be/ad"}};
    for (const Case& c : cases) {
        OrientationStep step = DisplayRotationTransform(c.turns);
        EXPECT_EQ(step.swapsAxes, c.turns != 2);
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> out = TransformPixels(Letters("abcdef"), 3, 2, step.options, w, h);
        EXPECT_EQ(AsLetters(out, w), c.shown) << c.turns;
    }
    // Zero turns, and orientation 9, which lies outside the table above, both give no transform at
    // all.
    EXPECT_EQ(DisplayRotationTransform(0).options, WICBitmapTransformRotate0);
    EXPECT_EQ(OrientationTransform(9).options, WICBitmapTransformRotate0);
}

TEST(Orientation, ShortPixelBufferGivesNothing) {
    uint32_t w = 0, h = 0;
    // Five letters make 20 bytes, but 3 x 2 needs 24, so the call must return an empty buffer
    // rather than read past the end; an empty 0 x 0 input also gives nothing.
    EXPECT_TRUE(TransformPixels(Letters("abcde"), 3, 2, WICBitmapTransformRotate90, w, h).empty());
    EXPECT_TRUE(TransformPixels({}, 0, 0, WICBitmapTransformRotate90, w, h).empty());
}
