// The grid geometry input and painting share: the scrollbar thumb, dragging it,
// gliding to a tile's row and the similar groups' buttons.
#include <gtest/gtest.h>

#include "library/window/library_grid.h"
#include "library/window/library_layout.h"

namespace {

// A laid-out view: rows of 100 px tiles with 2 px gaps, one group per entry of
// counts, 4 columns; headers only when grouped.
LibraryView GridView(std::vector<int32_t> counts, int32_t grouping = TileGrouping::Day) {
    // Each group spans a 58 px header when grouped, ceil(count / 4) rows of 100 px with 2 px gaps,
    // and 36 px below when grouped; the first group starts at 12 and the content ends 80 below the
    // last. A group of 8 thus takes 58 + 200 + 2 + 36 = 296.
    LibraryView view;
    view.grouping = grouping;
    view.columns = 4;
    view.tileSize = 100;
    const float header = grouping == TileGrouping::None ? 0 : 58;
    float y = 12;
    int32_t first = 0;
    for (int32_t count : counts) {
        TileGroup group;
        group.first = first;
        group.count = count;
        const int32_t rows = (count + 3) / 4;
        group.top = y;
        group.height = header + rows * 100 + (rows - 1) * 2 + (header > 0 ? 36 : 0);
        y += group.height;
        first += count;
        view.groups.push_back(group);
    }
    view.tiles.resize(static_cast<size_t>(first));
    view.contentHeight = y + 80;
    return view;
}

}  // namespace

// The track starts 56 below the top, so a height of 556 leaves 500 visible and a height of 40
// none. The thumb is visible² over content height, and its top runs over the rest of the track: at
// scroll 500 of 500 it sits 250 lower. At scale 2 the 56 and the 40 DIP minimum both double: 444
// visible, thumb 80, top 112.
TEST(LibraryGrid, ScrollbarThumbIsProportionalAtLeast40DipAndFollowsTheScroll) {
    LibraryView view;
    float top = -1, size = -1;
    view.contentHeight = 500;
    EXPECT_FALSE(ScrollbarThumbRect(view, 556, 1, top, size)) << "everything fits";
    EXPECT_FALSE(ScrollbarThumbRect(view, 40, 1, top, size)) << "no visible track";

    view.contentHeight = 1000;
    view.scrollY = 0;
    ASSERT_TRUE(ScrollbarThumbRect(view, 556, 1, top, size));
    EXPECT_FLOAT_EQ(size, 250);  // 500² / 1000
    EXPECT_FLOAT_EQ(top, 56);
    view.scrollY = 500;  // the end
    ASSERT_TRUE(ScrollbarThumbRect(view, 556, 1, top, size));
    EXPECT_FLOAT_EQ(top, 56 + 250);

    view.contentHeight = 100000;
    view.scrollY = 0;
    ASSERT_TRUE(ScrollbarThumbRect(view, 556, 2, top, size));  // 444 px visible at scale 2
    EXPECT_FLOAT_EQ(size, 80) << "40 DIP at least";
    EXPECT_FLOAT_EQ(top, 112);
}

TEST(LibraryGrid, DraggingTheThumbKeepsTheGrabPointAndTrackPressesCentreIt) {
    LibraryView view;
    view.contentHeight = 2000;
    const double height = 556;  // visible 500, thumb 125, track 375
    float top = 0, size = 0;

    // A press on the thumb keeps the offset between pointer and thumb top.
    view.scrollY = 300;
    ASSERT_TRUE(ScrollbarThumbRect(view, height, 1, top, size));
    view.scrollbarGrabOffset = 20;
    // The thumb top is truncated to whole pixels, and with 1500 of scroll over 375 of track one
    // pixel is worth 4 of scroll, the tolerance below.
    const int32_t pressY = static_cast<int32_t>(top) + 20;
    ScrollbarDragTo(view, pressY, height, 1, 5000);
    EXPECT_NEAR(view.scrollY, 300, 1500.0 / 375) << "a press without movement barely moves";
    ScrollbarDragTo(view, pressY + 75, height, 1, 5000);
    ASSERT_TRUE(ScrollbarThumbRect(view, height, 1, top, size));
    EXPECT_NEAR(top, pressY + 75 - 20, 1.0);
    // A drag sets scrollY and scrollTarget together, so the grid jumps instead of gliding, and it
    // stamps scrollbarShownAt with the time passed in.
    EXPECT_EQ(view.scrollTarget, view.scrollY) << "not animated";
    EXPECT_EQ(view.scrollbarShownAt, 5000);

    // A press on the track uses half the thumb as offset: its centre comes under the pointer.
    view.scrollbarGrabOffset = size / 2;
    ScrollbarDragTo(view, 400, height, 1, 5000);
    ASSERT_TRUE(ScrollbarThumbRect(view, height, 1, top, size));
    EXPECT_NEAR(top + size / 2, 400, 1.0);

    // Beyond either end clamps.
    ScrollbarDragTo(view, -500, height, 1, 5000);
    EXPECT_EQ(view.scrollY, 0);
    ScrollbarDragTo(view, 5000, height, 1, 5000);
    EXPECT_EQ(view.scrollY, 1500);
}

// Tile 9 is on the first row of group 1 (first 8), so the target is the group top, 308, to show
// its header; tile 13 is on row 1 at 468; tile 20 is on row 3, whose bottom 772 minus 500 visible
// plus 8 gives 280. Ungrouped, group 0 is 202 high without a header, so tile 8 lands at 214.
TEST(LibraryGrid, ScrollToTileRowBringsHeadersAndLowerRowsIntoView) {
    struct Case {
        const char* name;
        int32_t grouping;
        double start;
        int32_t index;
        double want;
    };
    // Groups of 8 and 40 tiles: group 1 top 12 + 58 + 202 + 36 = 308, its rows start at 366.
    const Case cases[] = {
        {"first row of a group shows its header", TileGrouping::Day, 1000, 9, 308},
        {"a later row above the view comes to the top", TileGrouping::Day, 1000, 13, 366 + 102},
        {"a row below ends 8 DIP above the bottom", TileGrouping::Day, 0, 20, 366 + 3 * 102 + 100 - 500 + 8},
        {"a visible row stays", TileGrouping::Day, 300, 9, 300},
        {"ungrouped: no header lead", TileGrouping::None, 1000, 8, 12 + 202},
    };
    for (const Case& c : cases) {
        LibraryView view = GridView({8, 40}, c.grouping);
        view.scrollTarget = view.scrollY = c.start;
        EXPECT_TRUE(ScrollToTileRow(view, c.index, 556, 1)) << c.name;
        EXPECT_DOUBLE_EQ(view.scrollTarget, c.want) << c.name;
        EXPECT_EQ(view.scrollY, c.start) << c.name << ": only the target moves";
    }
}

// Tile 47 is the last, on row 9 of group 1: its bottom 1384 minus 500 plus 8 gives 892, under the
// largest scroll of 1000 (content 1500). Indices 48 and -1 lie in no group and the empty view has
// none, so each call returns false and leaves the target.
TEST(LibraryGrid, ScrollToTileRowClampsAndIgnoresIndicesOutsideEveryGroup) {
    LibraryView view = GridView({8, 40});
    const double maxScroll = view.contentHeight - 500;
    view.scrollTarget = 0;
    ASSERT_TRUE(ScrollToTileRow(view, 47, 556, 1));
    EXPECT_LE(view.scrollTarget, maxScroll);
    EXPECT_DOUBLE_EQ(view.scrollTarget, std::min(maxScroll, 366 + 9 * 102 + 100 - 500 + 8.0));

    view.scrollTarget = 123;
    EXPECT_FALSE(ScrollToTileRow(view, 48, 556, 1));
    EXPECT_FALSE(ScrollToTileRow(view, -1, 556, 1));
    EXPECT_EQ(view.scrollTarget, 123);
    LibraryView empty;
    EXPECT_FALSE(ScrollToTileRow(empty, 0, 556, 1));
}

// Group 1 (three tiles, one row) starts at 12 + 194 = 206, so the button top is 112 + 206 + 4 -
// 100 = 222; its width is the passed 90 plus 56.
TEST(LibraryGrid, GroupButtonSitsRightAlignedOnTheHeaderAndScrolls) {
    LibraryView view = GridView({3, 5});
    view.section = LibrarySection::Similar;
    view.scrollY = 100;
    const TileRect rect = GroupButtonLayout(view, view.groups[1], 1200, 2, 90);
    EXPECT_FLOAT_EQ(rect.right, 1200 - 40);
    EXPECT_FLOAT_EQ(rect.left, 1200 - 40 - 90 - 56);
    EXPECT_FLOAT_EQ(rect.top, 112 + view.groups[1].top + 4 - 100);
    EXPECT_FLOAT_EQ(rect.bottom - rect.top, 56);
}
