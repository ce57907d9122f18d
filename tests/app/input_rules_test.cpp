/*
 * Tests the input rules the viewer applies to wheel deltas, star-rating commands, pointer moves
 * and screen-edge hot zones. Each takes everything it needs as arguments.
 */
#include "app/input_rules.h"

#include <gtest/gtest.h>

// Positive deltas page back. Three deltas of 40 sum to 120 and give one step back with nothing
// left over. −360 gives three steps forward, while −100 is too small for a step and waits in
// remainder for more.
TEST(InputRules, WheelNotchesBecomeStepsAndRemainderCarries) {
    int remainder = 0;
    EXPECT_EQ(TakeWheelSteps(remainder, 40), 0);
    EXPECT_EQ(TakeWheelSteps(remainder, 40), 0);
    EXPECT_EQ(TakeWheelSteps(remainder, 40), -1);  // three smooth ticks page back once
    EXPECT_EQ(remainder, 0);
    EXPECT_EQ(TakeWheelSteps(remainder, -360), 3);
    EXPECT_EQ(TakeWheelSteps(remainder, -100), 0);
    EXPECT_EQ(remainder, -100);
}

TEST(InputRules, SameStarKeyClearsRating) {
    // The cases fit command 39 + n for n stars, with 39 itself clearing. A command equal to the
    // current rating turns into 39, and any other value passes through unchanged.
    EXPECT_EQ(ToggleStarCommand(42, 3), 39);
    EXPECT_EQ(ToggleStarCommand(42, 2), 42);
    EXPECT_EQ(ToggleStarCommand(40, 1), 39);
    EXPECT_EQ(ToggleStarCommand(44, 5), 39);
    EXPECT_EQ(ToggleStarCommand(45, 6), 45);  // not a star command
    EXPECT_EQ(ToggleStarCommand(42, -1), 42);
}

TEST(InputRules, OnlyMovesOverTwoPixelsCount) {
    // The cases fit a threshold above 2 px: a 2 px step and a 1 px diagonal are ignored, while 3
    // px on one axis counts.
    EXPECT_FALSE(IsSignificantMove(10, 10, 12, 10));
    EXPECT_FALSE(IsSignificantMove(10, 10, 11, 11));
    EXPECT_TRUE(IsSignificantMove(10, 10, 13, 10));
    EXPECT_TRUE(IsSignificantMove(-1, -1, 100, 100));
}

TEST(InputRules, EdgeBands) {
    EdgeBands bands{56, 100, 130};
    EXPECT_TRUE(InEdgeBand(640, 111, 1280, 800, bands));   // under twice the top bar
    EXPECT_FALSE(InEdgeBand(640, 112, 1280, 800, bands));
    EXPECT_TRUE(InEdgeBand(640, 641, 1280, 800, bands));   // above the filmstrip band
    EXPECT_FALSE(InEdgeBand(640, 640, 1280, 800, bands));
    // The side bands are 130 px wide, the third field, at each side. x 129 and 1151 are inside,
    // and 1150 is outside.
    EXPECT_TRUE(InEdgeBand(129, 400, 1280, 800, bands));
    EXPECT_TRUE(InEdgeBand(1151, 400, 1280, 800, bands));
    EXPECT_FALSE(InEdgeBand(1150, 400, 1280, 800, bands));
}
