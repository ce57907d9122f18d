/*
 * Checks the numbers behind the lens, perspective, colour, blur and style stages: slider values as
 * stages see them, the lens zoom and its 256 x 256 displacement map, the perspective matrix, the
 * gamma, hue and tint values, and blur and style sizes per photo size.
 */
#include "edit/engine/lens_style_numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "edit/engine/recipe.h"
#include "edit/engine/slider_catalogue.h"

namespace {

TEST(LensStyleNumbers, SlidersOfSwitchedOffSectionsCountAsZeroExceptAngles) {
    Recipe r;
    r.sliders[SliderIndexOfKey(L"lensdist")] = 0.3f;
    r.sliders[SliderIndexOfKey(L"tinthue")] = 120;
    r.sliders[SliderIndexOfKey(L"tintamt")] = 0.5f;
    EXPECT_FLOAT_EQ(StageAmount(r, L"lensdist"), 0.3f);
    r.sectionOff[7] = true;  // lens
    r.sectionOff[1] = true;  // color
    // StageAmount reads 0 once the slider's section is switched off. StoredSlider still returns
    // the hue angle as stored.
    EXPECT_EQ(StageAmount(r, L"lensdist"), 0.0f);
    EXPECT_EQ(StageAmount(r, L"tintamt"), 0.0f);
    EXPECT_FLOAT_EQ(StoredSlider(r, L"tinthue"), 120.0f);
}

TEST(LensStyleNumbers, LensZoomKeepsTheCornersOnThePhoto) {
    EXPECT_NEAR(LensZoom(0.25), 1.17965, 1e-4);
    EXPECT_NEAR(LensZoom(0.1), 1.08495, 1e-4);
    EXPECT_EQ(LensZoom(0), 1.0);
    EXPECT_EQ(LensZoom(-0.25), 1.0);
    const double s = LensZoom(0.25);
    // s solves 1 / s + k / s³ = 1. For k = 0.25: 1 / 1.17965 = 0.8477 and 0.25 / 1.6416 = 0.1523,
    // which add to 1. Zero and negative k give no zoom.
    EXPECT_NEAR(1 / s + 0.25 / (s * s * s), 1.0, 1e-5);
}

TEST(LensStyleNumbers, LensMapIsPointSymmetricAndSamplesTheCornersAtTheCorners) {
    for (float amount : {1.0f, 0.4f, -0.7f}) {
        const std::vector<float> map = BuildLensMap(4000, 3000, amount);
        ASSERT_EQ(map.size(), size_t{256} * 256 * 4);
        for (int i = 0; i < 256; i += 3) {
            for (int j = 0; j < 256; j += 5) {
                const float* e = &map[(size_t(i) * 256 + j) * 4];
                const float* o = &map[(size_t(255 - i) * 256 + (255 - j)) * 4];
                // Entry (i, j) and its mirror (255 − i, 255 − j) add to 1 in red and green, so
                // displacements around the 0.5 rest value are point symmetric.
                ASSERT_NEAR(e[0] + o[0], 1.0f, 1e-5f) << amount << " " << i << "," << j;
                ASSERT_NEAR(e[1] + o[1], 1.0f, 1e-5f) << amount << " " << i << "," << j;
                ASSERT_EQ(e[2], 0.0f);
                ASSERT_EQ(e[3], 1.0f);
            }
        }
    }
    // With a positive amount the point sampled for the frame's corner is the photo's corner:
    // the first entry's centre is half an entry in, so its sample lies slightly inside.
    const std::vector<float> map = BuildLensMap(4000, 3000, 1);
    // 5000 is the diagonal of 4000 x 3000 and turns a map value minus 0.5 into pixels. x and y are
    // the first entry's centre, about 7.8 and 5.9 pixels in.
    const double diag = 5000;
    const double x = 0.5 * 4000 / 256, y = 0.5 * 3000 / 256;
    const double sx = x + (map[0] - 0.5) * diag, sy = y + (map[1] - 0.5) * diag;
    EXPECT_NEAR(sx, 0, 60);
    EXPECT_NEAR(sy, 0, 60);
    EXPECT_GT(sx, -1);
    EXPECT_GT(sy, -1);
    // The centre entry hardly moves; the middle of the photo is enlarged by s.
    const float* centre = &map[(size_t(128) * 256 + 128) * 4];
    // Entry 128's centre lies at 128.5 × 4000 / 256 ≈ 2007.8, so it moves by (1 / 1.17965 − 1) ×
    // 7.8 ≈ −1.2 pixels. Amount 1 is checked against LensZoom(0.25).
    EXPECT_NEAR((centre[0] - 0.5) * diag, (1 / LensZoom(0.25) - 1) * (128.5 * 4000 / 256 - 2000), 0.05);
}

TEST(LensStyleNumbers, PerspectiveKeepsTheCentre) {
    EXPECT_FALSE(HasPerspective(0.002f, -0.002f));
    EXPECT_TRUE(HasPerspective(0.0021f, 0));
    EXPECT_TRUE(HasPerspective(0, -1));
    const std::array<float, 16> m = PerspectiveMatrix(4000, 3000, 1, 0);
    EXPECT_FLOAT_EQ(m[0], 0.25f + 1.25f);  // kh + m
    EXPECT_FLOAT_EQ(m[3], 0.000125f);      // a
    EXPECT_FLOAT_EQ(m[15], 0.75f);         // q
    // For each slider pair, the centre (2000, 1500) is sent through the matrix as x, y, 0, 1 and
    // divided by W, and it comes back to itself.
    for (const auto& sliders : {std::array<float, 2>{1, 0}, {0, -1}, {0.6f, 0.8f}}) {
        const std::array<float, 16> t = PerspectiveMatrix(4000, 3000, sliders[0], sliders[1]);
        const double x = 2000, y = 1500;
        const double X = t[0] * x + t[4] * y + t[12], Y = t[1] * x + t[5] * y + t[13], W = t[3] * x + t[7] * y + t[15];
        EXPECT_NEAR(X / W, 2000, 1e-2) << sliders[0] << "," << sliders[1];
        EXPECT_NEAR(Y / W, 1500, 1e-2) << sliders[0] << "," << sliders[1];
    }
}

TEST(LensStyleNumbers, GammaHueAndTint) {
    EXPECT_FLOAT_EQ(GammaExponent(1), 0.5f);
    EXPECT_FLOAT_EQ(GammaExponent(-1), 2.0f);
    // HueAngle wraps into 0 to 360: −30 becomes 330, and both ±180 give 180.
    EXPECT_FLOAT_EQ(HueAngle(-30), 330.0f);
    EXPECT_FLOAT_EQ(HueAngle(180), 180.0f);
    EXPECT_FLOAT_EQ(HueAngle(-180), 180.0f);
    struct Case {
        float amount, hue;
        std::array<float, 4> color;
      } cases[] = {{0.5f, 0, {1, 0.5f, 0.5f, 1}},   {0.5f, 120, {0.5f, 1, 0.5f, 1}}, {1, 240, {0, 0, 1, 1}},
                   {1, 30, {1, 0.5f, 0, 1}},        {1, 300, {1, 0, 1, 1}},          {1, 360, {1, 0, 0, 1}},
                   {0.25f, -10, {1, 0.75f, 0.75f, 1}}};
    // At amount 1 the tint is the hue's full colour. At 0.5 the other channels sit halfway to 1,
    // so hue 0 gives (1, 0.5, 0.5). Alpha stays 1.
    for (const Case& c : cases) {
        const std::array<float, 4> got = TintColor(c.amount, c.hue);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.color[k], 1e-6) << c.hue << " channel " << k;
    }
}

TEST(LensStyleNumbers, BlurAndStyleSizesGrowWithThePhoto) {
    // The last argument sets the poster levels: 1 gives 2, 0.5 gives 9 and 0.001 gives 16. Emboss
    // height and edge blur radius grow with the photo.
    BlurStyleNumbers n = BlurStyleNumbersFor(4000, 3000, 1, 1, 1);
    EXPECT_FLOAT_EQ(n.blurDeviation, 50);
    EXPECT_FLOAT_EQ(n.motionDeviation, 80);
    EXPECT_FLOAT_EQ(n.embossHeight, 2.5f);
    EXPECT_FLOAT_EQ(n.edgeBlurRadius, 2.5f);
    EXPECT_EQ(n.posterLevels, 2u);
    n = BlurStyleNumbersFor(15000, 20000, 1, 1, 0.5f);
    EXPECT_FLOAT_EQ(n.blurDeviation, 250);
    EXPECT_FLOAT_EQ(n.motionDeviation, 250);
    EXPECT_FLOAT_EQ(n.embossHeight, 10);
    EXPECT_FLOAT_EQ(n.edgeBlurRadius, 10);
    EXPECT_EQ(n.posterLevels, 9u);
    n = BlurStyleNumbersFor(80, 60, 0.5f, 0, 0.001f);
    EXPECT_FLOAT_EQ(n.embossHeight, 0.1f);
    EXPECT_FLOAT_EQ(n.edgeBlurRadius, 0.05f);
    EXPECT_EQ(n.posterLevels, 16u);
}

}  // namespace
