#include "app/filmstrip.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/viewer/photo_list_fixture.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"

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

using FilmstripSelectionTest = ViewerListTest;

// Compare mode keeps photo 1 on the left and shows photo 3 on the right; both
// stay framed and opaque in the strip whichever pane is selected (the right
// one right after entering compare).
TEST_F(FilmstripSelectionTest, CompareOnEitherSideSelectsBothPhotos) {
    struct Row {
        int index;
        OverlayZone hover;
        float opacity;
        bool framed;
    };
    const Row rows[] = {
        {1, OverlayZone::Photo, 1, true},         // the kept left photo
        {3, OverlayZone::Photo, 1, true},         // the right pane's photo
        {2, OverlayZone::Photo, 0.62f, false},    // a neighbour
        {2, StripPhotoZone(2), 1, false},         // a hovered neighbour: opaque, no frame
        {4, StripPhotoZone(2), 0.62f, false},
    };
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right pane selected" : "left pane selected");
        List(5, 1);
        ToggleCompare();
        ASSERT_TRUE(IsCompareActive());
        App().list.current = 3;
        SelectSide(right);
        ASSERT_EQ(CompareSelectedSide(), right ? 1 : 0);
        const StripSelection selected = FilmstripSelection();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.index);
            EXPECT_FLOAT_EQ(FilmstripThumbOpacity(row.index, selected, row.hover), row.opacity);
            EXPECT_EQ(selected.Has(row.index), row.framed);
        }
        LeaveCompareIfActive();
    }

    // Outside compare mode only the current photo is selected.
    List(5, 3);
    const StripSelection plain = FilmstripSelection();
    EXPECT_TRUE(plain.Has(3));
    EXPECT_FALSE(plain.Has(1));
    EXPECT_FLOAT_EQ(FilmstripThumbOpacity(1, plain, OverlayZone::Photo), 0.62f);
    EXPECT_FALSE(StripSelection{}.Has(-1));  // no photo: nothing is selected
}

TEST(Filmstrip, FadeAndMarks) {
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
