#include "viewer/compare_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ComparePanes, HalfWidthMinusTheGapWithTheGapBetween) {
    const ComparePanes p = ComparePaneGeometry(1000, 600, 2);
    EXPECT_EQ(p.paneWidth, 499);
    EXPECT_EQ(p.left.right, 499);
    EXPECT_EQ(p.right.left, 501);
    EXPECT_EQ(p.right.right, 1000);
    EXPECT_EQ(p.gap.left, 499);
    EXPECT_EQ(p.gap.right, 501);
    EXPECT_EQ(p.left.bottom, 600);
    const ComparePanes tiny = ComparePaneGeometry(1, 10, 2);
    EXPECT_EQ(tiny.paneWidth, 1);  // never below one pixel
    EXPECT_EQ(CompareSideAt(499, 1000), 0);
    EXPECT_EQ(CompareSideAt(500, 1000), 1);
}

TEST(CompareLeftPlacement, FitsCentredAndFollowsTheRightPanesZoom) {
    // 4000 x 3000 in a 500 x 600 pane: fit 0.125, centred vertically.
    const LeftPanePlacement fit = CompareLeftPlacement(4000, 3000, 500, 600, {});
    EXPECT_DOUBLE_EQ(fit.scale, 0.125);
    EXPECT_DOUBLE_EQ(fit.left, 0);
    EXPECT_DOUBLE_EQ(fit.top, (600 - 375) / 2.0);
    EXPECT_DOUBLE_EQ(fit.width, 500);

    // Right pane at 4x its fit, looking at the top-left quarter point.
    const LeftPanePlacement zoomed = CompareLeftPlacement(4000, 3000, 500, 600, {0.25, 0.25, 4});
    EXPECT_DOUBLE_EQ(zoomed.scale, 0.5);
    EXPECT_DOUBLE_EQ(250 - zoomed.left, 1000 * 0.5);  // photo x 1000 at the pane's centre
    EXPECT_DOUBLE_EQ(300 - zoomed.top, 750 * 0.5);

    // Looking past the edge: the view stays inside the photo.
    const LeftPanePlacement edge = CompareLeftPlacement(4000, 3000, 500, 600, {0.0, 1.0, 4});
    EXPECT_DOUBLE_EQ(edge.left, 0);
    EXPECT_DOUBLE_EQ(edge.top + edge.height, 600);

    // Zoomed out below the fit on the right: the left stays at its own fit.
    const LeftPanePlacement below = CompareLeftPlacement(4000, 3000, 500, 600, {0.5, 0.5, 0.5});
    EXPECT_DOUBLE_EQ(below.scale, 0.125);

    // A small photo is never enlarged to fit.
    EXPECT_DOUBLE_EQ(CompareLeftPlacement(200, 100, 500, 600, {}).scale, 1.0);
    EXPECT_EQ(CompareLeftPlacement(0, 100, 500, 600, {}).scale, 0);
}

}  // namespace
