// The pure halves of the library painter: the walk over the prefetch window and
// its wanted list, the requests and the eviction after it, the empty-state and
// footer texts, the wheel and the tile badges.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "library/window/library_layout.h"
#include "library/window/library_paint.h"
#include "support/scoped_ui_language.h"

namespace {

// n tiles of one day, laid out at 1106 × 656 px, scale 1, no headers.
LibraryView LaidOutView(int n) {
    // Checks the painter's pure steps without drawing. WalkLibraryGrid lists the tiles and headers
    // inside the visible area plus one visible height of prefetch on each side, and gathers the
    // paths still lacking bitmaps into a wanted list. FinishThumbRequests stores that list when it
    // changed and evicts unseen bitmaps past a limit. Further tests pin the empty-state and footer
    // texts, how ApplyLibraryWheel scrolls the grid or sidebar or resizes tiles, the format badges
    // and the thumbnail fade. LaidOutView builds a header-less grid of n tiles with one capture
    // time at 1106 × 656 px for the walk tests.
    LibraryView view;
    view.grouping = TileGrouping::None;
    for (int i = 0; i < n; ++i) {
        LibTile tile;
        tile.path = L"p" + std::to_wstring(i);
        // One capture time for all tiles, so only their count matters.
        tile.capture = 133'000'000'000'000'000LL;
        view.tiles.push_back(tile);
    }
    // Laid out once here; a test that changes grouping bumps tilesVersion before laying out again.
    LayoutLibraryGroups(view, LibraryLayoutEnv{1106, 656, 1, false});
    return view;
}

}  // namespace

TEST(LibraryPaint, WantedListPutsOnScreenTilesFirstThenThePrefetchWindow) {
    LibraryView view = LaidOutView(600);
    // Far down the grid, so tiles exist both above and below the prefetch window.
    view.scrollY = view.scrollTarget = 3000;
    // An entry in tileBitmaps keeps a path out of the wanted list, as the end of this test shows.
    view.tileBitmaps[view.tiles[static_cast<size_t>(view.groups[0].first)].path] = {};
    GridWalk walk;
    WalkLibraryGrid(view, 656, 1, walk);

    std::vector<std::wstring> onScreen, offScreen;
    int above = 0, below = 0;
    for (const GridTileSpot& spot : walk.tiles) {
        const std::wstring& path = view.tiles[static_cast<size_t>(spot.index)].path;
        // One visible height is 600 px here, 656 less the 56 px top bar; the walk stays within
        // that distance of the window, with a pixel of slack.
        EXPECT_GE(spot.rect.bottom, -600.0f - 1) << "within one visible height above";
        EXPECT_LE(spot.rect.top, 656 + 600.0f + 1) << "and one below";
        if (spot.rect.bottom < 0) ++above;
        if (spot.rect.top > 656) ++below;
        (spot.onScreen ? onScreen : offScreen).push_back(path);
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(walk.tiles.front().index, 0) << "tiles far above are never looked at";
    EXPECT_LT(walk.tiles.back().index, 599) << "the walk stops below the window";
    // The wanted list is the on-screen paths first, then the prefetch ones, each in walk order.
    std::vector<std::wstring> expected = onScreen;
    expected.insert(expected.end(), offScreen.begin(), offScreen.end());
    EXPECT_EQ(walk.wanted, expected);
    EXPECT_TRUE(walk.headers.empty()) << "no headers without grouping";

    // A changed list is stored with its cursor reset to 0, and the call reports that it is to be
    // sent.
    EXPECT_TRUE(FinishThumbRequests(view, walk));
    EXPECT_EQ(view.wantedThumbs, expected);
    EXPECT_EQ(view.wantedCursor, 0u);
    WalkLibraryGrid(view, 656, 1, walk);
    EXPECT_FALSE(FinishThumbRequests(view, walk)) << "an unchanged list is not sent again";

    // Once every wanted path has a bitmap, nothing is wanted.
    for (const std::wstring& path : expected) view.tileBitmaps[path] = {};
    WalkLibraryGrid(view, 656, 1, walk);
    EXPECT_TRUE(walk.wanted.empty());
    EXPECT_TRUE(FinishThumbRequests(view, walk)) << "a list that became empty is sent too";
    EXPECT_TRUE(view.wantedThumbs.empty());
}

TEST(LibraryPaint, HeadersOnScreenAreListedWhenGrouped) {
    LibraryView view = LaidOutView(30);
    view.grouping = TileGrouping::Day;
    ++view.tilesVersion;
    LayoutLibraryGroups(view, LibraryLayoutEnv{1106, 656, 1, false});
    view.scrollY = 0;
    GridWalk walk;
    WalkLibraryGrid(view, 656, 1, walk);
    ASSERT_EQ(walk.headers.size(), 1u);
    EXPECT_FLOAT_EQ(walk.headers[0].y, 56 + view.groups[0].top);
    EXPECT_EQ(walk.tiles.size(), 30u);
}

TEST(LibraryPaint, BitmapsBeyond400ExtraAreEvictedUnlessSeen) {
    LibraryView view = LaidOutView(2000);
    view.scrollY = 0;
    GridWalk walk;
    WalkLibraryGrid(view, 656, 1, walk);
    const size_t seen = walk.tiles.size();
    ASSERT_GT(seen, 0u);
    // Every seen tile plus 400 far ones: all kept.
    for (size_t i = 0; i < seen; ++i) view.tileBitmaps[view.tiles[static_cast<size_t>(walk.tiles[i].index)].path] = {};
    // 400 tiles far below anything the walk saw.
    for (int i = 1500; i < 1900; ++i) view.tileBitmaps[view.tiles[static_cast<size_t>(i)].path] = {};
    FinishThumbRequests(view, walk);
    // Up to 400 unseen bitmaps stay.
    EXPECT_EQ(view.tileBitmaps.size(), seen + 400);
    // One more: every bitmap the paint did not see goes.
    view.tileBitmaps[L"p1900"] = {};
    FinishThumbRequests(view, walk);
    EXPECT_EQ(view.tileBitmaps.size(), seen);
    // Seen tiles keep their bitmaps.
    EXPECT_EQ(view.tileBitmaps.count(view.tiles[static_cast<size_t>(walk.tiles[0].index)].path), 1u);
}

TEST(LibraryPaint, EmptyStateTextFollowsTheFirstConditionThatHolds) {
    ScopedUiLanguage language(kUiSimplified);
    struct Case {
        int32_t section;
        std::wstring label;
        uint32_t ratingMask;
        bool scanning;
        bool similarDone;
        std::wstring text;
    };
    // Each case isolates one branch: a scan in All wins over the rest, a label filter other than *
    // comes before a rating filter, and each section has its own text, with Similar's and Folder's
    // following their progress.
    const Case cases[] = {
        {LibrarySection::All, L"*", 0, true, false, L"正在查找照片…（已看过 12,345 个文件）"},
        {LibrarySection::Favorites, L"red", 2, false, false,
         L"没有符合筛选条件的照片\n点击左侧颜色标签或上方星级筛选更改条件"},
        {LibrarySection::Favorites, L"*", 2, false, false, L"没有符合星级的照片\n点击右上角的星级筛选可返回全部照片"},
        {LibrarySection::Favorites, L"*", 0, true, false, L"还没有收藏的照片\n看图时按 . 就能收藏"},
        {LibrarySection::Hidden, L"*", 0, false, false, L"没有隐藏的照片"},
        {LibrarySection::Similar, L"*", 0, false, true,
         L"没有相似的照片\n连拍和同一场景拍了好几张的照片，会在这里一组一组地列出来"},
        {LibrarySection::Similar, L"*", 0, false, false, L"正在查找相似的照片…（1,200 / 34,000）"},
        {LibrarySection::AlbumBase + 3, L"*", 0, false, false, L"这个相册是空的"},
        {LibrarySection::Folder, L"*", 0, true, false, L"正在查找照片…"},
        {LibrarySection::Folder, L"*", 0, false, false, L"这个文件夹里没有照片"},
        {LibrarySection::All, L"*", 0, false, false, L"这里还没有照片\n点左边的「添加文件夹…」把放照片的文件夹加进来"},
    };
    for (const Case& c : cases) {
        LibraryView view;
        view.section = c.section;
        view.labelFilter = c.label;
        view.ratingMask = c.ratingMask;
        LibraryEmptyInputs in;
        in.scanning = c.scanning;
        // Counts are printed with thousands separators: 12,345, 1,200 and 34,000.
        in.scannedCount = 12345;
        in.similarDone = c.similarDone;
        in.similarChecked = 1200;
        in.similarTotal = 34000;
        EXPECT_EQ(LibraryEmptyText(view, in), c.text);
    }
    EXPECT_EQ(LibraryFooterText(5), L"5 张照片");
    EXPECT_EQ(LibraryFooterText(10000), L"10,000 张照片");
}

TEST(LibraryPaint, WheelScrollsGridAndSidebarAndCtrlResizesTiles) {
    LibraryView view;
    view.contentHeight = 5000;
    view.sideContentHeight = 1000;
    view.scrollTarget = 1000;
    // x = 600 lies over the grid: one notch up moves the target 140 px, from 1000 to 860, and
    // stamps scrollbarShownAt with the time given, 42.
    EXPECT_EQ(ApplyLibraryWheel(view, 1, false, 600, 656, 1, 42), WheelEffect::Animate);
    EXPECT_EQ(view.scrollTarget, 860);
    EXPECT_EQ(view.scrollY, 0) << "only the target moves; the grid glides";
    EXPECT_EQ(view.scrollbarShownAt, 42);
    // Half a notch down at scale 2 is 70 DIPs, or 140 px, back to 1000.
    ApplyLibraryWheel(view, -0.5, false, 600, 656, 2, 42);
    EXPECT_EQ(view.scrollTarget, 1000) << "fine wheels count fractions, in DIPs";
    // The target clamps at 0.
    ApplyLibraryWheel(view, 100, false, 600, 656, 1, 42);
    EXPECT_EQ(view.scrollTarget, 0);

    // x = 100 lies over the sidebar, which scrolls 80 px per notch with no animation.
    EXPECT_EQ(ApplyLibraryWheel(view, -1, false, 100, 656, 1, 42), WheelEffect::Repaint);
    EXPECT_EQ(view.sideScroll, 80) << "the sidebar moves at once";
    // Clamped to the sidebar content less its viewport of 656 − 48 px: 1000 − 608 = 392.
    ApplyLibraryWheel(view, -100, false, 100, 656, 1, 42);
    EXPECT_EQ(view.sideScroll, 1000 - (656 - 48));

    // Ctrl turns notches into tile size: 150 × 1.15 = 172.5, dividing by 1.15 goes back, and the
    // size is clamped to 70–420.
    EXPECT_EQ(ApplyLibraryWheel(view, 1, true, 600, 656, 1, 42), WheelEffect::Repaint);
    EXPECT_DOUBLE_EQ(view.cellSize, 172.5);
    ApplyLibraryWheel(view, -1, true, 600, 656, 1, 42);
    EXPECT_NEAR(view.cellSize, 150, 1e-9);
    ApplyLibraryWheel(view, 50, true, 600, 656, 1, 42);
    EXPECT_EQ(view.cellSize, 420);
    ApplyLibraryWheel(view, -50, true, 600, 656, 1, 42);
    EXPECT_EQ(view.cellSize, 70);
}

TEST(LibraryPaint, FormatBadgeAndThumbnailFade) {
    LibTile raw{L"D:\\a.DNG"};
    // A jpg with a raw file listed alongside shows both formats in a wider badge.
    LibTile pair{L"D:\\b.jpg", {L"D:\\b.cr3"}};
    LibTile jpeg{L"D:\\c.jpeg"};
    // Extension checks ignore case, so .DNG counts as raw.
    EXPECT_STREQ(TileFormatBadge(raw).text, L"RAW");
    EXPECT_EQ(TileFormatBadge(raw).width, 42);
    EXPECT_STREQ(TileFormatBadge(pair).text, L"RAW+JPG");
    EXPECT_EQ(TileFormatBadge(pair).width, 76);
    EXPECT_EQ(TileFormatBadge(jpeg).text, nullptr);

    // The fade runs linearly over 250 units of the clock passed in, from the start time given: 125
    // units in, the opacity is 0.5.
    EXPECT_EQ(ThumbnailOpacity(1000, 1000, false), 0);
    EXPECT_FLOAT_EQ(ThumbnailOpacity(1125, 1000, false), 0.5f);
    EXPECT_EQ(ThumbnailOpacity(1250, 1000, false), 1);
    EXPECT_EQ(ThumbnailOpacity(1000, 1000, true), 1) << "reduced animation: no fade";
}
