// The curve editor's edits on a given curve area, one pixel per DIP: grabbing,
// adding, dragging and removing points, the black, white and grey point
// picks, and the colour under a point of the picture.
#include "edit/panel/curve_edits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 256 pixels square, so a curve unit is 256 pixels.
constexpr D2D1_RECT_F kArea{100, 100, 356, 356};

float ScreenX(float x) { return kArea.left + 256 * x; }
float ScreenY(float y) { return kArea.bottom - 256 * y; }

ToneCurve Curve(std::initializer_list<std::pair<float, float>> points) {
    ToneCurve c;
    c.count = 0;
    for (auto [x, y] : points) {
        c.x[c.count] = x;
        c.y[c.count] = y;
        ++c.count;
    }
    return c;
}

TEST(CurveEdits, APressWithinTenGrabsTheNearestPointAndTheFirstOfEquals) {
    const ToneCurve c = Curve({{0, 0}, {0.5f, 0.5f}, {0.53f, 0.53f}, {1, 1}});
    EXPECT_EQ(NearestCurvePoint(c, kArea, ScreenX(0.5f) - 6, ScreenY(0.5f) + 6, 10), 1);  // 8.5 away
    EXPECT_EQ(NearestCurvePoint(c, kArea, ScreenX(0.5f) - 8, ScreenY(0.5f) + 8, 10), -1);  // 11.3 away
    EXPECT_EQ(NearestCurvePoint(c, kArea, 233, 223, 10), 2);  // 7.1 from one, 3.8 from the other
    const ToneCurve twins = Curve({{0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}});
    EXPECT_EQ(NearestCurvePoint(twins, kArea, ScreenX(0.5f), ScreenY(0.5f), 10), 1);
    EXPECT_EQ(NearestCurvePoint(c, kArea, kArea.right, kArea.top, 10), 3);  // the end points too
}

TEST(CurveEdits, AClickNearTheCurveAddsOnItAndAFarOneAtThePointer) {
    ToneCurve c;
    const int onCurve = AddCurvePointAtClick(c, kArea, ScreenX(0.25f), ScreenY(0.25f) - 5, 12);
    ASSERT_EQ(onCurve, 1);
    EXPECT_FLOAT_EQ(c.x[1], 0.25f);
    EXPECT_FLOAT_EQ(c.y[1], 0.25f);
    const int atPointer = AddCurvePointAtClick(c, kArea, ScreenX(0.75f), ScreenY(0.75f) - 30, 12);
    ASSERT_EQ(atPointer, 2);
    EXPECT_FLOAT_EQ(c.x[2], 0.75f);
    EXPECT_FLOAT_EQ(c.y[2], 0.75f + 30.0f / 256);
    EXPECT_EQ(c.count, 4);
}

TEST(CurveEdits, ARefusedClickAddsNothing) {
    ToneCurve c;
    EXPECT_EQ(AddCurvePointAtClick(c, kArea, kArea.left + 1, ScreenY(0.5f), 12), -1);  // at the black end
    EXPECT_EQ(AddCurvePointAtClick(c, kArea, ScreenX(0.5f), ScreenY(0.5f), 12), 1);
    EXPECT_EQ(AddCurvePointAtClick(c, kArea, ScreenX(0.51f), ScreenY(0.1f), 12), -1);  // beside a point
    ToneCurve full;
    full.count = kMaxCurvePoints;
    for (int i = 0; i < kMaxCurvePoints; ++i) full.x[i] = full.y[i] = i / 15.0f;
    EXPECT_EQ(AddCurvePointAtClick(full, kArea, ScreenX(0.1f), ScreenY(0.9f), 12), -1);
    EXPECT_EQ(full.count, kMaxCurvePoints);
    EXPECT_EQ(c.count, 3);
}

TEST(CurveEdits, AnInteriorPointDraggedOutIsRemovedAndComesBackWithThePointer) {
    const ToneCurve atPress = Curve({{0, 0}, {0.25f, 0.3f}, {0.5f, 0.5f}, {1, 1}});
    const D2D1_POINT_2F press{ScreenX(0.5f), ScreenY(0.5f)};
    const ToneCurve out = DraggedCurve(atPress, 2, kArea, press, {press.x, kArea.bottom + 25}, 20);
    ASSERT_EQ(out.count, 3);
    EXPECT_FLOAT_EQ(out.x[2], 1.0f);
    EXPECT_EQ(out.x[3], 0.0f);  // the freed slot is cleared
    const ToneCurve inside = DraggedCurve(atPress, 2, kArea, press, {press.x + 32, kArea.bottom + 15}, 20);
    ASSERT_EQ(inside.count, 4);
    EXPECT_FLOAT_EQ(inside.x[2], 0.625f);
    EXPECT_FLOAT_EQ(inside.y[2], 0.0f);
    for (D2D1_POINT_2F outside : {D2D1_POINT_2F{kArea.left - 21, press.y}, D2D1_POINT_2F{kArea.right + 21, press.y},
                                  D2D1_POINT_2F{press.x, kArea.top - 21}})
        EXPECT_EQ(DraggedCurve(atPress, 2, kArea, press, outside, 20).count, 3);
}

TEST(CurveEdits, EndsMoveOnlyVerticallyAndPointsKeepTheirNeighboursApart) {
    const ToneCurve atPress = Curve({{0, 0}, {0.25f, 0.3f}, {0.5f, 0.5f}, {1, 1}});
    const D2D1_POINT_2F end{ScreenX(1), ScreenY(1)};
    const ToneCurve top = DraggedCurve(atPress, 3, kArea, end, {end.x - 100, end.y + 64}, 20);
    EXPECT_EQ(top.count, 4);
    EXPECT_FLOAT_EQ(top.x[3], 1.0f);
    EXPECT_FLOAT_EQ(top.y[3], 0.75f);
    const ToneCurve bottom = DraggedCurve(atPress, 0, kArea, {ScreenX(0), ScreenY(0)}, {kArea.left + 300, 0}, 20);
    EXPECT_EQ(bottom.count, 4);  // far outside: an end point never goes
    EXPECT_FLOAT_EQ(bottom.x[0], 0.0f);
    EXPECT_FLOAT_EQ(bottom.y[0], 1.0f);
    const D2D1_POINT_2F p{ScreenX(0.5f), ScreenY(0.5f)};
    EXPECT_FLOAT_EQ(DraggedCurve(atPress, 2, kArea, p, {p.x - 140, p.y}, 20).x[2], 0.26f);
    EXPECT_FLOAT_EQ(DraggedCurve(atPress, 2, kArea, p, {p.x + 140, p.y}, 20).x[2], 0.99f);
    EXPECT_FLOAT_EQ(DraggedCurve(atPress, 2, kArea, p, {p.x, p.y - 200}, 20).y[2], 1.0f);
    // Each step starts from the press: moving back lands where it began.
    EXPECT_FLOAT_EQ(DraggedCurve(atPress, 2, kArea, p, p, 20).x[2], 0.5f);
}

TEST(CurveEdits, BlackAndWhitePoints) {
    struct Case {
        bool black;
        float luma;
        ToneCurve before;
        ToneCurve expected;
    };
    const Case cases[] = {
        // luma 0.01: the points at or below 0.03 go; no point is added so near black.
        {true, 0.01f, Curve({{0, 0.1f}, {0.03f, 0.2f}, {0.2f, 0.3f}, {1, 1}}), Curve({{0, 0}, {0.2f, 0.3f}, {1, 1}})},
        {true, 0.2f, Curve({{0, 0.1f}, {0.15f, 0.2f}, {0.5f, 0.6f}, {1, 1}}),
         Curve({{0, 0}, {0.2f, 0}, {0.5f, 0.6f}, {1, 1}})},
        {true, 0.97f, Curve({{0, 0}, {0.5f, 0.6f}, {1, 1}}), Curve({{0, 0}, {0.9f, 0}, {1, 1}})},  // at most 0.9
        // luma 0.995: the points at or above 0.975 go; the end is (1, 1) and nothing is added.
        {false, 0.995f, Curve({{0, 0}, {0.5f, 0.4f}, {0.975f, 0.9f}, {1, 0.8f}}), Curve({{0, 0}, {0.5f, 0.4f}, {1, 1}})},
        {false, 0.7f, Curve({{0, 0}, {0.5f, 0.4f}, {0.8f, 0.9f}, {1, 0.8f}}),
         Curve({{0, 0}, {0.5f, 0.4f}, {0.7f, 1}, {1, 1}})},
        {false, 0.02f, Curve({{0, 0}, {0.5f, 0.4f}, {1, 1}}), Curve({{0, 0}, {0.1f, 1}, {1, 1}})},  // at least 0.1
    };
    for (const Case& c : cases) {
        ToneCurve curve = c.before;
        if (c.black) SetBlackPoint(curve, c.luma);
        else SetWhitePoint(curve, c.luma);
        ASSERT_EQ(curve.count, c.expected.count) << c.black << " " << c.luma;
        for (int i = 0; i < kMaxCurvePoints; ++i) {
            EXPECT_FLOAT_EQ(curve.x[i], c.expected.x[i]) << c.luma << " point " << i;
            EXPECT_FLOAT_EQ(curve.y[i], c.expected.y[i]) << c.luma << " point " << i;
        }
    }
}

TEST(CurveEdits, AGreyPointMapsEachUsableChannelToTheMean) {
    std::array<ToneCurve, kCurveCount> curves{};
    curves[2] = Curve({{0, 0}, {0.42f, 0.3f}, {0.6f, 0.7f}, {1, 1}});  // green: the point at 0.42 is within 0.04
    SetGreyPoint(curves, 0.4f, 0.45f, 0.99f);
    const float mean = (0.4f + 0.45f + 0.99f) / 3;
    EXPECT_EQ(curves[0].count, 2);
    ASSERT_EQ(curves[1].count, 3);
    EXPECT_FLOAT_EQ(curves[1].x[1], 0.4f);
    EXPECT_FLOAT_EQ(curves[1].y[1], mean);
    ASSERT_EQ(curves[2].count, 4);
    EXPECT_FLOAT_EQ(curves[2].x[1], 0.45f);
    EXPECT_FLOAT_EQ(curves[2].y[1], mean);
    EXPECT_FLOAT_EQ(curves[2].x[2], 0.6f);
    EXPECT_EQ(curves[3].count, 2);  // blue at 0.99 is left alone
    // The sample passes through the master curve first.
    std::array<ToneCurve, kCurveCount> lifted{};
    lifted[0].y[0] = 0.5f;  // v' = 0.5 + v / 2
    SetGreyPoint(lifted, 0.2f, 0.4f, 0.6f);
    EXPECT_FLOAT_EQ(lifted[1].x[1], 0.6f);
    EXPECT_FLOAT_EQ(lifted[3].y[1], 0.7f);
}

TEST(CurveEdits, TheColourUnderAPointIsThe3x3MeanCutAtTheEdges) {
    EXPECT_EQ(PictureIndexAt(-5, 100, 40), 0);
    EXPECT_EQ(PictureIndexAt(50, 100, 40), 20);
    EXPECT_EQ(PictureIndexAt(99.9f, 100, 40), 39);
    EXPECT_EQ(PictureIndexAt(150, 100, 40), 39);
    EXPECT_EQ(PictureIndexAt(10, 0, 40), 39);  // an empty extent counts as one pixel

    // 4 x 3 pixels, red = 10 * column, green = 100 + row, blue 255.
    std::vector<uint8_t> bgra;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            bgra.insert(bgra.end(), {255, static_cast<uint8_t>(100 + row), static_cast<uint8_t>(10 * column), 255});
    float rgb[3];
    ASSERT_TRUE(MeanOfBlock(bgra.data(), bgra.size(), 4, 3, 1, 1, rgb));
    EXPECT_FLOAT_EQ(rgb[0], 10 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[1], 101 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[2], 1.0f);
    ASSERT_TRUE(MeanOfBlock(bgra.data(), bgra.size(), 4, 3, 3, 0, rgb));  // the corner: four pixels
    EXPECT_FLOAT_EQ(rgb[0], 25 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[1], 100.5f / 255.0f);
    EXPECT_FALSE(MeanOfBlock(bgra.data(), bgra.size() - 1, 4, 3, 1, 1, rgb));
    EXPECT_FALSE(MeanOfBlock(bgra.data(), bgra.size(), 0, 3, 0, 0, rgb));
    EXPECT_FALSE(MeanOfBlock(nullptr, 0, 4, 3, 0, 0, rgb));
}

}  // namespace
