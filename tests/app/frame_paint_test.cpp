#include "app/frame_paint.h"

#include <gtest/gtest.h>

TEST(FramePaint, GdiFirstFrameFitsWithoutEnlarging) {
    GdiPlacement big = PlaceGdiFirstFrame(1280, 800, 6000, 1500, 1000);
    EXPECT_EQ(big.x, 40);
    EXPECT_EQ(big.y, 0);
    EXPECT_EQ(big.width, 1200);
    EXPECT_EQ(big.height, 800);
    EXPECT_TRUE(big.halftone);

    GdiPlacement small = PlaceGdiFirstFrame(1280, 800, 300, 300, 200);
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.height, 200);
    EXPECT_EQ(small.x, 490);
    EXPECT_EQ(small.y, 300);
    EXPECT_FALSE(small.halftone);

    GdiPlacement none = PlaceGdiFirstFrame(0, 0, 0, 0, 0);
    EXPECT_EQ(none.width, 0);
}

TEST(FramePaint, InterpolationFollowsScale) {
    EXPECT_EQ(PhotoInterpolation(0.5, false), D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC);
    EXPECT_EQ(PhotoInterpolation(0.5, true), D2D1_INTERPOLATION_MODE_LINEAR);
    EXPECT_EQ(PhotoInterpolation(1.0, false), D2D1_INTERPOLATION_MODE_LINEAR);
    EXPECT_EQ(PhotoInterpolation(4.0, false), D2D1_INTERPOLATION_MODE_LINEAR);
    EXPECT_EQ(PhotoInterpolation(5.0, false), D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
}

TEST(FramePaint, OutgoingPhotoStaysOpaqueForHalfTheCrossfade) {
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(0.0), 1.0);
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(0.5), 1.0);
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(0.75), 0.5);
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(1.0), 0.0);
}
