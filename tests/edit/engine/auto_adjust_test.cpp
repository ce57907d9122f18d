/*
 * Tests the automatic adjustments. AutoAdjustSection measures an Image's pixels, writes sliders of
 * one recipe section and switches that section on. AutoLevelsCurve turns a 256-bin luma histogram
 * into a levels ramp on curves[0]. AutoSectionFrom picks the histogram or an image as the source
 * for a section. Images are built as BGRA buffers from a per-pixel function. Marked sets every
 * slider to 0.5 and every section off, so a slider still at 0.5 was not written and a section
 * still off was not switched on. The expected values in the cases are traced from the measured
 * percentiles and the clamps.
 */
#include "edit/engine/auto_adjust.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "edit/engine/histogram_counts.h"
#include "edit/engine/recipe.h"
#include "edit/engine/slider_catalogue.h"
#include "photo/image.h"

namespace {

// Channels in red, green, blue order. MakeImage writes them reversed into the BGRA buffer.
struct Rgb {
    uint8_t r, g, b;
};

// pixel(i) gives the colour of pixel index i (row after row).
Image MakeImage(uint32_t width, uint32_t height, const std::function<Rgb(size_t)>& pixel) {
    Image image;
    image.ok = true;
    image.width = width;
    image.height = height;
    // Four bytes per pixel. Alpha is always 255.
    image.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const Rgb c = pixel(i);
        image.pixels[i * 4 + 0] = c.b;
        image.pixels[i * 4 + 1] = c.g;
        image.pixels[i * 4 + 2] = c.r;
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

// The default 100 × 100 gives 10,000 pixels, the base the percentage cases below count against.
Image Uniform(Rgb colour, uint32_t width = 100, uint32_t height = 100) {
    return MakeImage(width, height, [colour](size_t) { return colour; });
}

// Reads one slider by its catalogue key through SliderIndexOfKey.
float Slider(const Recipe& recipe, const wchar_t* key) { return recipe.sliders[SliderIndexOfKey(key)]; }

// A recipe with every slider at 0.5 and every section off, so that untouched
// values and switched-on sections show.
Recipe Marked() {
    Recipe recipe;
    recipe.sliders.fill(0.5f);
    recipe.sectionOff.fill(true);
    return recipe;
}

// Section 0 is the light section. Grey 128 is 128/255 ≈ 0.502, so exposure is 0.6 · log2(0.45 /
// 0.502) ≈ −0.0946.
TEST(AutoAdjust, LightOnMidGrey) {
    Recipe recipe = Marked();
    AutoAdjustSection(Uniform({128, 128, 128}), 0, recipe);
    EXPECT_NEAR(Slider(recipe, L"exp"), 0.6 * std::log2(0.45 / (128.0 / 255)), 1e-6);
    EXPECT_NEAR(Slider(recipe, L"exp"), -0.0946, 1e-4);
    EXPECT_EQ(Slider(recipe, L"hi"), 0.0f);
    EXPECT_EQ(Slider(recipe, L"sh"), 0.0f);
    // A uniform image has no spread between its percentiles. The black point follows the grey-16
    // rule below, (128 − 6) / 60 ≈ 2.03, clamped to 0.4.
    EXPECT_FLOAT_EQ(Slider(recipe, L"blk"), 0.4f);
    EXPECT_FLOAT_EQ(Slider(recipe, L"con"), 0.35f);
    // Light and brightness are set to 0, while gamma, also read here, keeps its marked 0.5.
    EXPECT_EQ(Slider(recipe, L"light"), 0.0f);
    EXPECT_EQ(Slider(recipe, L"bri"), 0.0f);
    EXPECT_EQ(Slider(recipe, L"gamma"), 0.5f);
    EXPECT_EQ(Slider(recipe, L"vib"), 0.5f);  // another section's slider
    // Only the analysed section is switched on.
    EXPECT_FALSE(recipe.sectionOff[0]);
    EXPECT_TRUE(recipe.sectionOff[1]);
}

TEST(AutoAdjust, HighlightsPullBackOnlyWhenTheTopClips) {
    // 10,000 pixels at grey 128 with `bright` pixels of grey `level` first.
    struct Case {
        int bright;
        uint8_t level;
        float hi;
    } cases[] = {
        {100, 255, -0.24f},  // 1 % at 250 or above: -(4 * 0.01 + 0.2)
        {40, 252, 0.0f},     // 0.4 %: neither rule
        {200, 246, -0.2f},   // none at 250, but the 99th percentile is 246
        {200, 245, 0.0f},    // 99th percentile 245
        {5000, 255, -0.6f},  // clamped
    };
    // Each image puts its bright pixels first. With 10,000 pixels, 100 is 1 % and 40 is 0.4 %.
    // From 1 % at 250 or above, hi is −(4 · share + 0.2), so 5,000 at 255 gives −2.2, clamped to
    // −0.6. Otherwise a 99th percentile of 246 gives −0.2: 200 pixels are 2 % and lift it there,
    // while 245 does not.
    for (const Case& c : cases) {
        Recipe recipe;
        const Image image = MakeImage(100, 100, [&](size_t i) {
            return i < size_t(c.bright) ? Rgb{c.level, c.level, c.level} : Rgb{128, 128, 128};
        });
        AutoAdjustSection(image, 0, recipe);
        EXPECT_NEAR(Slider(recipe, L"hi"), c.hi, 1e-6) << c.bright << " at " << int(c.level);
    }
}

TEST(AutoAdjust, ShadowsBlacksAndContrastFollowThePercentiles) {
    // Half black, half white: p1 = p5 = 0, p95 = 255, half the pixels dark.
    Recipe recipe;
    // Alternating indices give exactly 5,000 black and 5,000 white pixels.
    AutoAdjustSection(MakeImage(100, 100, [](size_t i) { return i % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }), 0,
                      recipe);
    EXPECT_FLOAT_EQ(Slider(recipe, L"sh"), 0.5f);    // (20 - 0) / 40 + 0.1 = 0.6, clamped
    EXPECT_FLOAT_EQ(Slider(recipe, L"blk"), -0.3f);  // 3 * 0.5, clamped
    EXPECT_EQ(Slider(recipe, L"con"), 0.0f);         // spread 255
    EXPECT_EQ(Slider(recipe, L"exp"), 1.0f);         // median black: 0.6 * log2(0.45 / 0.03), clamped

    // Grey 16: p5 = 16 -> sh 0.2; p1 = 16 -> blk (16 - 6) / 60; nothing dark below 4.
    recipe = Recipe{};
    AutoAdjustSection(Uniform({16, 16, 16}), 0, recipe);
    EXPECT_FLOAT_EQ(Slider(recipe, L"sh"), 0.2f);
    // The expected value is worked in double and narrowed, as the slider is a float.
    EXPECT_FLOAT_EQ(Slider(recipe, L"blk"), static_cast<float>(10.0 / 60));
}

TEST(AutoAdjust, ColourSaturationMeasure) {
    struct Case {
        Rgb colour;
        float vib, sat;
    } cases[] = {
        {{10, 20, 5}, 0.06f, 0.0f},       // no channel above 20: S = 0.3
        {{128, 128, 128}, 0.35f, 0.08f},  // S = 0: 0.42, clamped
        {{255, 0, 0}, 0.05f, 0.0f},       // S = 1: clamped from below
    };
    // Each case starts from Marked. Color and cast are written to 0, while hue keeps 0.5.
    for (const Case& c : cases) {
        Recipe recipe = Marked();
        AutoAdjustSection(Uniform(c.colour), 1, recipe);
        // Each case comment gives the measured saturation S. S = 0 yields 0.42 for vibrance,
        // clamped to 0.35, and S = 1 is clamped from below to 0.05.
        EXPECT_FLOAT_EQ(Slider(recipe, L"vib"), c.vib) << int(c.colour.r);
        EXPECT_FLOAT_EQ(Slider(recipe, L"sat"), c.sat) << int(c.colour.r);
        EXPECT_EQ(Slider(recipe, L"color"), 0.0f);
        EXPECT_EQ(Slider(recipe, L"cast"), 0.0f);
        EXPECT_EQ(Slider(recipe, L"hue"), 0.5f);
        EXPECT_FALSE(recipe.sectionOff[1]);
    }
}

TEST(AutoAdjust, BlackAndWhite) {
    Recipe recipe = Marked();
    AutoAdjustSection(Uniform({128, 128, 128}), 2, recipe);
    // Section 2 switches black and white fully on and zeroes bwneu.
    EXPECT_EQ(Slider(recipe, L"bw"), 1.0f);
    EXPECT_EQ(Slider(recipe, L"bwneu"), 0.0f);
    EXPECT_FLOAT_EQ(Slider(recipe, L"bwtone"), 0.3f);  // 180 / 300, clamped
    EXPECT_FALSE(recipe.sectionOff[2]);
}

TEST(AutoAdjust, WhiteBalanceNeedsAHundredMidTones) {
    Recipe recipe = Marked();
    // 9 × 11 is 99 mid-tone samples, one short. Temp and tint keep 0.5, yet the section is still
    // switched on.
    AutoAdjustSection(Uniform({100, 128, 156}, 9, 11), 3, recipe);  // 99 samples
    EXPECT_EQ(Slider(recipe, L"temp"), 0.5f);
    EXPECT_EQ(Slider(recipe, L"tint"), 0.5f);
    EXPECT_FALSE(recipe.sectionOff[3]);

    // 100 samples are enough. The same recipe is reused, so its values are overwritten.
    AutoAdjustSection(Uniform({100, 128, 156}, 10, 10), 3, recipe);
    EXPECT_FLOAT_EQ(Slider(recipe, L"temp"), 0.6f);  // 2.5 * 56 / 128, clamped
    // The expectations fit temp = 2.5 · (B − R) / mean and tint = 2.5 · (G − (R + B) / 2) / mean.
    // Here the mean is 128 and G equals (100 + 156) / 2, so tint is 0. For 120, 140, 130 the mean
    // is 130, giving 10 and 15 in the numerators.
    EXPECT_EQ(Slider(recipe, L"tint"), 0.0f);

    AutoAdjustSection(Uniform({120, 140, 130}, 10, 10), 3, recipe);
    EXPECT_FLOAT_EQ(Slider(recipe, L"temp"), static_cast<float>(2.5 * 10 / 130));
    EXPECT_FLOAT_EQ(Slider(recipe, L"tint"), static_cast<float>(2.5 * 15 / 130));
}

TEST(AutoAdjust, OtherSectionsAreOnlySwitchedOn) {
    // Sections 5 and 9 set no sliders: every slider stays 0.5 and only their switch changes.
    for (int section : {5, 9}) {
        Recipe recipe = Marked();
        AutoAdjustSection(Uniform({128, 128, 128}), section, recipe);
        for (float value : recipe.sliders) EXPECT_EQ(value, 0.5f);
        EXPECT_FALSE(recipe.sectionOff[section]);
    }
    Recipe recipe = Marked();
    AutoAdjustSection(Uniform({128, 128, 128}), 12, recipe);  // outside the table
    // An index past the section table switches nothing on.
    for (bool off : recipe.sectionOff) EXPECT_TRUE(off);
}

TEST(AutoAdjust, NothingFromAFailedOrEmptyImage) {
    Image failed = Uniform({128, 128, 128});
    failed.ok = false;
    Image empty;
    empty.ok = true;
    Image zeroWidth = Uniform({128, 128, 128});
    zeroWidth.width = 0;
    Image shortPixels = Uniform({128, 128, 128});
    // Four bytes short, the buffer no longer covers width × height × 4. It is refused like the
    // failed image.
    shortPixels.pixels.resize(shortPixels.pixels.size() - 4);
    for (const Image* image : {&failed, &empty, &zeroWidth, &shortPixels}) {
        Recipe recipe = Marked();
        AutoAdjustSection(*image, 0, recipe);
        for (float value : recipe.sliders) EXPECT_EQ(value, 0.5f);
        EXPECT_TRUE(recipe.sectionOff[0]);
    }
}

TEST(AutoAdjust, LargeImagesAreSampled) {
    // 600,000 pixels: every second one is visited, and those are all mid grey;
    // a full pass would see half the photo white.
    const Image image = MakeImage(1000, 600, [](size_t i) { return i % 2 ? Rgb{255, 255, 255} : Rgb{128, 128, 128}; });
    Recipe recipe;
    AutoAdjustSection(image, 0, recipe);
    // With no white sampled, hi stays 0 and exposure equals the uniform-grey result.
    EXPECT_EQ(Slider(recipe, L"hi"), 0.0f);
    EXPECT_NEAR(Slider(recipe, L"exp"), -0.0946, 1e-4);
}

// Every level not listed is zero. A repeated level keeps its last count.
std::array<float, 256> Histogram(std::initializer_list<std::pair<int, float>> counts) {
    std::array<float, 256> hist{};
    for (const auto& [level, count] : counts) hist[level] = count;
    return hist;
}

void ExpectPoints(const ToneCurve& curve, std::vector<std::pair<float, float>> points) {
    // The count is asserted first, so a mismatch stops before indexing points the curve does not
    // have.
    ASSERT_EQ(curve.count, static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(curve.x[i], points[i].first, 1e-6) << i;
        EXPECT_NEAR(curve.y[i], points[i].second, 1e-6) << i;
    }
}

TEST(AutoLevels, RampBetweenTheHalfPercentPoints) {
    Recipe recipe = Marked();
    recipe.curves[1].x[1] = 0.3f;  // the red curve stays as it is
    // Half the weight at 51 (0.2) and half at 204 (0.8) puts the ramp from black at 0.2 to white
    // at 0.8. The inner points sit a quarter and three quarters along: 0.2 + 0.6 / 4 = 0.35 maps
    // to 0.25, and 0.65 maps to 0.75.
    AutoLevelsCurve(Histogram({{51, 500}, {204, 500}}), recipe);
    ExpectPoints(recipe.curves[0], {{0, 0}, {0.2f, 0}, {0.35f, 0.25f}, {0.65f, 0.75f}, {0.8f, 1}, {1, 1}});
    EXPECT_FALSE(recipe.sectionOff[kCurveSection]);
    // Only curves[0] is rewritten.
    EXPECT_EQ(recipe.curves[1].x[1], 0.3f);

    // Close to the ends: the ramp reaches black at 0; the middle is widened to 0.4..0.6.
    AutoLevelsCurve(Histogram({{2, 500}, {128, 500}}), recipe);
    // Here the ramp starts at 0, so there is no separate point at the low end. It spans 0..0.6,
    // which puts its quarter points at 0.15 and 0.45.
    ExpectPoints(recipe.curves[0], {{0, 0}, {0.15f, 0.25f}, {0.45f, 0.75f}, {0.6f, 1}, {1, 1}});
}

TEST(AutoLevels, IdentityWhenTheHistogramSpansEverythingOrIsEmpty) {
    // One histogram reaches both 0 and 255, and the other is empty. Both give the two-point
    // identity and still switch the curve section on.
    for (const auto& hist : {Histogram({{0, 10}, {128, 1000}, {255, 10}}), Histogram({})}) {
        Recipe recipe;
        // A bent starting curve and the section switched off show that both are reset.
        recipe.curves[0].count = 3;
        recipe.curves[0].x = {0, 0.5f, 1};
        recipe.curves[0].y = {0, 0.7f, 1};
        recipe.sectionOff[kCurveSection] = true;
        AutoLevelsCurve(hist, recipe);
        ExpectPoints(recipe.curves[0], {{0, 0}, {1, 1}});
        EXPECT_FALSE(recipe.sectionOff[kCurveSection]);
    }
}

TEST(AutoLevels, CurveSectionOfAnImageUsesItsLuma) {
    Recipe recipe;
    // A single level at 0.502 widens to the ramp 0.4..0.6, with quarter points at 0.45 and 0.55.
    AutoAdjustSection(Uniform({128, 128, 128}), kCurveSection, recipe);
    ExpectPoints(recipe.curves[0], {{0, 0}, {0.4f, 0}, {0.45f, 0.25f}, {0.55f, 0.75f}, {0.6f, 1}, {1, 1}});
}

TEST(AutoSource, ChoosesTheHistogramOrTheBestImage) {
    const Image grey = Uniform({128, 128, 128});
    const Image dark = Uniform({60, 60, 60});
    Image failed = grey;
    failed.ok = false;
    HistogramResult histogram;
    histogram.beforeCurve.valid = true;
    histogram.beforeCurve.bins[kHistogramLuma][51] = 500;
    histogram.beforeCurve.bins[kHistogramLuma][204] = 500;
    // Each value is where the curve leaves 0 for that source. The histogram's low point is 51/255
    // = 0.2, grey's is 0.4 as above, and the dark image's is its own level 60/255.
    const float fromHistogram = 0.2f, fromGrey = 0.4f, fromDark = 60 / 255.0f;

    struct Case {
        int section;
        bool shown, valid;
        const Image* screen;
        const Image* current;
        float lo;  // where the curve leaves 0; -1 for no change
    } cases[] = {
        {kCurveSection, true, true, &grey, &dark, fromHistogram},
        {kCurveSection, false, true, &grey, &dark, fromGrey},  // not on screen: the photo
        {kCurveSection, true, false, &grey, &dark, fromGrey},  // not counted yet
        {kCurveSection, false, true, &failed, &dark, fromDark},
        {kCurveSection, false, true, nullptr, &dark, fromDark},
        {kCurveSection, false, true, nullptr, nullptr, -1},
    };
    // The histogram is used only when the section is shown and counted. Otherwise the loaded
    // screen image is used, then the current photo. With neither, the recipe is left as it was.
    for (const Case& c : cases) {
        histogram.beforeCurve.valid = c.valid;
        Recipe recipe;
        recipe.sectionOff[kCurveSection] = true;
        AutoSectionFrom(c.section, histogram, c.shown, c.screen, c.current, recipe);
        if (c.lo < 0) {
            EXPECT_TRUE(recipe.curves[0].IsIdentity());
            EXPECT_TRUE(recipe.sectionOff[kCurveSection]);
            continue;
        }
        EXPECT_NEAR(recipe.curves[0].x[1], c.lo, 1e-6) << c.shown << c.valid;
        EXPECT_FALSE(recipe.sectionOff[kCurveSection]);
    }

    // The light section never reads the histogram.
    Recipe recipe;
    // The failed screen image falls back to the dark photo even though the histogram is valid and
    // shown, giving exposure 0.6 · log2(0.45 / 0.235).
    AutoSectionFrom(0, histogram, true, &failed, &dark, recipe);
    EXPECT_NEAR(Slider(recipe, L"exp"), 0.6 * std::log2(0.45 / (60 / 255.0)), 1e-6);

    // The screen image wins when it loaded. Otherwise the current image is returned, and null when
    // there is neither.
    EXPECT_EQ(ChooseAnalysisImage(&grey, &dark), &grey);
    EXPECT_EQ(ChooseAnalysisImage(&failed, &dark), &dark);
    EXPECT_EQ(ChooseAnalysisImage(nullptr, nullptr), nullptr);
}

}  // namespace
