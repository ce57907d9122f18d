/*
 * Checks the mask math that needs no backend. WeightAt gives a weight in 0..1 at a point given in
 * 0..1 coordinates, for linear and radial shapes and their inversions. MaskBitmapSizeFor and
 * MaskBitmapKey size and name the weight bitmap, and MaskWeightPixels fills it from WeightAt.
 * MaskHasAmounts, LocalAdjustmentsOf and LocalMaskStageName turn the eight amounts into effect
 * values and a stage name.
 */
#include "edit/engine/local_mask_weights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "edit/engine/recipe.h"

namespace {

// Kind 1 is a line from (x0,y0) to (x1,y1), named Local(Linear) below; the last two shape values
// stay 0.
LocalMask Linear(float x0, float y0, float x1, float y1, bool invert = false) {
    LocalMask m;
    m.kind = 1;
    m.geom = {x0, y0, x1, y1, 0, 0};
    m.invert = invert;
    return m;
}

// Kind 2 is an ellipse given by centre, radii, an angle in degrees and a feather.
LocalMask Radial(float cx, float cy, float rx, float ry, float angle, float feather) {
    LocalMask m;
    m.kind = 2;
    m.geom = {cx, cy, rx, ry, angle, feather};
    return m;
}

TEST(LocalMaskWeight, LinearFadesAlongItsLineAndNotAcrossIt) {
    const LocalMask plain = Linear(0.5f, 0.2f, 0.5f, 0.8f);
    const LocalMask inverted = Linear(0.5f, 0.2f, 0.5f, 0.8f, true);
    struct Case {
        float v, weight;
    } cases[] = {{0.0f, 1}, {0.19f, 1}, {0.2f, 1}, {0.35f, 0.84375f}, {0.5f, 0.5f}, {0.8f, 0}, {0.95f, 0}};
    for (const Case& c : cases) {
        // u runs across the vertical line, so it must not change the weight; the inverted mask
        // must give 1 minus each weight.
        for (float u : {0.0f, 0.3f, 1.0f}) {
            EXPECT_NEAR(LocalMask::WeightAt(plain, 4000, 3000, u, c.v), c.weight, 1e-5) << "v " << c.v << " u " << u;
            EXPECT_NEAR(LocalMask::WeightAt(inverted, 4000, 3000, u, c.v), 1 - c.weight, 1e-5) << "v " << c.v;
        }
    }
}

TEST(LocalMaskWeight, RadialIsFullInsideItsInnerEllipseAndEmptyOutside) {
    // Radius 0.25 with feather 0.5 leaves an inner circle of radius 0.125 at full weight. The
    // weight falls to 0.5 at 0.1875, halfway out, and to 0 at the radius. Tolerances are looser at
    // 0.125 and 0.1875 than at the exact ends.
    const LocalMask soft = Radial(0.5f, 0.5f, 0.25f, 0.25f, 0, 0.5f);
    struct Case {
        float distance, weight, tolerance;
      } cases[] = {{0, 1, 1e-6f}, {0.1f, 1, 1e-6f}, {0.125f, 1, 1e-4f}, {0.1875f, 0.5f, 1e-3f}, {0.25f, 0, 1e-6f},
                   {0.4f, 0, 1e-6f}};
    for (const Case& c : cases) {
        // Along x, along y and along a diagonal: a circle on a square image.
        EXPECT_NEAR(LocalMask::WeightAt(soft, 1000, 1000, 0.5f + c.distance, 0.5f), c.weight, c.tolerance) << c.distance;
        EXPECT_NEAR(LocalMask::WeightAt(soft, 1000, 1000, 0.5f, 0.5f - c.distance), c.weight, c.tolerance) << c.distance;
        const float d = c.distance / std::sqrt(2.0f);
        EXPECT_NEAR(LocalMask::WeightAt(soft, 1000, 1000, 0.5f + d, 0.5f + d), c.weight, c.tolerance) << c.distance;
    }
    // With no feather the edge is a step exactly at the radius, u 0.75.
    const LocalMask hard = Radial(0.5f, 0.5f, 0.25f, 0.25f, 0, 0);
    EXPECT_FLOAT_EQ(LocalMask::WeightAt(hard, 1000, 1000, 0.7499f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(LocalMask::WeightAt(hard, 1000, 1000, 0.7501f, 0.5f), 0.0f);
}

TEST(LocalMaskWeight, RadialAngleTurnsTheEllipseClockwise) {
    // A wide ellipse turned 90 degrees stands upright.
    const LocalMask upright = Radial(0.5f, 0.5f, 0.4f, 0.1f, 90, 0);
    EXPECT_FLOAT_EQ(LocalMask::WeightAt(upright, 1000, 1000, 0.5f, 0.85f), 1.0f);
    EXPECT_FLOAT_EQ(LocalMask::WeightAt(upright, 1000, 1000, 0.85f, 0.5f), 0.0f);
}

TEST(LocalMaskWeight, DegenerateAndEmptyMasksWeighNothing) {
    // A line of zero length weighs 0 whether inverted or not. Kind 0 weighs 0 even with a radius
    // covering the image, and non-finite input only has to keep the result within 0..1.
    EXPECT_EQ(LocalMask::WeightAt(Linear(0.3f, 0.3f, 0.3f, 0.3f), 4000, 3000, 0.3f, 0.1f), 0.0f);
    EXPECT_EQ(LocalMask::WeightAt(Linear(0.3f, 0.3f, 0.3f, 0.3f, true), 4000, 3000, 0.3f, 0.9f), 0.0f);
    LocalMask empty = Radial(0.5f, 0.5f, 1, 1, 0, 1);
    empty.kind = 0;
    EXPECT_EQ(LocalMask::WeightAt(empty, 100, 100, 0.5f, 0.5f), 0.0f);
    LocalMask hostile = Radial(NAN, 0.5f, 0, 0, INFINITY, 2);
    const float w = LocalMask::WeightAt(hostile, 100, 100, 0.5f, 0.5f);
    EXPECT_TRUE(w >= 0 && w <= 1) << w;
}

// The longer side becomes 512 and the shorter keeps the aspect. 3000/4000·512 = 384, 10/5000·512 =
// 1.024 gives 1, and 999/1000·512 = 511.488 gives 511. A 1x1 image is scaled up to 512x512.
TEST(LocalMaskBitmap, SizeFollowsTheLongerSide) {
    struct Case {
        float w, h;
        int mw, mh;
      } cases[] = {{4000, 3000, 512, 384}, {3000, 4000, 384, 512}, {10, 5000, 1, 512}, {5000, 10, 512, 1},
                   {1, 1, 512, 512},       {1000, 999, 512, 511}};
    for (const Case& c : cases) {
        MaskBitmapSize size = MaskBitmapSizeFor(c.w, c.h);
        EXPECT_EQ(size.width, c.mw) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.mh) << c.w << "x" << c.h;
    }
}

TEST(LocalMaskBitmap, KeyIsTheShapeWithoutAmountsAndTheSize) {
    LocalMask m = Linear(0.5f, 0.2f, 0.5f, 0.8f);
    m.geom[5] = 0.3f;
    m.amount = {-1, 0.5f, 0, 0, 0.25f, 0, 0, 0.7f};
    // The key is the mask in recipe text with all eight amounts as 0, then a bar and the bitmap
    // size as WxH.
    EXPECT_EQ(MaskBitmapKey(m, MaskBitmapSizeFor(4000, 3000)), L"lin,0.5,0.2,0.5,0.8,0,0.3,0,0,0,0,0,0,0,0,0|512x384");

    // Amounts do not change the key; moving, inverting or another aspect ratio do.
    LocalMask brighter = m;
    brighter.amount[0] = 1;
    const std::wstring key = MaskBitmapKey(m, {512, 384});
    EXPECT_EQ(MaskBitmapKey(brighter, {512, 384}), key);
    LocalMask moved = m;
    moved.geom[1] = 0.25f;
    EXPECT_NE(MaskBitmapKey(moved, {512, 384}), key);
    LocalMask inverted = m;
    inverted.invert = true;
    EXPECT_NE(MaskBitmapKey(inverted, {512, 384}), key);
    EXPECT_NE(MaskBitmapKey(m, {384, 512}), key);
}

// Pixels are row-major with four equal bytes each, holding lround(255·w) for the weight at the
// pixel centre, (c+0.5)/512 and (r+0.5)/384. Every seventh row and fifth column is checked.
TEST(LocalMaskBitmap, EachPixelIsTheWeightAtItsCentreInAllFourBytes) {
    const LocalMask m = Radial(0.3f, 0.6f, 0.2f, 0.3f, 20, 0.7f);
    const MaskBitmapSize size = MaskBitmapSizeFor(4000, 3000);
    const std::vector<uint8_t> px = MaskWeightPixels(m, 4000, 3000, size);
    ASSERT_EQ(px.size(), size_t{512} * 384 * 4);
    int partial = 0;
    for (int r = 0; r < size.height; r += 7) {
        for (int c = 0; c < size.width; c += 5) {
            const uint8_t* p = &px[(size_t(r) * size.width + c) * 4];
            const float w = LocalMask::WeightAt(m, 4000, 3000, (c + 0.5f) / 512, (r + 0.5f) / 384);
            ASSERT_EQ(p[0], std::lround(255 * w)) << c << "," << r;
            ASSERT_TRUE(p[1] == p[0] && p[2] == p[0] && p[3] == p[0]) << c << "," << r;
            if (p[0] > 0 && p[0] < 255) ++partial;
        }
    }
    EXPECT_GT(partial, 100);  // the feather is in the bitmap, not only 0 and 255
}

TEST(LocalMaskAdjustments, EachEffectOnlyWhenItsAmountsMove) {
    LocalMask none = Linear(0, 0, 0, 1);
    // Amounts of 4e-4 and 5e-4, of either sign, are too small to count, so no effect is asked for.
    none.amount = {4e-4f, -4e-4f, 0, 0, 0, 0, 0, 5e-4f};
    EXPECT_FALSE(MaskHasAmounts(none));
    LocalAdjustmentValues v = LocalAdjustmentsOf(none);
    EXPECT_FALSE(v.border || v.exposure || v.highlightsShadows || v.contrast || v.temperatureTint || v.saturation ||
                 v.sharpen);

    LocalMask all = none;
    // With every amount set, each effect is on. Exposure −1 becomes −2/2.2, temperature 1 becomes
    // 0.6, tint 0.5 becomes −0.3, saturation −0.4 becomes a scale of 0.6 and sharpen 1 becomes a
    // sharpness of 6.
    all.amount = {-1, 0.5f, 0.25f, -0.75f, 1, 0.5f, -0.4f, 1};
    EXPECT_TRUE(MaskHasAmounts(all));
    v = LocalAdjustmentsOf(all);
    EXPECT_TRUE(v.border && v.exposure && v.highlightsShadows && v.contrast && v.temperatureTint && v.saturation &&
                v.sharpen);
    EXPECT_FLOAT_EQ(v.exposureValue, -2.0f / 2.2f);
    EXPECT_FLOAT_EQ(v.contrastValue, 0.5f);
    EXPECT_FLOAT_EQ(v.highlights, 0.25f);
    EXPECT_FLOAT_EQ(v.shadows, -0.75f);
    EXPECT_FLOAT_EQ(v.temperature, 0.6f);
    EXPECT_FLOAT_EQ(v.tint, -0.3f);
    EXPECT_FLOAT_EQ(v.saturationScale, 0.6f);
    EXPECT_FLOAT_EQ(v.sharpness, 6.0f);

    // Shadows alone need the edge clamp; a negative sharpen is no sharpening.
    LocalMask shadows = none;
    // Shadows alone turns on Border together with HighlightsShadows, and sharpen −1 leaves Sharpen
    // off.
    shadows.amount = {0, 0, 0, 0.2f, 0, 0, 0, -1};
    v = LocalAdjustmentsOf(shadows);
    EXPECT_TRUE(v.border && v.highlightsShadows);
    EXPECT_FALSE(v.sharpen);
    EXPECT_STREQ(LocalMaskStageName(shadows), L"Local(Linear)");
    EXPECT_STREQ(LocalMaskStageName(Radial(0, 0, 1, 1, 0, 0)), L"Local(Radial)");
}

}  // namespace
