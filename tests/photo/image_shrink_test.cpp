#include "photo/image_shrink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Image Grey(uint32_t width, uint32_t height, std::vector<uint8_t> levels) {
    Image image;
    image.ok = true;
    image.width = width;
    image.height = height;
    image.fullWidth = 6000;
    image.fullHeight = 4000;
    image.rating = 3;
    image.needsSharp = true;
    for (uint8_t level : levels)
        for (int c = 0; c < 4; ++c) image.pixels.push_back(c == 3 ? 255 : level);
    return image;
}

}  // namespace

TEST(ImageShrink, EachPixelAveragesWhatItCovers) {
    // 4 x 2 into a box 2 high and 2 wide: 2 x 1, each the mean of a 2 x 2 block.
    const Image source = Grey(4, 2, {0, 100, 10, 20, 200, 101, 30, 40});
    const Image thumb = ShrinkImage(source, 2, 2);
    ASSERT_EQ(thumb.width, 2u);
    ASSERT_EQ(thumb.height, 1u);
    ASSERT_EQ(thumb.pixels.size(), 8u);
    EXPECT_EQ(thumb.pixels[0], 100);  // (0 + 100 + 200 + 101) / 4, rounded
    EXPECT_EQ(thumb.pixels[3], 255);
    EXPECT_EQ(thumb.pixels[4], 25);
    EXPECT_EQ(thumb.fullWidth, 6000u);  // what is known about the photo comes along
    EXPECT_EQ(thumb.rating, 3);
    EXPECT_FALSE(thumb.needsSharp);
}

TEST(ImageShrink, NothingToShrink) {
    const Image small = Grey(2, 1, {7, 9});
    Image failed = small;
    failed.ok = false;
    Image shortPixels = Grey(1, 1, {7});
    shortPixels.width = 2;  // says two pixels, holds one
    for (const Image& source : {small, failed, shortPixels}) {
        const Image out = ShrinkImage(source, 100, 100);
        EXPECT_EQ(out.width, source.width);
        EXPECT_EQ(out.pixels.size(), source.pixels.size());
        EXPECT_EQ(out.ok, source.ok);
    }
    EXPECT_EQ(ShrinkImage(shortPixels, 1, 1).pixels.size(), 4u);  // too few pixels: left alone
}
