// The local-mask tool's arithmetic as tables: the screen transform and its
// inverse through every kind of geometry, handles, handle drags, the size a
// clicked mask gets, the slider rows and the weight tint's size, key and bytes.
#include "edit/panel/mask_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "edit/engine/recipe_text.h"

namespace {

constexpr double kW = 400, kH = 300;  // a 4:3 source

LocalMask Radial(float cx, float cy, float rx, float ry, float angle, float feather = 0.5f) {
    LocalMask m;
    m.kind = 2;
    m.geom = {cx, cy, rx, ry, angle, feather};
    return m;
}

TEST(MaskGeometry, ScreenToMaskPointInvertsTheScreenTransformThroughEveryGeometry) {
    const wchar_t* const recipes[] = {
        L"",
        L"rot=1",
        L"rot=2;flip=1",
        L"rot=3;straight=7.5",
        L"flip=1;straight=-12;crop=0.1,0.2,0.5,0.6",
        L"rot=1;flip=1;straight=30;crop=0.25,0,0.5,1",
    };
    const float points[][2] = {{0.5f, 0.5f}, {0.1f, 0.2f}, {0.9f, 0.7f}, {0.33f, 0.95f}};
    for (const wchar_t* text : recipes) {
        const Recipe recipe = ParseRecipe(text);
        Matrix3x2 t;
        ASSERT_TRUE(MaskScreenTransformFor(kW, kH, recipe, 40, 70, 600, 450, t)) << text;
        for (const auto& p : points) {
            float x = 0, y = 0;
            MapPoint(t, static_cast<float>(p[0] * kW), static_cast<float>(p[1] * kH), x, y);
            float u = 0, v = 0;
            ASSERT_TRUE(ScreenToMaskPointWith(t, kW, kH, x, y, u, v)) << text;
            EXPECT_NEAR(u, p[0], 1e-4) << text;
            EXPECT_NEAR(v, p[1], 1e-4) << text;
        }
    }
}

TEST(MaskGeometry, TheTransformFillsThePreviewWithTheCroppedPhoto) {
    Matrix3x2 t;
    // Without geometry the source corners are the preview corners.
    ASSERT_TRUE(MaskScreenTransformFor(kW, kH, Recipe{}, 10, 20, 800, 600, t));
    float x = 0, y = 0;
    MapPoint(t, static_cast<float>(kW), static_cast<float>(kH), x, y);
    EXPECT_NEAR(x, 810, 1e-3);
    EXPECT_NEAR(y, 620, 1e-3);
    // A quarter turn counter-clockwise brings the source's top-right corner to the top-left.
    ASSERT_TRUE(MaskScreenTransformFor(kW, kH, ParseRecipe(L"rot=1"), 0, 0, 300, 400, t));
    MapPoint(t, static_cast<float>(kW), 0, x, y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    // The crop's top-left corner lands on the preview's.
    ASSERT_TRUE(MaskScreenTransformFor(kW, kH, ParseRecipe(L"crop=0.5,0.5,0.5,0.5"), 5, 5, 200, 150, t));
    MapPoint(t, static_cast<float>(kW / 2), static_cast<float>(kH / 2), x, y);
    EXPECT_NEAR(x, 5, 1e-3);
    EXPECT_NEAR(y, 5, 1e-3);
    // No photo, no transform.
    EXPECT_FALSE(MaskScreenTransformFor(0, kH, Recipe{}, 0, 0, 100, 100, t));
    float u = 0, v = 0;
    Matrix3x2 flat;
    flat.m11 = flat.m22 = 0;
    EXPECT_FALSE(ScreenToMaskPointWith(flat, kW, kH, 1, 1, u, v));
}

TEST(MaskGeometry, HandlesInTheirHitTestOrder) {
    Matrix3x2 identity;
    LocalMask line;
    line.kind = 1;
    line.geom = {0.25f, 0.5f, 0.75f, 0.5f, 0, 0};
    const auto lineHandles = MaskHandles(line, identity, kW, kH);
    ASSERT_EQ(lineHandles.size(), 3u);
    EXPECT_EQ(lineHandles[0].id, 1);
    EXPECT_FLOAT_EQ(lineHandles[0].x, 100);
    EXPECT_FLOAT_EQ(lineHandles[1].x, 300);
    EXPECT_FLOAT_EQ(lineHandles[2].x, 200);  // the midpoint moves the line
    EXPECT_EQ(MoveHandleId(line), 3);

    // Turned by 90 degrees: the x radius points down, the y radius left.
    const LocalMask ellipse = Radial(0.5f, 0.5f, 0.25f, 0.2f, 90);
    const auto handles = MaskHandles(ellipse, identity, kW, kH);
    ASSERT_EQ(handles.size(), 5u);
    const float expected[5][2] = {{200, 150}, {200, 250}, {200, 50}, {140, 150}, {260, 150}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(handles[i].id, i + 1);
        EXPECT_NEAR(handles[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(handles[i].y, expected[i][1], 1e-3) << i;
    }
    EXPECT_EQ(MoveHandleId(ellipse), 1);
}

TEST(MaskGeometry, DraggingHandles) {
    struct Case {
        const char* name;
        LocalMask atPress;
        int handle;
        float pressU, pressV, u, v;
        std::array<float, 6> expected;
    };
    LocalMask line;
    line.kind = 1;
    line.geom = {0.2f, 0.2f, 0.4f, 0.6f, 0, 0};
    const LocalMask circle = Radial(0.5f, 0.5f, 0.1f, 0.1f * 4 / 3, 0);
    const Case cases[] = {
        {"line start", line, 1, 0.2f, 0.2f, 0.3f, 0.1f, {0.3f, 0.1f, 0.4f, 0.6f, 0, 0}},
        {"line end", line, 2, 0.4f, 0.6f, 0.5f, 0.9f, {0.2f, 0.2f, 0.5f, 0.9f, 0, 0}},
        {"line moved whole", line, 3, 0.3f, 0.4f, 0.4f, 0.5f, {0.3f, 0.3f, 0.5f, 0.7f, 0, 0}},
        {"line drawn", NewMask(1, 0.2f, 0.2f), 10, 0.2f, 0.2f, 0.6f, 0.8f, {0.2f, 0.2f, 0.6f, 0.8f, 0, 0}},
        {"ellipse moved", circle, 1, 0.5f, 0.5f, 0.6f, 0.4f, {0.6f, 0.4f, 0.1f, 0.1f * 4 / 3, 0, 0.5f}},
        // A circle through the pointer, 60 pixels out.
        {"circle drawn", NewMask(2, 0.5f, 0.5f), 10, 0.5f, 0.5f, 0.5f + 0.15f, 0.5f, {0.5f, 0.5f, 0.15f, 0.2f, 0, 0.5f}},
        // The x handle dragged straight down turns the ellipse by 90 degrees and keeps the y radius.
        {"x handle turns", circle, 2, 0.6f, 0.5f, 0.5f, 0.5f + 0.2f, {0.5f, 0.5f, 0.15f, 0.1f * 4 / 3, 90, 0.5f}},
        {"opposite x handle", circle, 3, 0.4f, 0.5f, 0.5f, 0.5f + 0.2f, {0.5f, 0.5f, 0.15f, 0.1f * 4 / 3, 270, 0.5f}},
        {"y handle", circle, 4, 0.5f, 0.6f, 0.5f, 0.5f + 0.3f, {0.5f, 0.5f, 0.1f, 0.3f, 0, 0.5f}},
        // Radii never fall below 4 pixels.
        {"x radius floor", circle, 2, 0.6f, 0.5f, 0.5f, 0.5f, {0.5f, 0.5f, 4 / 400.0f, 0.1f * 4 / 3, 0, 0.5f}},
        {"y radius floor", circle, 5, 0.5f, 0.4f, 0.7f, 0.5f, {0.5f, 0.5f, 0.1f, 4 / 300.0f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        LocalMask mask = c.atPress;
        DragMask(mask, c.atPress, c.handle, c.pressU, c.pressV, c.u, c.v, kW, kH);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(mask.geom[i], c.expected[i], 1e-4) << c.name << " geom " << i;
    }
}

TEST(MaskGeometry, DraggingTheYHandleMeasuresAlongTheTurnedAxis) {
    LocalMask mask = Radial(0.5f, 0.5f, 0.2f, 0.1f, 30);
    const LocalMask atPress = mask;
    // A point 50 pixels out along the ellipse's y axis (angle 30 + 90 degrees) and 20 along its x axis.
    const double theta = 30 * std::numbers::pi / 180;
    const double px = -std::sin(theta) * 50 + std::cos(theta) * 20, py = std::cos(theta) * 50 + std::sin(theta) * 20;
    DragMask(mask, atPress, 4, 0.5f, 0.6f, static_cast<float>(0.5 + px / kW), static_cast<float>(0.5 + py / kH), kW,
             kH);
    EXPECT_NEAR(mask.geom[3] * kH, 50, 1e-2);
    EXPECT_FLOAT_EQ(mask.geom[2], 0.2f);
    EXPECT_FLOAT_EQ(mask.geom[4], 30);
}

TEST(MaskGeometry, AClickedMaskGetsItsDefaultSizeAndADraggedOneKeepsItsOwn) {
    // Linear: straight down over a quarter of the height.
    LocalMask line = NewMask(1, 0.3f, 0.2f);
    GiveDefaultSize(line, kW, kH);
    EXPECT_EQ(line.geom, (std::array<float, 6>{0.3f, 0.2f, 0.3f, 0.45f, 0, 0}));
    // Radial: a circle of a fifth of the short side, feather 0.5.
    LocalMask circle = NewMask(2, 0.5f, 0.5f);
    GiveDefaultSize(circle, kW, kH);
    EXPECT_NEAR(circle.geom[2] * kW, 60, 1e-3);
    EXPECT_NEAR(circle.geom[3] * kH, 60, 1e-3);
    EXPECT_FLOAT_EQ(circle.geom[5], 0.5f);
    EXPECT_FALSE(circle.invert);
    EXPECT_FALSE(MaskHasAmounts(circle));
    // Just long or wide enough (0.03 of the short side is 9 pixels): kept.
    LocalMask drawn = NewMask(1, 0.3f, 0.2f);
    drawn.geom[2] = 0.3f + 10 / 400.0f;
    const LocalMask before = drawn;
    GiveDefaultSize(drawn, kW, kH);
    EXPECT_EQ(drawn.geom, before.geom);
    LocalMask wide = Radial(0.5f, 0.5f, 10 / 400.0f, 10 / 300.0f, 0);
    GiveDefaultSize(wide, kW, kH);
    EXPECT_FLOAT_EQ(wide.geom[2], 10 / 400.0f);
}

TEST(MaskGeometry, SliderRowsFollowThePointerWithoutSnapping) {
    // Track from 100 to 300: a jump to the pointer, and a fine drag from the press.
    EXPECT_NEAR(MaskSliderValue(0, 100, 300, 200, false, 0, 0), 0.0f, 1e-6);
    EXPECT_NEAR(MaskSliderValue(0, 100, 300, 201, false, 0, 0), 0.01f, 1e-6);  // the adjust sliders would snap to 0
    EXPECT_NEAR(MaskSliderValue(0, 100, 300, 50, false, 0, 0), -1.0f, 1e-6);
    EXPECT_NEAR(MaskSliderValue(7, 100, 300, 102, false, 0, 0), 0.01f, 1e-6);
    EXPECT_NEAR(MaskSliderValue(8, 100, 300, 400, false, 0, 0), 1.0f, 1e-6);
    EXPECT_NEAR(MaskSliderValue(0, 100, 300, 152, true, 150, 0.3f), 0.32f, 1e-6);
    EXPECT_NEAR(MaskSliderValue(8, 100, 300, 100, true, 150, 0.5f), 0.25f, 1e-6);
    EXPECT_NEAR(MaskSliderValue(0, 100, 100, 101, false, 0, 0), 1.0f, 1e-6);  // an empty track counts as 1 pixel

    EXPECT_EQ(MaskRowText(0, -0.004f), L"0.00");
    EXPECT_EQ(MaskRowText(3, -0.25f), L"-0.25");
    EXPECT_EQ(MaskRowText(8, 0.5f), L"50%");
    LocalMask mask = Radial(0.5f, 0.5f, 0.1f, 0.1f, 0, 0.3f);
    mask.amount[2] = 0.7f;
    EXPECT_FLOAT_EQ(MaskRowValue(mask, 2), 0.7f);
    EXPECT_FLOAT_EQ(MaskRowValue(mask, 8), 0.3f);
}

TEST(MaskGeometry, TheTintsSizeKeyAndBytes) {
    EXPECT_EQ(MaskTintSize(4000, 3000).width, 256);
    EXPECT_EQ(MaskTintSize(4000, 3000).height, 192);
    EXPECT_EQ(MaskTintSize(1000, 1999).width, 128);  // floored, not rounded
    EXPECT_EQ(MaskTintSize(1999, 1000).height, 128);
    EXPECT_EQ(MaskTintSize(10000, 1).height, 1);

    LocalMask mask = Radial(0.5f, 0.5f, 0.25f, 0.25f, 0);
    mask.amount[0] = -1;
    mask.amount[6] = 0.4f;
    LocalMask zeroed = mask;
    zeroed.amount.fill(0);
    EXPECT_EQ(MaskTintKey(mask, MaskTintSize(4000, 3000), 7), MaskToString(zeroed) + L"|256x192|7");
    EXPECT_EQ(MaskTintKey(mask, MaskTintSize(4000, 3000), 7), MaskTintKey(zeroed, {256, 192}, 7));
    EXPECT_NE(MaskTintKey(mask, {256, 192}, 7), MaskTintKey(mask, {256, 192}, 8));

    // Full weight at the centre, none in the corner, the same byte in all four channels.
    const MaskBitmapSize size = MaskTintSize(kW, kH);
    const std::vector<uint8_t> pixels = MaskWeightPixels(mask, kW, kH, size);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.width * size.height * 4));
    const size_t centre = (static_cast<size_t>(size.height / 2) * size.width + size.width / 2) * 4;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixels[centre + i], 255);
        EXPECT_EQ(pixels[i], 0);
    }

    EXPECT_FALSE(MaskTintShown(mask, false));
    EXPECT_TRUE(MaskTintShown(mask, true));
    EXPECT_TRUE(MaskTintShown(zeroed, false));
    zeroed.amount[7] = 0.0004f;  // too little to change anything
    EXPECT_TRUE(MaskTintShown(zeroed, false));
}

}  // namespace
