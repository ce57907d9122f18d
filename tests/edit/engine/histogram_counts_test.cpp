/*
 * Checks the histogram counts, the recipe behind the before-curve histogram, and the preview pixel
 * reduction. CountHistogram fills a HistogramSet of four channels of bins from BGRA pixels.
 * BeforeCurveRecipe and BeforeCurveMatchesFinal decide whether a second render is needed.
 * ReducePreviewPixels shrinks a buffer by a whole-number factor.
 */
#include "edit/engine/histogram_counts.h"

#include "edit/engine/slider_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(HistogramCounts, OnePixelOfEachColourLandsInItsBins) {
    struct Case {
        uint8_t r, g, b;
        int luma;
    } cases[] = {
        {255, 0, 0, 54}, {0, 255, 0, 182}, {0, 0, 255, 18}, {255, 255, 255, 255}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Pixels are stored in B, G, R, A order.
        const uint8_t pixel[4] = {c.b, c.g, c.r, 255};
        HistogramSet set;
        CountHistogram(pixel, 1, 1, set);
        ASSERT_TRUE(set.valid);
        EXPECT_EQ(set.pixelCount, 1.0);
        EXPECT_EQ(set.bins[kHistogramRed][c.r], 1.0f) << int(c.r);
        EXPECT_EQ(set.bins[kHistogramGreen][c.g], 1.0f);
        EXPECT_EQ(set.bins[kHistogramBlue][c.b], 1.0f);
        // The luma bin is weighted, not a plain average: pure red lands in 54, green in 182 and
        // blue in 18. White and black reach the ends, 255 and 0.
        EXPECT_EQ(set.bins[kHistogramLuma][c.luma], 1.0f) << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
        for (int channel = 0; channel < 4; ++channel) {
            float sum = 0;
            for (float count : set.bins[channel]) sum += count;
            EXPECT_EQ(sum, 1.0f) << channel;
        }
    }
}

TEST(HistogramCounts, CountsEveryPixelAndStartsFromZero) {
    // 64 x 48 = 3072 opaque black pixels, so every channel puts all 3072 counts in bin 0.
    std::vector<uint8_t> black(64 * 48 * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    HistogramSet set;
    set.bins[kHistogramLuma][200] = 7;  // left from an earlier count
    CountHistogram(black.data(), 64, 48, set);
    EXPECT_EQ(set.pixelCount, 3072.0);
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(set.bins[channel][0], 3072.0f);
    // The stale count is gone, so each call clears the bins before counting.
    EXPECT_EQ(set.bins[kHistogramLuma][200], 0.0f);

    // A null buffer leaves the set invalid with its bins cleared as well.
    CountHistogram(nullptr, 64, 48, set);
    EXPECT_FALSE(set.valid);
    EXPECT_EQ(set.bins[kHistogramRed][0], 0.0f);
}

TEST(HistogramCounts, EmptyResultHoldsNothing) {
    const HistogramResult empty;
    EXPECT_FALSE(empty.final.valid);
    EXPECT_FALSE(empty.beforeCurve.valid);
    EXPECT_TRUE(empty.beforeCurvePixels.empty());
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.source, nullptr);
    EXPECT_TRUE(empty.recipe.IsIdentity());
}

TEST(HistogramBeforeCurve, DropsTheLateSectionsAndTheLut) {
    Recipe recipe;
    recipe.sliders[SliderIndexOfKey(L"exp")] = 0.4f;
    recipe.lut = L"film.cube";
    recipe.lutamt = 0.5f;
    // The late sections (curve, sharp, vig, blur, style) are only switched off, and their slider
    // values stay. The LUT is removed and its amount reset to 1.
    const Recipe before = BeforeCurveRecipe(recipe);
    for (int section = 0; section < kSectionCount; ++section) {
        const std::wstring key = SectionKey(section);
        const bool late = key == L"curve" || key == L"sharp" || key == L"vig" || key == L"blur" || key == L"style";
        EXPECT_EQ(before.sectionOff[section], late) << key;
    }
    EXPECT_TRUE(before.lut.empty());
    EXPECT_EQ(before.lutamt, 1.0f);
    EXPECT_EQ(before.sliders, recipe.sliders);
}

TEST(HistogramBeforeCurve, SecondRenderOnlyWhenSomethingLateChanges) {
    auto with = [](auto change) {
        Recipe recipe;
        recipe.sliders[SliderIndexOfKey(L"exp")] = 0.4f;
        change(recipe);
        return recipe;
    };
    auto curve = [](Recipe& r) { r.curves[2].AddPoint(0.5f, 0.7f); };  // the green curve
    struct Case {
        const char* what;
        Recipe recipe;
        bool same;
    } cases[] = {
        {"exposure only", with([](Recipe&) {}), true},
        {"curve", with(curve), false},
        {"curve switched off", with([&](Recipe& r) {
             curve(r);
             r.sectionOff[kCurveSection] = true;
         }), true},
        {"vignette", with([](Recipe& r) { r.sliders[SliderIndexOfKey(L"vig")] = -0.3f; }), false},
        {"style", with([](Recipe& r) { r.sliders[SectionMainSlider(9)] = 0.2f; }), false},
        {"lens is before the curve", with([](Recipe& r) { r.sliders[SectionMainSlider(7)] = 0.2f; }), true},
        {"LUT at 0.5", with([](Recipe& r) { r.lut = L"a.cube"; r.lutamt = 0.5f; }), false},
        {"LUT at 0", with([](Recipe& r) { r.lut = L"a.cube"; r.lutamt = 0; }), true},
    };
    // A second render is needed only when a late stage changes the picture. A switched-off curve,
    // a lens slider (section 7, before the curve) and a LUT at amount 0 all keep the final set
    // equal to the before-curve one.
    for (const Case& c : cases) EXPECT_EQ(BeforeCurveMatchesFinal(c.recipe), c.same) << c.what;
}

// Builds a width x height BGRA buffer from a per-channel function. The index is widened to size_t
// before multiplying.
std::vector<uint8_t> MakePixels(uint32_t width, uint32_t height, uint8_t (*channel)(uint32_t x, uint32_t y, int c)) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) pixels[(size_t(y) * width + x) * 4 + c] = channel(x, y, c);
    return pixels;
}

TEST(PreviewReduction, SizesFollowTheLongSide) {
    struct Case {
        uint32_t width, height, outWidth, outHeight;
    } cases[] = {
        {480, 320, 480, 320},  // small enough: copied as it is
        {481, 100, 240, 50},   {960, 2, 480, 1},  {4320, 10, 480, 1},
        {6000, 40, 461, 3},  // a = 13
        {1, 2000, 1, 400},     {3, 2000, 1, 400},  // a narrow side still keeps one pixel
    };
    // The cases fit a factor a, the smallest whole number that brings the long side to 480 or
    // less. Each side is divided by a and rounded down, but kept at one pixel at least. For 6000 x
    // 40, a = 13: 6000 / 13 = 461.5 gives 461 and 40 / 13 gives 3. A uniform fill of 9 must
    // survive the averaging at both ends.
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4, 9);
        const PreviewPixels out = ReducePreviewPixels(pixels.data(), pixels.size(), c.width, c.height);
        EXPECT_EQ(out.width, c.outWidth) << c.width << 'x' << c.height;
        EXPECT_EQ(out.height, c.outHeight) << c.width << 'x' << c.height;
        ASSERT_EQ(out.bgra.size(), size_t(out.width) * out.height * 4);
        EXPECT_EQ(out.bgra.front(), 9);
        EXPECT_EQ(out.bgra.back(), 9);
    }
}

TEST(PreviewReduction, AveragesASparseGridAndTruncates) {
    // a = 2, every pixel of the 2 x 2 block: blue 2x and 2x + 1 average to 2x.5 -> 2x.
    const std::vector<uint8_t> two = MakePixels(960, 2, [](uint32_t x, uint32_t y, int c) -> uint8_t {
        if (c == 0) return static_cast<uint8_t>(x % 128);
        if (c == 1) return static_cast<uint8_t>(y * 100);
        return 255;
    });
    // Output pixel 10 covers columns 20 and 21 of both rows, so green mixes 0 and 100 to 50.
    PreviewPixels out = ReducePreviewPixels(two.data(), two.size(), 960, 2);
    EXPECT_EQ(out.bgra[10 * 4 + 0], 20);
    EXPECT_EQ(out.bgra[10 * 4 + 1], 50);
    EXPECT_EQ(out.bgra[10 * 4 + 3], 255);

    // a = 9, step 4: offsets 0, 4 and 8 only. Column 8 of each block is seen,
    // row 9 never is.
    const std::vector<uint8_t> nine = MakePixels(4320, 10, [](uint32_t x, uint32_t y, int c) -> uint8_t {
        if (c == 0) return x % 9 == 8 ? 90 : 0;
        if (c == 1) return y == 9 ? 90 : 0;
        return 255;
    });
    // Offsets 0, 4 and 8 in each direction sample 9 pixels per block. Three of them lie on column
    // 8 with blue 90, so blue is 270 / 9 = 30. Since 4320 / 9 = 480, the last pixel is a full
    // block too.
    out = ReducePreviewPixels(nine.data(), nine.size(), 4320, 10);
    ASSERT_EQ(out.width, 480u);
    EXPECT_EQ(out.bgra[0], 30);
    EXPECT_EQ(out.bgra[1], 0);
    EXPECT_EQ(out.bgra[479 * 4], 30);
}

TEST(PreviewReduction, RefusesMissingOrShortPixels) {
    const std::vector<uint8_t> pixels(100 * 100 * 4 - 1, 0);
    // A buffer one byte short of 100 x 100 x 4, a null buffer and a zero width each give an empty
    // result.
    EXPECT_TRUE(ReducePreviewPixels(pixels.data(), pixels.size(), 100, 100).bgra.empty());
    EXPECT_TRUE(ReducePreviewPixels(nullptr, 0, 100, 100).bgra.empty());
    EXPECT_TRUE(ReducePreviewPixels(pixels.data(), pixels.size(), 0, 100).bgra.empty());
}

}  // namespace
