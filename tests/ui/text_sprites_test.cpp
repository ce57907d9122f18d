/*
 * Checks how PlaceTextSprite snaps a floating rectangle to whole pixels, keeping the leftover left
 * and top offsets in quarter pixels, for whole, fractional, negative, empty and window-sized
 * rectangles; refused placements only compare ok.
 */
#include "ui/text_sprites.h"

#include <gtest/gtest.h>

TEST(TextSprites, PlacementKeepsTheSubPixelOffsetToAQuarterPixel) {
    struct Case {
        D2D1_RECT_F rect;
        bool ok;
        // A fraction of 0.9 nears four quarters, so it carries into the next pixel with quarter 0;
        // -0.3 is 0.7 past -1, which rounds to 3 quarters.
        int left, top, quarterX, quarterY, width, height;
    } cases[] = {
        {{10, 20, 110, 50}, true, 10, 20, 0, 0, 100, 30},
        {{10.25f, 20.5f, 110.25f, 50.5f}, true, 10, 20, 1, 2, 101, 31},
        {{10.9f, 20.1f, 50, 40}, true, 11, 20, 0, 0, 40, 20},  // .9 rounds into the next pixel
        {{-5.75f, -0.3f, 20, 10}, true, -6, -1, 1, 3, 26, 12},  // off the top-left edge
        {{0, 0, 0, 20}, false, 0, 0, 0, 0, 0, 0},               // empty
        {{0, 0, 1000, 900}, false, 0, 0, 0, 0, 1000, 900},      // a whole-window message: drawn plainly
    };
    for (const Case& c : cases) {
        const TextSpritePlacement at = PlaceTextSprite(c.rect);
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top);
        EXPECT_EQ(at.ok, c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(at.left, c.left);
        EXPECT_EQ(at.top, c.top);
        EXPECT_EQ(at.quarterX, c.quarterX);
        EXPECT_EQ(at.quarterY, c.quarterY);
        EXPECT_EQ(at.width, c.width);
        EXPECT_EQ(at.height, c.height);
    }
}
