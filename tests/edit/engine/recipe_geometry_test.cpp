/*
 * Checks the recipe geometry helpers: HasGeometry's thresholds, OrientedSize and OrientedCropSize,
 * and where ComputeGeometry and GeometryTransformOrIdentity send points under quarter turns, flip,
 * straightening and crop. The last argument of ComputeGeometry and OrientedCropSize says whether
 * the crop applies.
 */
#include "edit/engine/recipe_geometry.h"

#include "edit/engine/recipe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// MapPoint results are compared within a hundredth of a pixel.
void ExpectMaps(const Matrix3x2& m, float x, float y, float toX, float toY) {
    float outX = 0, outY = 0;
    MapPoint(m, x, y, outX, outY);
    EXPECT_NEAR(outX, toX, 0.01f) << x << "," << y;
    EXPECT_NEAR(outY, toY, 0.01f) << x << "," << y;
}

// Straightening counts above 0.01, and a crop edge counts at 2e-4 off the full frame but not at
// 5e-5. Aspect alone never counts, and with no geometry the transform is the identity.
TEST(RecipeGeometry, HasGeometryThresholds) {
    struct Case {
        const char* name;
        void (*change)(Recipe&);
        bool geometry;
    } cases[] = {
        {"default", [](Recipe&) {}, false},
        {"straight 0.01", [](Recipe& r) { r.straight = 0.01f; }, false},
        {"straight 0.011", [](Recipe& r) { r.straight = 0.011f; }, true},
        {"straight -0.011", [](Recipe& r) { r.straight = -0.011f; }, true},
        {"width 0.99995", [](Recipe& r) { r.crop[2] = 0.99995f; }, false},
        {"width 0.9998", [](Recipe& r) { r.crop[2] = 0.9998f; }, true},
        {"y 0.0002", [](Recipe& r) { r.crop[1] = 0.0002f; }, true},
        {"rot", [](Recipe& r) { r.rot = 2; }, true},
        {"flip", [](Recipe& r) { r.flip = true; }, true},
        {"aspect only", [](Recipe& r) { r.aspect = 3; }, false},
    };
    for (const Case& c : cases) {
        Recipe recipe;
        c.change(recipe);
        EXPECT_EQ(recipe.HasGeometry(), c.geometry) << c.name;
    }
    const Matrix3x2 identity = GeometryTransformOrIdentity(4000, 3000, Recipe{});
    EXPECT_EQ(identity.m11, 1.0f);
    EXPECT_EQ(identity.m12, 0.0f);
    EXPECT_EQ(identity.dx, 0.0f);
}

TEST(RecipeGeometry, QuarterTurnsAndFlip) {
    Recipe turned;
    turned.rot = 1;
    double w = 0, h = 0;
    OrientedSize(4000, 3000, turned, w, h);
    EXPECT_EQ(w, 3000);
    EXPECT_EQ(h, 4000);
    // Turn 1 sends the top-left corner to the bottom-left of the 3000x4000 result and the
    // top-right corner to the origin. The centre moves from (2000,1500) to (1500,2000).
    const Matrix3x2 m = ComputeGeometry(4000, 3000, turned, true);
    ExpectMaps(m, 0, 0, 0, 4000);
    ExpectMaps(m, 2000, 1500, 1500, 2000);
    ExpectMaps(m, 4000, 0, 0, 0);

    Recipe half;
    half.rot = 2;
    ExpectMaps(ComputeGeometry(4000, 3000, half, true), 0, 0, 4000, 3000);
    Recipe three;
    three.rot = 3;
    ExpectMaps(ComputeGeometry(4000, 3000, three, true), 0, 0, 3000, 0);

    Recipe flipped;
    flipped.flip = true;
    const Matrix3x2 f = GeometryTransformOrIdentity(4000, 3000, flipped);
    // Flip mirrors x across the width, so 1000 goes to 4000 − 1000 = 3000 and y is unchanged.
    ExpectMaps(f, 0, 0, 4000, 0);
    ExpectMaps(f, 1000, 700, 3000, 700);
}

TEST(RecipeGeometry, StraighteningCoversTheFrame) {
    Recipe recipe;
    recipe.straight = 10;
    const Matrix3x2 m = ComputeGeometry(4000, 3000, recipe, true);
    // The scale that lets a 10 degree turn still cover the frame matches cos 10° + (4000/3000)·sin
    // 10° ≈ 0.98481 + 0.23153 = 1.21634, and the centre stays put.
    const double k = std::hypot(m.m11, m.m12);
    EXPECT_NEAR(k, 1.216339, 1e-6);
    EXPECT_GT(m.m12, 0.0f);  // clockwise on screen: x turns towards +y
    ExpectMaps(m, 2000, 1500, 2000, 1500);

    recipe.straight = -10;
    const Matrix3x2 back = ComputeGeometry(4000, 3000, recipe, true);
    EXPECT_NEAR(std::hypot(back.m11, back.m12), 1.216339, 1e-6);
    EXPECT_FLOAT_EQ(back.m12, -m.m12);
}

TEST(RecipeGeometry, CropMovesItsCornerToTheOrigin) {
    Recipe recipe;
    // Crop is x, y, width and height as fractions, so the corner at (1000,1500) maps to the origin
    // and the result is 2000x1500. Without the crop, size and points stay full.
    recipe.crop = {0.25f, 0.5f, 0.5f, 0.5f};
    double w = 0, h = 0;
    OrientedCropSize(4000, 3000, recipe, w, h, true);
    EXPECT_EQ(w, 2000);
    EXPECT_EQ(h, 1500);
    ExpectMaps(ComputeGeometry(4000, 3000, recipe, true), 1000, 1500, 0, 0);

    OrientedCropSize(4000, 3000, recipe, w, h, false);
    EXPECT_EQ(w, 4000);
    EXPECT_EQ(h, 3000);
    ExpectMaps(ComputeGeometry(4000, 3000, recipe, false), 2000, 1500, 2000, 1500);
}

TEST(RecipeGeometry, ResetGeometryKeepsEverythingElse) {
    Recipe recipe;
    recipe.sliders[3] = 0.3f;
    recipe.curves[1].AddPoint(0.5f, 0.8f);
    recipe.masks.resize(2);
    recipe.masks[1].kind = 2;
    recipe.filter = 5;
    Recipe geometric = recipe;
    geometric.rot = 3;
    geometric.flip = true;
    geometric.straight = -20;
    geometric.crop = {0.2f, 0.2f, 0.3f, 0.3f};
    geometric.aspect = 4;
    geometric.portrait = true;
    // ResetGeometry clears turn, flip, straightening, crop, aspect and portrait but keeps sliders,
    // curves, masks and filter, so the result equals the untouched recipe.
    geometric.ResetGeometry();
    EXPECT_FALSE(geometric.HasGeometry());
    EXPECT_EQ(geometric.aspect, 0);
    EXPECT_FALSE(geometric.portrait);
    EXPECT_TRUE(geometric.SameAs(recipe));
    EXPECT_EQ(geometric.masks.size(), 2u);
}

}  // namespace
