#include "ui/hud_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/scoped_ui_language.h"

TEST(HudDraw, StarOutlineAlternatesOuterAndInnerPointsFromStraightUp) {
    auto points = StarOutlinePoints(100, 50, 10);
    EXPECT_NEAR(points[0].x, 100, 1e-4);
    EXPECT_NEAR(points[0].y, 40, 1e-4);
    // Point 1 at -54 degrees on the inner radius, point 2 at -18 on the outer.
    EXPECT_NEAR(points[1].x, 100 + 5.5 * std::cos(-54 * 3.14159265358979 / 180), 1e-4);
    EXPECT_NEAR(points[1].y, 50 + 5.5 * std::sin(-54 * 3.14159265358979 / 180), 1e-4);
    EXPECT_NEAR(points[2].x, 100 + 10 * std::cos(-18 * 3.14159265358979 / 180), 1e-4);
    // Point 5 is the inner point straight down; the star is mirror-symmetric.
    EXPECT_NEAR(points[5].x, 100, 1e-4);
    EXPECT_NEAR(points[5].y, 55.5, 1e-4);
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR(points[static_cast<size_t>(i)].x - 100, 100 - points[static_cast<size_t>(10 - i)].x, 1e-4);
        EXPECT_NEAR(points[static_cast<size_t>(i)].y, points[static_cast<size_t>(10 - i)].y, 1e-4);
    }
}

TEST(HudDraw, HeartIsMirroredAboutItsCentreWithTheDipAboveAndTheTipBelow) {
    const float cx = 100, cy = 50, r = 16;  // one unit of the curve per pixel
    auto points = HeartOutlinePoints(cx, cy, r);
    // Index 0 is the dip between the lobes, the middle index the tip, a quarter
    // round the widest points.
    EXPECT_NEAR(points[0].x, cx, 1e-4);
    EXPECT_NEAR(points[0].y, cy - 7.5f, 1e-4);
    EXPECT_NEAR(points[kHeartPointCount / 2].x, cx, 1e-4);
    EXPECT_NEAR(points[kHeartPointCount / 2].y, cy + 14.5f, 1e-3);
    EXPECT_NEAR(points[kHeartPointCount / 4].x, cx + r, 1e-4);
    EXPECT_NEAR(points[3 * kHeartPointCount / 4].x, cx - r, 1e-4);
    float top = cy;
    for (size_t i = 1; i < kHeartPointCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x - cx, cx - points[kHeartPointCount - i].x, 1e-4);
        EXPECT_NEAR(points[i].y, points[kHeartPointCount - i].y, 1e-4);
        EXPECT_LE(std::abs(points[i].x - cx), r + 1e-4);
        top = std::min(top, points[i].y);
    }
    // The lobes rise above the dip, about as far above the centre as the tip is below.
    EXPECT_LT(top, points[0].y - 5);
    EXPECT_NEAR(cy - top, 14.5f, 0.5f);
}

TEST(HudDraw, RibbonHangsFromTheTopRightCorner) {
    auto p = LabelRibbonPoints(D2D1::RectF(0, 10, 200, 100), 2);
    const float expected[5][2] = {{168, 20}, {184, 20}, {184, 44}, {176, 38}, {168, 44}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(p[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(p[i].y, expected[i][1]) << i;
    }
}

TEST(HudDraw, LabelColorFindsTheFirstColourNamedAnywhere) {
    struct Case {
        const wchar_t* label;
        bool found;
        float red;
    } cases[] = {
        {L"Red", true, 0.93f},       {L"DARK RED", true, 0.93f}, {L"红色", true, 0.93f},
        {L"Yellow", true, 0.96f},    {L"绿", true, 0.36f},       {L"Blue", true, 0.30f},
        {L"紫色", true, 0.66f},      {L"greenred", true, 0.93f},  // red is tested first
        {L"Approved", false, 0},     {L"", false, 0},            {L"__neutral", false, 0},
    };
    for (const Case& c : cases) {
        D2D1_COLOR_F color{};
        EXPECT_EQ(LabelColor(c.label, color), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(color.r, c.red);
            EXPECT_FLOAT_EQ(color.a, 1);
        }
    }
}

TEST(HudDraw, RatingBadgeText) {
    ScopedUiLanguage simplified(kUiSimplified);
    EXPECT_EQ(RatingBadgeText(-1), L"已拒绝");
    EXPECT_EQ(RatingBadgeText(0), L"☆☆☆☆☆");
    EXPECT_EQ(RatingBadgeText(2), L"★★☆☆☆");
    EXPECT_EQ(RatingBadgeText(7), L"★★★★★");
}
