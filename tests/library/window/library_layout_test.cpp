// The grid's geometry: columns and tile edge, header groups and their texts, the
// scroll position after changes, and the functions that place and find tiles.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "library/window/library_layout.h"
#include "support/scoped_ui_language.h"

namespace {

// Checks how LayoutLibraryGroups turns a LibraryView's tiles into header groups, a column count, a
// tile edge and a content height, and how the scroll position follows changes of tiles, section,
// tile size and a pending top path. The fixture holds one view and one LibraryLayoutEnv. Layout
// runs the layout as is, while Relayout bumps tilesVersion first, because an unchanged version
// makes the layout keep its previous groups. GroupTileRect, TileAtPoint, TileRowPosition and
// TopVisibleTilePath are then checked against the numbers the layout produced, including that
// saving and restoring the top tile round-trip exactly.
int64_t LocalTime(WORD year, WORD month, WORD day, WORD hour = 12, WORD minute = 0) {
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    date.wHour = hour;
    date.wMinute = minute;
    FILETIME time{};
    // SystemTimeToFileTime applies no time zone, so the ticks stand for the wall-clock time given,
    // which the layout reads as local capture time.
    EXPECT_TRUE(SystemTimeToFileTime(&date, &time));
    // Joins the two 32-bit halves into one count of 100-nanosecond ticks since 1601, the form
    // assigned to LibTile::capture.
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// group stays -1 unless a test passes one; only the Similar part of GroupsAreRunsOfEqualKeys sets
// group numbers, and there they decide the groups.
LibTile Tile(const std::wstring& path, int64_t capture, int32_t group = -1) {
    LibTile tile;
    tile.path = path;
    tile.capture = capture;
    tile.group = group;
    return tile;
}

// n tiles of one day named "t0", "t1", ...
std::vector<LibTile> SameDayTiles(int n, int first = 0) {
    std::vector<LibTile> tiles;
    // All tiles are at noon on one day, so under the default day grouping they form a single
    // group; first lets later batches continue the numbering.
    for (int i = first; i < first + n; ++i) tiles.push_back(Tile(L"t" + std::to_wstring(i), LocalTime(2024, 5, 5)));
    return tiles;
}

class LibraryLayout : public testing::Test {
protected:
    void Layout() { LayoutLibraryGroups(view_, env_); }
    // Bumping tilesVersion is what makes the layout recompute; Layout alone reuses the cached
    // groups, as NothingChangedNothingRecomputed shows.
    void Relayout() {
        ++view_.tilesVersion;
        Layout();
    }
    // The bottom end of the scroll range is the content height less the viewport below the 56 px
    // top bar, and it never drops below zero.
    double MaxScroll() const { return std::max(0.0, view_.contentHeight - (env_.height - 56)); }

    LibraryView view_;
    // 1106 × 800 px at scale 1, not scanning.
    LibraryLayoutEnv env_{1106, 800, 1, false};
};

}  // namespace

TEST_F(LibraryLayout, ColumnsRoundHalvesUpAndNarrowWindowsKeepAPixel) {
    struct Case {
        double width;
        float scale;
        int32_t columns;
    } cases[] = {
        {1106, 1, 6},      // (834 + 2) / 152 = 5.5 columns
        {1105, 1, 5},      // 5.49
        {1659, 1.5f, 6},   // the same at 144 DPI
        {400, 1, 1},       // narrower than a tile
        {100, 1, 1},       // narrower than the sidebar
        {0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " scale " << c.scale);
        LibraryView view;
        view.tiles = SameDayTiles(20);
        // Each width gets a fresh view, so nothing is cached between cases.
        LayoutLibraryGroups(view, {c.width, 800, c.scale, false});
        EXPECT_EQ(view.columns, c.columns);
        EXPECT_GE(view.tileSize, 1.0f);
        // Tile 19 is the last of 20, so even at one column its rect must have area, which depends
        // on the edge of at least one pixel checked above.
        const TileRect rect = GroupTileRect(view, view.groups.at(0), 19, c.scale);
        EXPECT_GT(rect.right, rect.left);
        EXPECT_GT(rect.bottom, rect.top);
        view.scrollY = 100;  // inside the group at every width
        EXPECT_FALSE(TopVisibleTilePath(view, c.scale).empty());
    }
    LibraryView view;
    view.tiles = SameDayTiles(1);
    LayoutLibraryGroups(view, {1106, 800, 1, false});
    // Six columns share 834 px less five 2 px gaps, so the edge is 824 / 6 ≈ 137.33 px.
    EXPECT_NEAR(view.tileSize, (834.0 - 10) / 6, 1e-3);
}

TEST_F(LibraryLayout, GroupsAreRunsOfEqualKeys) {
    view_.tiles = {Tile(L"a", LocalTime(2024, 5, 5)), Tile(L"b", LocalTime(2024, 5, 6)),
                   Tile(L"c", LocalTime(2024, 5, 5, 18))};
    Layout();
    ASSERT_EQ(view_.groups.size(), 3u) << "equal days that are not adjacent make separate groups";
    view_.grouping = TileGrouping::Month;
    Relayout();
    ASSERT_EQ(view_.groups.size(), 1u);
    EXPECT_EQ(view_.groups[0].count, 3);
    EXPECT_EQ(view_.groups[0].title, L"2024年5月");
    EXPECT_EQ(view_.groups[0].subtitle, L"3 张");

    view_.grouping = TileGrouping::None;
    Relayout();
    ASSERT_EQ(view_.groups.size(), 1u);
    EXPECT_EQ(view_.groups[0].title, L"");
    EXPECT_EQ(view_.groups[0].subtitle, L"");
    // Without grouping there is no 58 px header: the group starts right after the 12 px top
    // margin, and the content ends with an 80 px bottom margin.
    EXPECT_FLOAT_EQ(view_.groups[0].top, 12);
    EXPECT_FLOAT_EQ(view_.groups[0].height, view_.tileSize) << "no header, no gap";
    EXPECT_DOUBLE_EQ(view_.contentHeight, 12 + view_.tileSize + 80);

    view_.section = LibrarySection::Similar;
    view_.tiles = {Tile(L"a", LocalTime(2024, 5, 5, 14, 3), 0), Tile(L"b", LocalTime(2024, 5, 5, 14, 4), 0),
                   Tile(L"c", LocalTime(2024, 5, 5, 14, 5), 0), Tile(L"d", LocalTime(2024, 5, 7), 1),
                   Tile(L"e", LocalTime(2024, 5, 7), 1)};
    // In Similar the groups come from each tile's group number, not from the date: a, b and c are
    // group 0, and d and e are group 1.
    Relayout();
    ASSERT_EQ(view_.groups.size(), 2u);
    EXPECT_EQ(view_.groups[0].title, L"3 张相似的照片");
    // The subtitle takes the first tile's date and minute, 14:03.
    EXPECT_EQ(view_.groups[0].subtitle, L"2024年5月5日  14:03");
    EXPECT_FLOAT_EQ(view_.groups[0].height, 58 + view_.tileSize + 36) << "Similar keeps headers under None";
    // Groups follow each other with no extra space, so the second starts where the first's height
    // ends.
    EXPECT_FLOAT_EQ(view_.groups[1].top, 12 + view_.groups[0].height);
    {
        ScopedUiLanguage english(kUiEnglish);
        Relayout();
        EXPECT_EQ(view_.groups[0].title, L"3 Similar Photos");
    }
}

TEST_F(LibraryLayout, DayHeadersNameTheDateAndTheWeekday) {
    view_.tiles = SameDayTiles(3);
    Layout();
    ASSERT_EQ(view_.groups.size(), 1u);
    EXPECT_EQ(view_.groups[0].title, L"2024年5月5日");
    EXPECT_EQ(view_.groups[0].subtitle, L"星期日 · 3 张");
    ScopedUiLanguage english(kUiEnglish);
    Relayout();
    EXPECT_EQ(view_.groups[0].title, L"May 5, 2024");
    EXPECT_EQ(view_.groups[0].subtitle, L"Sunday · 3 photos");
}

TEST_F(LibraryLayout, TileDateTextTakesTheCaptureAsLocalAlready) {
    EXPECT_EQ(TileDateText(LocalTime(2024, 5, 5, 23, 59), 1), L"2024年5月5日");
    EXPECT_EQ(TileDateText(LocalTime(2024, 5, 6, 0, 1), 1), L"2024年5月6日");
    EXPECT_EQ(TileDateText(LocalTime(2024, 12, 31, 23, 59), 0), L"2024年12月");
}

TEST_F(LibraryLayout, PlacingAndFindingTiles) {
    view_.tiles = SameDayTiles(13);
    view_.tiles.push_back(Tile(L"next", LocalTime(2024, 5, 6)));
    Layout();
    const float t = view_.tileSize;
    // The first row of the first group maps to scroll 0 rather than to 12 + 58, which keeps the
    // top margin and header in view; t5 shares that row.
    EXPECT_EQ(TileRowPosition(view_, L"t0", 1), 0) << "the first tile";
    EXPECT_EQ(TileRowPosition(view_, L"t5", 1), 0);
    // t6 opens the second row: the 12 px margin, the 58 px header, then one tile edge plus the 2
    // px gap.
    EXPECT_DOUBLE_EQ(TileRowPosition(view_, L"t6", 1), 12 + 58 + (t + 2));
    EXPECT_DOUBLE_EQ(TileRowPosition(view_, L"next", 1), view_.groups[1].top - 8) << "its header stays visible";
    EXPECT_EQ(TileRowPosition(view_, L"T0", 1), -1) << "paths compare exactly";

    view_.scrollY = 0;
    // Rects are in window pixels: the grid starts at x = 252, right of the sidebar, and y adds the
    // 56 px top bar to the group's margin and header.
    const TileRect first = GroupTileRect(view_, view_.groups[0], 0, 1);
    EXPECT_FLOAT_EQ(first.left, 252);
    EXPECT_FLOAT_EQ(first.top, 56 + 12 + 58);
    // Index 7 is row 1, column 1 of six columns, so it moves one tile-plus-gap right and one down.
    const TileRect seventh = GroupTileRect(view_, view_.groups[0], 7, 1);
    EXPECT_FLOAT_EQ(seventh.left, 252 + t + 2);
    EXPECT_FLOAT_EQ(seventh.top, first.top + t + 2);

    // TileAtPoint returns the tile's index, here 0 and 7, and -1 for any point outside every tile
    // rect.
    EXPECT_EQ(TileAtPoint(view_, 260, static_cast<int>(first.top) + 5, 1), 0);
    EXPECT_EQ(TileAtPoint(view_, static_cast<int>(seventh.left) + 3, static_cast<int>(seventh.top) + 3, 1), 7);
    EXPECT_EQ(TileAtPoint(view_, static_cast<int>(first.left + t) + 1, static_cast<int>(first.top) + 5, 1), -1)
        << "in the gap between two tiles";
    EXPECT_EQ(TileAtPoint(view_, 260, 56 + 12 + 20, 1), -1) << "in the header";
    EXPECT_EQ(TileAtPoint(view_, 100, static_cast<int>(first.top) + 5, 1), -1) << "over the sidebar";
    EXPECT_EQ(TileAtPoint(view_, 260, 40, 1), -1) << "over the top bar";

    // Scrolling to a row's own position must make its first tile the top visible one, even for a
    // tile in the second group whose position lies 8 px above the group top.
    view_.scrollY = TileRowPosition(view_, L"t6", 1);
    EXPECT_EQ(TopVisibleTilePath(view_, 1), L"t6");
    view_.scrollY = TileRowPosition(view_, L"next", 1);
    EXPECT_EQ(TopVisibleTilePath(view_, 1), L"next");
    EXPECT_EQ(TopVisibleTilePath(LibraryView(), 1), L"") << "no groups";
}

TEST_F(LibraryLayout, SectionsOpenAtTheirDefaultEnd) {
    // All and Favorites open at the bottom, and Folder opens at the top.
    for (int32_t section : {LibrarySection::All, LibrarySection::Favorites, LibrarySection::Folder}) {
        LibraryView view;
        view.section = section;
        LayoutLibraryGroups(view, env_);
        EXPECT_TRUE(view.resetScroll) << "kept while there are no tiles";
        view.tiles = SameDayTiles(100);
        // A new tilesVersion makes the layout run again and, now that there are tiles, apply the
        // pending reset once.
        ++view.tilesVersion;
        LayoutLibraryGroups(view, env_);
        EXPECT_FALSE(view.resetScroll);
        const double bottom = view.contentHeight - (800 - 56);
        EXPECT_EQ(view.scrollY, section == LibrarySection::Folder ? 0 : bottom) << section;
        // The default end is set directly, so the animation target matches and the grid does not
        // glide there.
        EXPECT_EQ(view.scrollTarget, view.scrollY);
    }
}

TEST_F(LibraryLayout, APendingTopWaitsWhileTheIndexScans) {
    view_.tiles = SameDayTiles(100);
    view_.pendingTop = L"later";
    // While the index scans, the pending path may still appear, so it is kept and the view sits at
    // its default end.
    env_.scanning = true;
    Layout();
    EXPECT_EQ(view_.pendingTop, L"later");
    EXPECT_EQ(view_.scrollY, MaxScroll()) << "the default end meanwhile";
    env_.scanning = false;
    Relayout();
    EXPECT_EQ(view_.pendingTop, L"") << "dropped once the scan ended without it";
    EXPECT_EQ(view_.scrollY, MaxScroll());

    view_.pendingTop = L"t30";
    // resetScroll set together with pendingTop: the pending path wins over the default end once it
    // is among the tiles.
    view_.resetScroll = true;
    view_.scrollY = view_.scrollTarget = 0;  // away from the bottom
    Relayout();
    EXPECT_EQ(view_.pendingTop, L"");
    EXPECT_FALSE(view_.resetScroll);
    EXPECT_EQ(TopVisibleTilePath(view_, 1), L"t30");

    // Coming from a view at its bottom, the restored section ends at its bottom too.
    view_.pendingTop = L"t30";
    view_.scrollY = view_.scrollTarget = MaxScroll();
    Relayout();
    EXPECT_EQ(view_.pendingTop, L"");
    EXPECT_EQ(view_.scrollY, MaxScroll());
}

TEST_F(LibraryLayout, ANewTileSizeKeepsTheTopPhoto) {
    struct Case {
        double cell;
        double width;
    } cases[] = {{200, 1106}, {90, 1106}, {420, 1106}, {150, 700}, {70, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " width " << c.width);
        LibraryView view;
        view.tiles = SameDayTiles(200);
        LayoutLibraryGroups(view, env_);
        // Once the tile size changes, t42 may sit mid-row, so the check accepts any top path whose
        // row holds it.
        view.scrollY = view.scrollTarget = TileRowPosition(view, L"t42", 1);
        ASSERT_EQ(TopVisibleTilePath(view, 1), L"t42");
        view.cellSize = c.cell;
        LayoutLibraryGroups(view, {c.width, 800, 1, false});
        const std::wstring top = TopVisibleTilePath(view, 1);
        // Paths are "t" plus the index, so dropping the first character gives the top-left tile's
        // index.
        const int index = std::stoi(top.substr(1));
        EXPECT_TRUE(index <= 42 && index + view.columns > 42) << "t42 is in the top row, which starts at " << index;
    }
}

TEST_F(LibraryLayout, AtTheBottomNewPhotosStayInView) {
    view_.tiles = SameDayTiles(100);
    Layout();
    ASSERT_EQ(view_.scrollY, MaxScroll());
    // Thirty more tiles on the same day lengthen the content; a view at the bottom moves with it.
    for (LibTile& tile : SameDayTiles(30, 100)) view_.tiles.push_back(tile);
    Relayout();
    EXPECT_EQ(view_.scrollY, MaxScroll());
    EXPECT_EQ(view_.scrollTarget, MaxScroll());

    view_.scrollY = view_.scrollTarget = 100;  // away from the bottom
    for (LibTile& tile : SameDayTiles(30, 130)) view_.tiles.push_back(tile);
    Relayout();
    EXPECT_EQ(view_.scrollY, 100);

    // Folder opens at the top, so being at the bottom gives no stickiness, and scrollY keeps its
    // old number.
    view_.section = LibrarySection::Folder;  // opens at the top: no sticking to the bottom
    view_.scrollY = view_.scrollTarget = MaxScroll();
    for (LibTile& tile : SameDayTiles(30, 160)) view_.tiles.push_back(tile);
    const double oldBottom = view_.scrollY;
    Relayout();
    EXPECT_EQ(view_.scrollY, oldBottom);
}

TEST_F(LibraryLayout, NothingChangedNothingRecomputed) {
    view_.tiles = SameDayTiles(10);
    Layout();
    // A marker in a computed field shows whether the next layout rebuilt the groups.
    view_.groups[0].title = L"marker";
    env_.height = 500;  // the height is not part of the cache key
    Layout();
    EXPECT_EQ(view_.groups[0].title, L"marker");
    Relayout();
    EXPECT_NE(view_.groups[0].title, L"marker");
}

TEST_F(LibraryLayout, EveryRowIsFoundAgainAtItsOwnPosition) {
    // The top tile saved at shutdown is restored by TileRowPosition and saved
    // again by TopVisibleTilePath: the two must agree, or it creeps a row per run.
    for (float scale : {1.0f, 1.25f, 1.5f}) {
        for (double width : {700.0, 1106.0, 1333.0, 2561.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " width " << width);
            LibraryView view;
            for (int day = 1; day <= 4; ++day)
                for (int i = 0; i < 7 * day; ++i)
                    view.tiles.push_back(
                        Tile(std::to_wstring(day) + L"/" + std::to_wstring(i), LocalTime(2024, 5, day)));
            // Window sizes are scaled by the DPI factor, so the width in DIPs stays as listed.
            LayoutLibraryGroups(view, {width * scale, 800 * scale, scale, false});
            for (const TileGroup& group : view.groups) {
                // Steps through each row's first tile; rows end differently per group because the
                // days hold 7, 14, 21 and 28 tiles.
                for (int32_t i = 0; i < group.count; i += view.columns) {
                    const std::wstring& path = view.tiles[group.first + i].path;
                    view.scrollY = TileRowPosition(view, path, scale);
                    EXPECT_EQ(TopVisibleTilePath(view, scale), path);
                }
            }
        }
    }
}
