/*
 * Checks ToneCurve's point handling: Normalize sorts, clamps, snaps, thins and pads a point list
 * to at most sixteen points from (0, 0) or a snapped start to the end at x = 1. Eval interpolates
 * without overshooting, Sample evaluates at evenly spaced inputs, AddPoint refuses points too
 * close to others or beyond the sixteen slots, and IsIdentity allows a small tolerance. Curve
 * writes raw slots without normalizing, so each test chooses whether to run Normalize first, and
 * PointsOf reads back the first count slots.
 */
#include "edit/engine/recipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<float, float>>;

// count takes the full list length even beyond 16, while only the first 16 points are stored and
// every other slot is zeroed.
ToneCurve Curve(const Points& points) {
    ToneCurve curve;
    curve.count = static_cast<int>(points.size());
    curve.x.fill(0.0f);
    curve.y.fill(0.0f);
    for (size_t i = 0; i < points.size() && i < 16; ++i) {
        curve.x[i] = points[i].first;
        curve.y[i] = points[i].second;
    }
    return curve;
}

Points PointsOf(const ToneCurve& curve) {
    Points points;
    for (int i = 0; i < curve.count; ++i) points.emplace_back(curve.x[i], curve.y[i]);
    return points;
}

// Worked cases: 0.305 lies within 0.01 of 0.3, so the later point goes; 0.995 yields to the end at
// 1; 0.0003 snaps to 0 and 0.9996 to 1. (1.4, −0.2) clamps to (1, 0) and becomes the end, and a
// (0, 0) start is added. Points with equal x keep their input order.
TEST(ToneCurve, NormalizeBringsAnyListIntoShape) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Points in;
        Points out;
    } cases[] = {
        {"no points", {}, {{0, 0}, {1, 1}}},
        {"one point", {{0.5f, 0.7f}}, {{0, 0}, {0.5f, 0.7f}, {1, 1}}},
        {"start snapped to 0", {{0.0003f, 0.2f}, {0.6f, 0.6f}}, {{0, 0.2f}, {0.6f, 0.6f}, {1, 1}}},
        {"too close dropped", {{0, 0}, {0.3f, 0.2f}, {0.305f, 0.9f}, {1, 1}}, {{0, 0}, {0.3f, 0.2f}, {1, 1}}},
        {"end replaces its neighbour", {{0, 0}, {0.995f, 0.5f}, {1, 1}}, {{0, 0}, {1, 1}}},
        {"not finite dropped", {{nan, 0.5f}, {0.4f, inf}, {0.5f, 0.4f}}, {{0, 0}, {0.5f, 0.4f}, {1, 1}}},
        {"clamped into 0..1", {{1.4f, -0.2f}}, {{0, 0}, {1, 0}}},
        {"sorted, ties keep order", {{0.7f, 0.1f}, {0.2f, 0.3f}, {0.2f, 0.9f}}, {{0, 0}, {0.2f, 0.3f}, {0.7f, 0.1f}, {1, 1}}},
        {"end snapped to 1", {{0, 0.1f}, {0.9996f, 0.8f}}, {{0, 0.1f}, {1, 0.8f}}},
    };
    for (const Case& c : cases) {
        ToneCurve curve = Curve(c.in);
        curve.Normalize();
        EXPECT_EQ(PointsOf(curve), c.out) << c.name;
        // The slot at index count must read 0, which shows that slots past the kept points are
        // cleared.
        EXPECT_EQ(curve.x[curve.count], 0.0f) << c.name;  // slots beyond count cleared
    }
}

TEST(ToneCurve, NormalizeReadsAtMostSixteenSlotsAndKeepsSixteen) {
    ToneCurve curve = Curve({});
    curve.count = 20;  // only 16 slots exist; the count is clamped
    // Sixteen inner points from 0.05 to 0.95, 0.06 apart, plus the two ends make 18, so two must
    // go to keep 16. A second Normalize must change nothing.
    for (int i = 0; i < 16; ++i) {
        curve.x[i] = 0.05f + 0.06f * i;
        curve.y[i] = 0.5f;
    }
    curve.Normalize();  // 16 inner points plus (0, 0) and (1, 1): two middle ones go
    EXPECT_EQ(curve.count, 16);
    EXPECT_EQ(curve.x[0], 0.0f);
    EXPECT_EQ(curve.x[15], 1.0f);
    for (int i = 1; i < 16; ++i) EXPECT_GE(curve.x[i] - curve.x[i - 1], 0.01f);
    ToneCurve again = curve;
    again.Normalize();
    EXPECT_EQ(PointsOf(again), PointsOf(curve));
}

TEST(ToneCurve, EvalFollowsThePointsWithoutOvershoot) {
    EXPECT_FLOAT_EQ(ToneCurve{}.Eval(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ToneCurve{}.Eval(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Curve({{0.5f, 0.5f}}).Eval(1.5f), 1.0f);  // one point: the input, clamped

    // A steep rise from 0.2 to 0.5 next to a near-flat stretch is where a smooth curve could
    // overshoot. The curve must never fall, must stay within each segment's y range, and must pass
    // through every point.
    const ToneCurve rising = Curve({{0, 0}, {0.2f, 0.5f}, {0.25f, 0.55f}, {0.6f, 0.6f}, {1, 1}});
    float previous = -1.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float x = i / 1000.0f;
        const float y = rising.Eval(x);
        EXPECT_GE(y, previous) << x;
        previous = y;
        for (int k = 0; k + 1 < rising.count; ++k) {
            if (x >= rising.x[k] && x <= rising.x[k + 1]) {
                EXPECT_GE(y, rising.y[k] - 1e-6f) << x;
                EXPECT_LE(y, rising.y[k + 1] + 1e-6f) << x;
            }
        }
    }
    for (int k = 0; k < rising.count; ++k) EXPECT_NEAR(rising.Eval(rising.x[k]), rising.y[k], 1e-6f);
}

TEST(ToneCurve, SampleFillsEvenlySpacedInputs) {
    std::vector<float> table(256, -1.0f);
    // Sample places sample i at i / (n − 1), so 256 samples of the identity give i / 255. One
    // sample is Eval(0), and zero samples write nothing.
    ToneCurve{}.Sample(table.data(), 256);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(table[i], i / 255.0f, 1e-6f);

    float one = -1.0f;
    ToneCurve{}.Sample(&one, 1);
    EXPECT_EQ(one, 0.0f);

    float untouched = -1.0f;
    ToneCurve{}.Sample(&untouched, 0);
    EXPECT_EQ(untouched, -1.0f);

    float ramp[3];
    Curve({}).Sample(ramp, 3);
    EXPECT_EQ(ramp[1], 0.5f);

    const ToneCurve s = Curve({{0, 0}, {0.5f, 0.7f}, {1, 1}});
    float sampled[129];
    // With 129 samples, index 64 is x = 0.5, the middle point's 0.7, and index 32 is x = 0.25.
    s.Sample(sampled, 129);
    EXPECT_FLOAT_EQ(sampled[64], 0.7f);
    EXPECT_FLOAT_EQ(sampled[32], s.Eval(0.25f));
}

TEST(ToneCurve, AddPointKeepsDistanceFromEndsAndNeighbours) {
    ToneCurve curve;
    EXPECT_TRUE(curve.AddPoint(0.5f, 0.6f));
    EXPECT_EQ(PointsOf(curve), (Points{{0, 0}, {0.5f, 0.6f}, {1, 1}}));
    // Points 0.015 or less from an existing point, including the ends at 0 and 1, are refused and
    // leave count at 3.
    for (auto [x, y] : Points{{0.51f, 0.6f}, {0.485f, 0.2f}, {0.005f, 0.1f}, {0.01f, 0.1f}, {0.995f, 0.9f}, {0.99f, 0.9f}}) {
        EXPECT_FALSE(curve.AddPoint(x, y)) << x;
    }
    EXPECT_FALSE(curve.AddPoint(std::numeric_limits<float>::quiet_NaN(), 0.5f));
    EXPECT_EQ(curve.count, 3);
    EXPECT_TRUE(curve.AddPoint(0.25f, 1.5f));  // y is clamped
    EXPECT_EQ(PointsOf(curve), (Points{{0, 0}, {0.25f, 1}, {0.5f, 0.6f}, {1, 1}}));

    ToneCurve full;
    full.count = 16;
    for (int i = 0; i < 16; ++i) full.x[i] = full.y[i] = i / 15.0f;
    // With all sixteen slots in use, every new point is refused.
    for (float x : {0.03f, 0.1f, 0.5f, 0.97f}) EXPECT_FALSE(full.AddPoint(x, 0.5f)) << x;
    EXPECT_EQ(full.count, 16);
}

TEST(ToneCurve, IdentityWithinTwoThousandthsWhateverTheCount) {
    EXPECT_TRUE(Curve({}).IsIdentity());
    // Each y is within 0.002 of its x (at most 0.0019 off), so the curve counts as the identity;
    // 0.503 at 0.5 is 0.003 off, so that curve does not.
    EXPECT_TRUE(Curve({{0, 0.0015f}, {0.3f, 0.3019f}, {0.7f, 0.6985f}, {1, 1}}).IsIdentity());
    EXPECT_FALSE(Curve({{0, 0}, {0.5f, 0.503f}, {1, 1}}).IsIdentity());
}

}  // namespace
