#include "viewer/slide_frames.h"

#include <gtest/gtest.h>

namespace {

// A slide whose edits cannot be rendered shows the plain photo: waiting for a
// rendering that fails on every try would hold the slideshow on it for good.
TEST(SlideFrames, OnlyASuccessfulRenderingReplacesThePlainPhoto) {
    EXPECT_TRUE(UseRenderedSlide(EditedSlide::Rendered));
    EXPECT_FALSE(UseRenderedSlide(EditedSlide::Failed));
    EXPECT_FALSE(UseRenderedSlide(EditedSlide::NoEdits));
}

TEST(SlideFrames, MovingAFrameHandsOverItsBitmapAndImage) {
    SlideFrame a;
    a.image = std::make_shared<Image>();
    a.seed = 7;
    a.clockMs = 120;
    SlideFrame b = std::move(a);
    EXPECT_TRUE(b.image);
    EXPECT_EQ(b.seed, 7u);
    b.Release();
    EXPECT_FALSE(b.image);
    EXPECT_FALSE(b.HasBitmap());
    EXPECT_EQ(b.clockMs, 0);
}

}  // namespace
