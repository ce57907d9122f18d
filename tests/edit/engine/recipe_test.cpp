/*
 * Checks Recipe's defaults, IsIdentity, SameAs, moves and copies, and InitToneCurves. IsIdentity
 * asks whether a recipe would change a photo at all, ignoring values too small to render. SameAs
 * asks whether two recipes are equal within rounding. Table-driven cases each change one field of
 * a default or base recipe.
 */
#include "edit/engine/recipe.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Builds a curve holding exactly the given points with every other slot zeroed, so count may be 0.
ToneCurve Curve(std::initializer_list<std::pair<float, float>> points) {
    ToneCurve curve;
    curve.count = 0;
    curve.x.fill(0.0f);
    curve.y.fill(0.0f);
    for (const auto& [x, y] : points) {
        curve.x[curve.count] = x;
        curve.y[curve.count] = y;
        ++curve.count;
    }
    return curve;
}

// A radial mask with one amount set, enough for it to render.
LocalMask RadialMask() {
    LocalMask mask;
    mask.kind = 2;
    mask.geom = {0.5f, 0.5f, 0.3f, 0.2f, 30.0f, 0.5f};
    mask.amount[0] = 0.2f;
    return mask;
}

// The default tone curve is the two-point diagonal (0,0),(1,1), with unused slots at 0. The LUT
// amount and crop width start at 1.
TEST(Recipe, DefaultChangesNothingAndEqualsDefault) {
    const Recipe recipe;
    EXPECT_TRUE(recipe.IsIdentity());
    EXPECT_TRUE(recipe.SameAs(Recipe{}));
    EXPECT_EQ(recipe.lutamt, 1.0f);
    EXPECT_EQ(recipe.crop[2], 1.0f);
    EXPECT_EQ(recipe.curves[3].count, 2);
    EXPECT_EQ(recipe.curves[3].x[1], 1.0f);
    EXPECT_EQ(recipe.curves[3].y[2], 0.0f);
}

TEST(Recipe, IdentityIgnoresWhatRendersNothing) {
    struct Case {
        const char* name;
        void (*change)(Recipe&);
        bool identity;
    } cases[] = {
        {"slider 0.0004", [](Recipe& r) { r.sliders[5] = 0.0004f; }, true},
        {"slider 0.0006", [](Recipe& r) { r.sliders[5] = 0.0006f; }, false},
        {"slider -0.0006", [](Recipe& r) { r.sliders[34] = -0.0006f; }, false},
        {"sections off", [](Recipe& r) { r.sectionOff.fill(true); }, true},
        {"aspect 3 portrait", [](Recipe& r) { r.aspect = 3; r.portrait = true; }, true},
        {"lutamt only", [](Recipe& r) { r.lutamt = 0.3f; }, true},
        {"only empty masks", [](Recipe& r) { r.masks.resize(3); }, true},
        {"a radial mask", [](Recipe& r) { r.masks.push_back(RadialMask()); }, false},
        {"curve near diagonal", [](Recipe& r) { r.curves[1] = Curve({{0, 0.0019f}, {0.5f, 0.501f}, {1, 1}}); }, true},
        {"curve off diagonal", [](Recipe& r) { r.curves[1] = Curve({{0, 0}, {0.5f, 0.503f}, {1, 1}}); }, false},
        {"filter", [](Recipe& r) { r.filter = 1; }, false},
        {"lut", [](Recipe& r) { r.lut = L"a.cube"; }, false},
        {"rot", [](Recipe& r) { r.rot = 2; }, false},
        {"flip", [](Recipe& r) { r.flip = true; }, false},
        {"straight 0.01", [](Recipe& r) { r.straight = 0.01f; }, true},
        {"straight 0.02", [](Recipe& r) { r.straight = -0.02f; }, false},
        {"crop width 0.99995", [](Recipe& r) { r.crop[2] = 0.99995f; }, true},
        {"crop x 0.001", [](Recipe& r) { r.crop[0] = 0.001f; }, false},
    };
    // Sliders count from about 0.0005, straightening above 0.01, and a crop edge at 0.001 but not
    // at 5e-5. A curve point 0.0019 off the diagonal is ignored, but 0.003 off is not.
    // Switched-off sections, aspect, portrait, a LUT amount without a LUT, and masks with no kind
    // render nothing.
    for (const Case& c : cases) {
        Recipe recipe;
        c.change(recipe);
        EXPECT_EQ(recipe.IsIdentity(), c.identity) << c.name;
    }
}

TEST(Recipe, SameAsToleratesRoundingOnly) {
    struct Case {
        const char* name;
        void (*change)(Recipe&);
        bool same;
    } cases[] = {
        {"slider within 0.0005", [](Recipe& r) { r.sliders[1] += 0.0004f; }, true},
        {"slider beyond", [](Recipe& r) { r.sliders[1] += 0.0007f; }, false},
        {"section off", [](Recipe& r) { r.sectionOff[9] = true; }, false},
        {"filter", [](Recipe& r) { r.filter = 2; }, false},
        {"lut case", [](Recipe& r) { r.lut = L"A.cube"; }, false},
        {"lutamt within", [](Recipe& r) { r.lutamt -= 0.0004f; }, true},
        {"lutamt beyond", [](Recipe& r) { r.lutamt -= 0.0006f; }, false},
        {"rot", [](Recipe& r) { r.rot = 1; }, false},
        {"straight within", [](Recipe& r) { r.straight += 0.009f; }, true},
        {"straight beyond", [](Recipe& r) { r.straight += 0.011f; }, false},
        {"crop within", [](Recipe& r) { r.crop[1] += 0.00009f; }, true},
        {"crop beyond", [](Recipe& r) { r.crop[1] += 0.00011f; }, false},
        {"aspect", [](Recipe& r) { r.aspect = 3; }, false},
        {"portrait", [](Recipe& r) { r.portrait = false; }, false},
        {"mask amount within", [](Recipe& r) { r.masks[0].amount[0] += 0.0004f; }, true},
        {"mask geometry beyond", [](Recipe& r) { r.masks[0].geom[0] += 0.0002f; }, false},
        {"mask invert", [](Recipe& r) { r.masks[0].invert = true; }, false},
        {"mask kind", [](Recipe& r) { r.masks[0].kind = 1; }, false},
        {"extra empty mask", [](Recipe& r) { r.masks.emplace_back(); }, false},
        {"curve point within", [](Recipe& r) { r.curves[0].y[1] += 0.00009f; }, true},
        {"curve point beyond", [](Recipe& r) { r.curves[0].y[1] += 0.0002f; }, false},
    };
    // The base gives sliders, LUT, LUT amount, straightening, crop, portrait, one mask and one
    // curve non-default values, so each case changes something real; portrait true makes the
    // portrait case a change.
    Recipe base;
    base.sliders[1] = 0.5f;
    base.lut = L"a.cube";
    base.lutamt = 0.5f;
    base.straight = 3.0f;
    base.crop = {0.1f, 0.1f, 0.5f, 0.5f};
    base.portrait = true;
    base.masks.push_back(RadialMask());
    base.curves[0] = Curve({{0, 0}, {0.5f, 0.7f}, {1, 1}});
    // Sliders, LUT amount and mask amounts tolerate 0.0005, straightening 0.01, and crop and curve
    // points 1e-4, while a 2e-4 mask move already differs. LUT names compare with case, and
    // aspect, portrait and one more empty mask each differ.
    for (const Case& c : cases) {
        Recipe changed = base;
        c.change(changed);
        EXPECT_EQ(changed.SameAs(base), c.same) << c.name;
        // Both orders are checked so the comparison holds from either side.
        EXPECT_EQ(base.SameAs(changed), c.same) << c.name;
    }
}

TEST(Recipe, DiagonalCurvesAreSameWhateverTheirPoints) {
    Recipe three;
    three.curves[2] = Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}});
    // A three-point curve with its middle on the diagonal equals the default two-point curve.
    EXPECT_TRUE(three.SameAs(Recipe{}));
    EXPECT_TRUE(Recipe{}.SameAs(three));
    // Two points near the diagonal but not on each other: the text form drops
    // such a curve, and the recipe read back must still be the same.
    Recipe lifted;
    lifted.curves[2] = Curve({{0, 0.001f}, {1, 1}});
    EXPECT_TRUE(lifted.SameAs(Recipe{}));

    Recipe off = three;
    off.curves[2].y[1] = 0.503f;
    EXPECT_FALSE(off.SameAs(Recipe{}));
    EXPECT_FALSE(Recipe{}.SameAs(off));
}

// Empty masks render nothing but still count as list entries, so SameAs sees two masks against
// none.
TEST(Recipe, EmptyMasksAreIdentityButNotSameAsNoMasks) {
    Recipe recipe;
    recipe.masks.resize(2);
    EXPECT_TRUE(recipe.IsIdentity());
    EXPECT_FALSE(recipe.SameAs(Recipe{}));
}

TEST(Recipe, MoveTakesLutAndMasksAndKeepsTheRest) {
    Recipe source;
    source.sliders[3] = 0.25f;
    source.lut = L"look.cube";
    source.masks.push_back(RadialMask());
    source.rot = 3;
    source.curves[1] = Curve({{0, 0}, {0.4f, 0.6f}, {1, 1}});

    // Moving takes the LUT name and the masks, leaving both empty in the source, while the
    // fixed-size fields are copied and stay in the source.
    Recipe moved(std::move(source));
    EXPECT_EQ(moved.lut, L"look.cube");
    ASSERT_EQ(moved.masks.size(), 1u);
    EXPECT_TRUE(source.lut.empty());
    EXPECT_TRUE(source.masks.empty());
    EXPECT_EQ(source.sliders[3], 0.25f);
    EXPECT_EQ(source.rot, 3);
    EXPECT_EQ(source.curves[1].count, 3);

    Recipe assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.lut, L"look.cube");
    EXPECT_TRUE(moved.lut.empty());
    EXPECT_TRUE(moved.masks.empty());
    EXPECT_EQ(moved.rot, 3);

    Recipe& self = assigned;
    // Self move-assignment and self copy-assignment must leave the recipe whole.
    assigned = std::move(self);
    EXPECT_EQ(assigned.lut, L"look.cube");
    EXPECT_EQ(assigned.masks.size(), 1u);

    Recipe copy = assigned;
    copy = static_cast<const Recipe&>(copy);
    EXPECT_TRUE(copy.SameAs(assigned));
    EXPECT_EQ(assigned.lut, L"look.cube");
}

TEST(Recipe, InitToneCurvesRestoresTheIdentity) {
    ToneCurve curves[2] = {Curve({{0, 0.2f}, {0.3f, 0.9f}, {1, 0.5f}}), Curve({})};
    // Each of the given number of curves goes back to the two-point diagonal with its third slot
    // cleared, even a curve that started with no points.
    InitToneCurves(curves, 2);
    for (const ToneCurve& curve : curves) {
        EXPECT_EQ(curve.count, 2);
        EXPECT_EQ(curve.x[0], 0.0f);
        EXPECT_EQ(curve.y[1], 1.0f);
        EXPECT_EQ(curve.x[2], 0.0f);
        EXPECT_EQ(curve.y[2], 0.0f);
    }
}

}  // namespace
