/*
 * Checks the pure placement and blending rules of frame painting. These are where the first GDI
 * frame lands, which Direct2D interpolation a scale gets, how the outgoing photo fades in a
 * crossfade, and where a photo lands in its pane.
 */
#include "app/frame_paint.h"

#include <gtest/gtest.h>

TEST(FramePaint, GdiFirstFrameFitsWithoutEnlarging) {
    // A 1500 x 1000 photo in 1280 x 800 scales by min(0.853, 0.8) = 0.8 to 1200 x 800, centred at
    // x (1280 - 1200) / 2 = 40; shrinking turns halftone on.
    GdiPlacement big = PlaceGdiFirstFrame(1280, 800, 6000, 1500, 1000);
    EXPECT_EQ(big.x, 40);
    EXPECT_EQ(big.y, 0);
    EXPECT_EQ(big.width, 1200);
    EXPECT_EQ(big.height, 800);
    EXPECT_TRUE(big.halftone);

    // A photo smaller than the window keeps its size and is centred: (1280 - 300) / 2 = 490 and
    // (800 - 200) / 2 = 300, with no halftone.
    GdiPlacement small = PlaceGdiFirstFrame(1280, 800, 300, 300, 200);
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.height, 200);
    EXPECT_EQ(small.x, 490);
    EXPECT_EQ(small.y, 300);
    EXPECT_FALSE(small.halftone);

    // All-zero sizes give a zero width.
    GdiPlacement none = PlaceGdiFirstFrame(0, 0, 0, 0, 0);
    EXPECT_EQ(none.width, 0);
}

// Cubic is used only below 1:1 and only when the second flag is off; linear covers 1 to 4 and
// nearest neighbour applies at 5.
TEST(FramePaint, InterpolationFollowsScale) {
    EXPECT_EQ(PhotoInterpolation(0.5, false), D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC);
    EXPECT_EQ(PhotoInterpolation(0.5, true), D2D1_INTERPOLATION_MODE_LINEAR);
    EXPECT_EQ(PhotoInterpolation(1.0, false), D2D1_INTERPOLATION_MODE_LINEAR);
    EXPECT_EQ(PhotoInterpolation(4.0, false), D2D1_INTERPOLATION_MODE_LINEAR);
    EXPECT_EQ(PhotoInterpolation(5.0, false), D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
}

// Full opacity until the crossfade's midpoint, then linear to zero: at 0.75 it is 1 - (0.75 - 0.5)
// / 0.5 = 0.5.
TEST(FramePaint, OutgoingPhotoStaysOpaqueForHalfTheCrossfade) {
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(0.0), 1.0);
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(0.5), 1.0);
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(0.75), 0.5);
    EXPECT_DOUBLE_EQ(CrossfadeOutOpacity(1.0), 0.0);
}

TEST(FramePaint, PhotoLandsAboutTheViewCentreInItsPane) {
    struct Case {
        double vw, vh, pane, s, cx, cy, iw, ih;
        D2D1_RECT_F rect;
    } cases[] = {
        // a 4000 x 3000 photo fitted into 1280 x 800 at 0.2667: centred
        {1280, 800, 0, 800.0 / 3000, 2000, 1500, 4000, 3000, {106.666664f, 0, 1173.33337f, 800}},
        // 1:1 about a point near the top-left corner
        {1280, 800, 0, 1, 640, 400, 4000, 3000, {0, 0, 4000, 3000}},
        // compare mode: the right pane starts at 641
        {639, 800, 641, 0.5, 400, 300, 800, 600, {760.5f, 250, 1160.5f, 550}},
    };
    for (const Case& c : cases) {
        // The expected rectangles follow left = pane + vw / 2 - cx * s. In the third case that is
        // 641 + 319.5 - 400 * 0.5 = 760.5, and the top is 400 - 300 * 0.5 = 250.
        D2D1_RECT_F r = PhotoDestination(c.vw, c.vh, c.pane, c.s, c.cx, c.cy, c.iw, c.ih);
        EXPECT_NEAR(r.left, c.rect.left, 1e-3);
        EXPECT_NEAR(r.top, c.rect.top, 1e-3);
        EXPECT_NEAR(r.right, c.rect.right, 1e-3);
        EXPECT_NEAR(r.bottom, c.rect.bottom, 1e-3);
    }
}
