#include "app/filmstrip.h"

#include <gtest/gtest.h>

#include <set>

namespace {

Image Thumb(uint32_t w, uint32_t h, bool ok = true) {
    Image image;
    image.ok = ok;
    image.width = w;
    image.height = h;
    return image;
}

TEST(Filmstrip, ThumbnailWidthFollowsTheAspectWithinLimits) {
    Image panorama = Thumb(300, 100), tall = Thumb(100, 300), square = Thumb(60, 60), wide = Thumb(90, 60);
    Image failed = Thumb(300, 100, false), empty = Thumb(300, 0);
    EXPECT_FLOAT_EQ(ThumbWidthFor(&panorama, 1), 120);
    EXPECT_FLOAT_EQ(ThumbWidthFor(&tall, 1), 30);
    EXPECT_FLOAT_EQ(ThumbWidthFor(&square, 2), 120);
    EXPECT_FLOAT_EQ(ThumbWidthFor(&wide, 1), 90);
    EXPECT_FLOAT_EQ(ThumbWidthFor(nullptr, 1), 90);  // not decoded yet
    EXPECT_FLOAT_EQ(ThumbWidthFor(&failed, 1), 90);
    EXPECT_FLOAT_EQ(ThumbWidthFor(&empty, 1), 90);
}

TEST(Filmstrip, OnePhotoIsCentred) {
    auto rects = LayoutFilmstrip(1000, 800, 0, 1, 1, [](int) { return 90.0f; });
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].id, 0);
    EXPECT_FLOAT_EQ(rects[0].left, 455);
    EXPECT_FLOAT_EQ(rects[0].right, 545);
    EXPECT_FLOAT_EQ(rects[0].top, 724);  // 76 DIP above the bottom
    EXPECT_FLOAT_EQ(rects[0].bottom, 784);
    EXPECT_TRUE(LayoutFilmstrip(1000, 800, -1, 1, 1, [](int) { return 90.0f; }).empty());
}

TEST(Filmstrip, OrderAndReachOfTheNeighbours) {
    // 100 photos, current 50, thumbnails 30 px: a wide window is capped at 25 a side.
    auto wide = LayoutFilmstrip(10000, 800, 50, 100, 1, [](int) { return 30.0f; });
    ASSERT_EQ(wide.size(), 51u);
    EXPECT_EQ(wide[0].id, 50);
    EXPECT_EQ(wide[1].id, 51);
    EXPECT_EQ(wide[25].id, 75);
    EXPECT_EQ(wide[26].id, 49);
    EXPECT_EQ(wide[50].id, 25);
    EXPECT_FLOAT_EQ(wide[1].left, wide[0].right + 6);
    EXPECT_FLOAT_EQ(wide[26].right, wide[0].left - 6);

    // A narrow window stops at its edges; the last one on each side may overhang.
    auto narrow = LayoutFilmstrip(400, 800, 50, 100, 1, [](int) { return 90.0f; });
    std::set<int> ids;
    for (const ZoneRect& r : narrow) ids.insert(r.id);
    EXPECT_EQ(ids, (std::set<int>{48, 49, 50, 51, 52}));
    for (const ZoneRect& r : narrow) {
        if (r.id == 52) {
            EXPECT_GT(r.right, 400);
        }
        if (r.id == 48) {
            EXPECT_LT(r.left, 0);
        }
    }

    // Near the list's start there is nothing to the left.
    auto first = LayoutFilmstrip(10000, 800, 0, 3, 1, [](int) { return 90.0f; });
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].id, 2);
}

TEST(Filmstrip, OpacityFadeAndMarks) {
    EXPECT_FLOAT_EQ(FilmstripThumbOpacity(3, 3, -1, OverlayZone::Photo), 1);
    EXPECT_FLOAT_EQ(FilmstripThumbOpacity(1, 3, 1, OverlayZone::Photo), 1);  // compare left pane
    EXPECT_FLOAT_EQ(FilmstripThumbOpacity(4, 3, -1, StripPhotoZone(4)), 1);
    EXPECT_FLOAT_EQ(FilmstripThumbOpacity(4, 3, -1, StripPhotoZone(5)), 0.62f);

    EXPECT_FLOAT_EQ(StripFadeIn(1000, -1), 1);
    EXPECT_FLOAT_EQ(StripFadeIn(1000, 1000), 0);
    EXPECT_FLOAT_EQ(StripFadeIn(1125, 1000), 0.5f);
    EXPECT_FLOAT_EQ(StripFadeIn(2000, 1000), 1);

    ZoneRect r{0, 100, 700, 190, 760};
    StripStars three = LayoutStripStars(r, 3, 1);
    EXPECT_EQ(three.count, 3);
    EXPECT_FLOAT_EQ(three.band.top, 743);
    EXPECT_FLOAT_EQ(three.radius, 4.95f);  // cell 11
    EXPECT_FLOAT_EQ(three.centres[0].x, 108.5f);
    EXPECT_FLOAT_EQ(three.centres[2].x, 130.5f);
    EXPECT_FLOAT_EQ(three.centres[0].y, 752);
    // A 30 px thumbnail squeezes five stars into its width.
    StripStars narrow = LayoutStripStars(ZoneRect{0, 0, 0, 30, 60}, 7, 1);
    EXPECT_EQ(narrow.count, 5);
    EXPECT_FLOAT_EQ(narrow.radius, 0.45f * 4.8f);
    EXPECT_LE(narrow.centres[4].x + narrow.radius, 30);
    EXPECT_EQ(LayoutStripStars(r, 0, 1).count, 0);
    EXPECT_EQ(LayoutStripStars(r, -1, 1).count, 0);  // a reject shows the veil, no stars

    auto x = RejectCross(r, 2);
    EXPECT_FLOAT_EQ(x[0].x, 131);
    EXPECT_FLOAT_EQ(x[0].y, 716);
    EXPECT_FLOAT_EQ(x[1].x, 159);
    EXPECT_FLOAT_EQ(x[1].y, 744);
    EXPECT_FLOAT_EQ(x[2].y, 744);
    EXPECT_FLOAT_EQ(x[3].y, 716);
}

}  // namespace
