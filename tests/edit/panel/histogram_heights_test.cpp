// Display heights of the histograms, the fade between two sets of them and
// the re-binning through the master curve.
#include "edit/panel/histogram_heights.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Fills the output with -1 first, so a level that HistogramDisplayValues leaves unwritten shows up
// as -1 instead of passing as a zero height.
std::vector<float> Heights(const std::vector<float>& bins, double pixelCount) {
    std::vector<float> out(kHistogramLevels, -1.0f);
    HistogramDisplayValues(bins.data(), pixelCount, out.data());
    return out;
}

// All 5000 pixels sit on inner level 100, so the peak is drawn at 0.94 and each direct neighbour
// at half of it (0.47). Level 98, two steps away, stays at zero.
TEST(HistogramHeights, OneInnerLevelReaches94PercentAndItsNeighboursHalfOfThat) {
    std::vector<float> bins(kHistogramLevels, 0.0f);
    bins[100] = 5000;
    const std::vector<float> out = Heights(bins, 5000);
    EXPECT_FLOAT_EQ(out[100], 0.94f);
    EXPECT_FLOAT_EQ(out[99], 0.47f);
    EXPECT_FLOAT_EQ(out[101], 0.47f);
    EXPECT_FLOAT_EQ(out[98], 0.0f);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

// Every pixel on level 0: level 1 gets the 0.94 peak, level 0 itself is drawn at the full 1.0, and
// level 2 stays empty.
TEST(HistogramHeights, AllBlackDrawsLevelOneAt94AndCutsLevelZeroAtTheTop) {
    std::vector<float> bins(kHistogramLevels, 0.0f);
    bins[0] = 300;
    const std::vector<float> out = Heights(bins, 300);
    EXPECT_FLOAT_EQ(out[1], 0.94f);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST(HistogramHeights, NothingCountedGivesABaseline) {
    const std::vector<float> zeros(kHistogramLevels, 0.0f);
    std::vector<float> full(kHistogramLevels, 0.0f);
    full[40] = 10;
    // Covers empty bins with a real pixel count, and filled bins with a pixel count of 0. Both
    // must give exact zeros, with no division producing anything else.
    for (const std::vector<float>& out : {Heights(zeros, 100), Heights(full, 0)}) {
        for (float v : out) EXPECT_EQ(v, 0.0f);
    }
}

TEST(HistogramHeights, FadeEasesOver150MsAndReducedMotionJumps) {
    struct Case {
        double now, start;
        bool reduced;
        double expected;
    };
    // Progress is 0 at the start, 0.5 after 75 ms and 1 at 150 ms. Later times stay at 1. Reduced
    // motion, or a start of -1, gives 1 at once.
    const Case cases[] = {
        {1000, 1000, false, 0.0}, {1075, 1000, false, 0.5}, {1150, 1000, false, 1.0},
        {1500, 1000, false, 1.0}, {1000, 1000, true, 1.0},  {1000, -1, false, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HistogramFadeProgress(c.now, c.start, c.reduced), c.expected) << c.now << " " << c.start;
    const float from[2] = {0.2f, 1.0f}, to[2] = {0.6f, 0.0f};
    float out[2];
    // Linear mix at 0.25: 0.2 + 0.25 × (0.6 − 0.2) = 0.3, and 1.0 + 0.25 × (0 − 1) = 0.75.
    BlendHistogramHeights(from, to, 0.25, out, 2);
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[1], 0.75f);
}

TEST(HistogramHeights, RebinningFollowsTheMasterCurveAndKeepsEveryCount) {
    std::vector<float> bins(kHistogramLevels);
    // Counts 1, 2, 3 and so on make every bin distinct and non-zero, so any moved or merged count
    // changes the result.
    std::iota(bins.begin(), bins.end(), 1.0f);
    std::vector<float> out(kHistogramLevels);
    // A default ToneCurve must map each level onto itself, leaving the bins unchanged.
    RebinThroughCurve(bins.data(), ToneCurve{}, out.data());
    EXPECT_EQ(out, bins);

    ToneCurve lift;  // a straight line from (0, 0.5) to (1, 1)
    lift.y[0] = 0.5f;
    RebinThroughCurve(bins.data(), lift, out.data());
    EXPECT_FLOAT_EQ(out[128], bins[0] + bins[1]);  // 127.5 and 128 both round to 128
    for (int i = 0; i < 128; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    // The lifted curve only moves counts between levels, so the total is the same before and
    // after.
    EXPECT_FLOAT_EQ(std::accumulate(out.begin(), out.end(), 0.0f), std::accumulate(bins.begin(), bins.end(), 0.0f));
}

}  // namespace
