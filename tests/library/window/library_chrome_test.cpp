/*
 * Checks the pure geometry and text helpers behind the library window's top bar and sidebar. Given
 * a window width and TopBarMetrics, the segment bar is placed, and the label button, star filter,
 * label popup and its cells are laid out after it. A top-bar title is chosen from the section, or
 * from the capture date of the topmost visible tile, and is then fitted to the space left. It also
 * covers the rating digit, segment highlighting, sidebar row selection and chevron points.
 * LocalTime and Metrics only build inputs.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "i18n/ui_language.h"
#include "library/window/library_chrome.h"
#include "library/window/library_layout.h"
#include "library/window/library_sections.h"
#include "support/scoped_ui_language.h"

namespace {

// Returns FILETIME ticks for noon on the given date. Noon means a shift by any time-zone offset
// under twelve hours stays on the same calendar day.
int64_t LocalTime(WORD year, WORD month, WORD day) {
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    date.wHour = 12;
    FILETIME time{};
    // EXPECT rather than ASSERT, because an ASSERT can only appear in a function returning void;
    // on failure the zeroed time is still returned.
    EXPECT_TRUE(SystemTimeToFileTime(&date, &time));
    // Packs the high and low DWORDs into one 64-bit tick count.
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Only scale and the two widths are set, and both widths are in pixels, already scaled. For
// example, scale 2 passes 112 for a 56 DIP segment.
TopBarMetrics Metrics(float scale, float caption, float segment) {
    TopBarMetrics m;
    m.scale = scale;
    m.captionWidth = caption;
    m.segmentWidth = segment;
    return m;
}

// The traced rule covers the whole group: three segments plus the two 40 DIP buttons. With
// segments of 56 that is 248. Centred on 232..1600 its left edge is 916 − 124 = 792. It must also
// end 44 DIP before max(caption, 138): at width 800 that gives 800 − 138 − 44 − 248 = 370. It
// never starts before 244, as in the 500-wide case.
TEST(LibraryChromeGeometry, SegmentsCentreOnTheContentUnlessTheCaptionButtonsPushThemLeft) {
    struct Case {
        double width;
        TopBarMetrics m;
        float left;
    } cases[] = {
        {1600, Metrics(1, 138, 56), 792},  // centred on 232..1600
        {800, Metrics(1, 138, 56), 370},   // ends 44 DIP before the 138 DIP minimum caption band
        {800, Metrics(1, 0, 56), 370},     // no caption buttons: still 138 DIP kept free
        {800, Metrics(1, 200, 56), 308},   // wider caption buttons push further
        {500, Metrics(1, 138, 56), 244},   // never closer than 12 DIP to the sidebar
        {1600, Metrics(2, 0, 112), 740},   // scale 2: 1600 - 276 - 88 - 496
        {1600, Metrics(1, 138, 74), 765},  // wider English segments: T = 302
    };
    // Every case expects exactly three segments, indexed by grouping 0, 1 and 2.
    for (const Case& c : cases) {
        const std::vector<SegmentItem> items = SegmentBarItems(c.width, c.m);
        ASSERT_EQ(items.size(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << c.width << " scale " << c.m.scale << " segment " << i);
            EXPECT_EQ(items[i].grouping, i);
            // The segments abut: each is segmentWidth wide and starts where the previous one ends.
            EXPECT_FLOAT_EQ(items[i].rect.left, c.left + i * c.m.segmentWidth);
            EXPECT_FLOAT_EQ(items[i].rect.right, c.left + (i + 1) * c.m.segmentWidth);
            // The vertical band is the same at every width, 14..42 DIP times the scale.
            EXPECT_FLOAT_EQ(items[i].rect.top, 14 * c.m.scale);
            EXPECT_FLOAT_EQ(items[i].rect.bottom, 42 * c.m.scale);
        }
    }
}

// SegmentWidthFor(scale, english, measured) returns 56·scale unless English. For English it
// returns measured + 24·scale, but never less than 56·scale. The measurement is already in pixels:
// at scale 2, 50 + 48 = 98 becomes 112, while 100 + 48 = 148 stands.
TEST(LibraryChromeGeometry, SegmentWidthIsTheEnglishWidestLabelPlus24MeasuredOncePerScale) {
    EXPECT_FLOAT_EQ(SegmentWidthFor(1, false, 100), 56);
    EXPECT_FLOAT_EQ(SegmentWidthFor(1, true, 20), 56);
    EXPECT_FLOAT_EQ(SegmentWidthFor(1, true, 50), 74);
    EXPECT_FLOAT_EQ(SegmentWidthFor(2, true, 50), 112);
    EXPECT_FLOAT_EQ(SegmentWidthFor(2, true, 100), 148);

    SegmentWidthCache cache;
    int measured = 0;
    // Counts calls so the cache can be shown to skip measuring.
    auto measure = [&] {
        ++measured;
        return 50.0f;
    };
    // The non-English width comes straight from the scale, so the lambda is not called.
    EXPECT_FLOAT_EQ(cache.Get(1, false, measure), 56);
    EXPECT_EQ(measured, 0) << "the Chinese segments need no measuring";
    EXPECT_FLOAT_EQ(cache.Get(1, true, measure), 74);
    EXPECT_FLOAT_EQ(cache.Get(1, true, measure), 74);
    EXPECT_EQ(measured, 1);
    // At scale 1.5 the width is 50 + 36 = 86, which beats the 84 minimum, and the cache measures
    // again for the new scale.
    EXPECT_FLOAT_EQ(cache.Get(1.5f, true, measure), 86);
    EXPECT_EQ(measured, 2) << "a new scale measures again";
}

// Two scales, so that every offset is seen to multiply by the scale.
TEST(LibraryChromeGeometry, ButtonsPopupAndCellsFollowTheLastSegment) {
    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        // The caption and segment widths are passed already scaled, matching how TopBarMetrics is
        // read elsewhere in this file.
        const TopBarMetrics m = Metrics(scale, 138 * scale, 56 * scale);
        const TileRect last = SegmentBarItems(1400, m).back().rect;
        const TileRect label = LabelButtonRect(1400, m);
        const TileRect star = StarFilterRect(1400, m);
        EXPECT_FLOAT_EQ(label.left, last.right);
        EXPECT_FLOAT_EQ(label.right - label.left, 40 * scale);
        EXPECT_FLOAT_EQ(star.left, label.right);
        EXPECT_FLOAT_EQ(star.right - star.left, 40 * scale);
        for (const TileRect& r : {label, star}) {
            EXPECT_FLOAT_EQ(r.top, last.top);
            EXPECT_FLOAT_EQ(r.bottom, last.bottom);
        }
        // The popup is 180·scale wide, right-aligned to the label button, and spans 6..46 DIP
        // below it.
        const TileRect popup = LabelPopupRect(1400, m);
        EXPECT_FLOAT_EQ(popup.right, label.right);
        EXPECT_FLOAT_EQ(popup.left, label.right - 180 * scale);
        EXPECT_FLOAT_EQ(popup.top, label.bottom + 6 * scale);
        EXPECT_FLOAT_EQ(popup.bottom, label.bottom + 46 * scale);
        const std::vector<TileRect> cells = LabelPopupCells(1400, m);
        // Six cells on a 28 DIP pitch, inset 6 DIP: 6 + 6·28 + 6 = 180, which fills the popup
        // exactly.
        ASSERT_EQ(cells.size(), 6u);
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_FLOAT_EQ(cells[i].left, popup.left + (6 + 28 * i) * scale);
            EXPECT_FLOAT_EQ(cells[i].right, popup.left + (34 + 28 * i) * scale);
            EXPECT_FLOAT_EQ(cells[i].top, popup.top + 6 * scale);
            EXPECT_FLOAT_EQ(cells[i].bottom, popup.bottom - 6 * scale);
        }
        // The options button depends only on the height and the scale. It is pinned 10..222 DIP
        // from the left and 40..10 DIP above the bottom.
        const TileRect options = OptionsButtonRect(700, scale);
        EXPECT_FLOAT_EQ(options.left, 10 * scale);
        EXPECT_FLOAT_EQ(options.right, 222 * scale);
        EXPECT_FLOAT_EQ(options.top, 700 - 40 * scale);
        EXPECT_FLOAT_EQ(options.bottom, 700 - 10 * scale);
    }
}

// The title names the section, an album by index, or a folder's last path component, ignoring a
// trailing backslash. An album index past the end of the list gives an empty title. In the All
// section it shows a date instead.
TEST(LibraryChromeText, TitleNamesTheSectionOrInAllTheTopVisibleDate) {
    ScopedUiLanguage language(kUiSimplified);
    const std::vector<CatalogContent::Album> albums = {{L"旅行", {}}, {L"家", {}}};
    LibraryView view;
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"图库");
    view.section = LibrarySection::Favorites;
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"收藏");
    view.section = LibrarySection::Hidden;
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"已隐藏");
    view.section = LibrarySection::Similar;
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"相似照片");
    view.section = AlbumSection(1);
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"家");
    view.section = AlbumSection(2);
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"") << "an album beyond the list";
    view.section = LibrarySection::Folder;
    view.folder = L"D:\\Photos\\Trip\\";
    EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), L"Trip");

    // Two groups of 150 px tiles in four columns; the fifth tile starts another date.
    view.section = LibrarySection::All;
    view.columns = 4;
    view.tileSize = 150;
    // Tiles 0–3 and 5 are on May 5, tile 4 on May 9, and tiles 6–7 on June 6. Day 5 shares a group
    // with day 9, so the date shown comes from the tile itself, not from its group.
    for (int i = 0; i < 8; ++i) {
        LibTile tile;
        tile.capture = i == 4 ? LocalTime(2024, 5, 9) : i < 6 ? LocalTime(2024, 5, 5) : LocalTime(2024, 6, 6);
        view.tiles.push_back(tile);
    }
    // Tiles 0–5 start at y 0 with height 400, and tiles 6–7 start at y 400. Within a group, rows
    // begin 58 px down in the Day and Month cases.
    view.groups = {{0, 6, 0, 400, L"", L""}, {6, 2, 400, 250, L"", L""}};
    struct Case {
        int32_t grouping;
        double scrollY;
        const wchar_t* title;
    } cases[] = {
        {TileGrouping::Day, 0, L"2024年5月5日"},
        {TileGrouping::Day, 199, L"2024年5月5日"},  // the first row ends at 58 + 150: 9 px of it below the bar
        {TileGrouping::Day, 200, L"2024年5月9日"},  // 8 px left: the second row of the first group
        {TileGrouping::Day, 351, L"2024年5月9日"},  // the second row ends at 360
        {TileGrouping::Day, 352, L"2024年6月6日"},  // only the first group's trailing gap is left
        {TileGrouping::Day, 392, L"2024年6月6日"},  // the second group's header right under the bar
        {TileGrouping::Month, 0, L"2024年5月"},
        {TileGrouping::Month, 392, L"2024年6月"},
        {TileGrouping::None, 142, L"2024年5月9日"},  // no header: the first row ends at 150
        {TileGrouping::None, 141, L"2024年5月5日"},
    };
    // A row stays on top while more than 8 px of it lies below scrollY. At 199 the first row,
    // ending at 208, keeps 9 px. At 200 it keeps 8, so the second row's first tile, May 9, names
    // the title.
    for (const Case& c : cases) {
        view.grouping = c.grouping;
        view.scrollY = c.scrollY;
        EXPECT_EQ(LibraryTopBarTitle(view, albums, 1), c.title) << c.grouping << " at " << c.scrollY;
    }
}

// FitTopBarTitle(title, textWidth, available, scale) keeps the title if its width fits the
// available space. If it does not, it falls back to the library name. If the available space, in
// DIPs, is 40 or less, it returns nothing: 80 px at scale 2 is 40 DIP.
TEST(LibraryChromeText, TitleThatDoesNotFitBecomesTheLibraryName) {
    ScopedUiLanguage language(kUiSimplified);
    EXPECT_EQ(FitTopBarTitle(L"2024年5月5日", 100, 300, 1), L"2024年5月5日");
    EXPECT_EQ(FitTopBarTitle(L"一个很长很长的相册名字", 301, 300, 1), L"图库");
    EXPECT_EQ(FitTopBarTitle(L"短", 10, 40, 1), L"") << "40 DIP or less draws no title";
    EXPECT_EQ(FitTopBarTitle(L"短", 10, 41, 1), L"短");
    EXPECT_EQ(FitTopBarTitle(L"短", 10, 80, 2), L"") << "DIPs, not pixels";
}

// A digit comes back only when the mask has exactly one bit among bits 0–5. An empty mask, several
// bits, or bit 6 alone all give −1.
TEST(LibraryChromeText, StarDigitOnlyForASingleRating) {
    const struct {
        uint32_t mask;
        int32_t digit;
    } cases[] = {{0, -1}, {1u << 0, 0}, {1u << 3, 3}, {1u << 5, 5}, {(1u << 4) | (1u << 5), -1}, {1u << 6, -1},
                 {0x3F, -1}};
    for (const auto& c : cases) EXPECT_EQ(RatingFilterDigit(c.mask), c.digit) << c.mask;
}

// The chosen grouping is drawn at full alpha and the others at 0.7. The Similar section highlights
// none and dims all three to 0.3.
TEST(LibraryChromeText, SegmentsHighlightTheGroupingExceptInSimilar) {
    LibraryView view;
    view.grouping = TileGrouping::Month;
    EXPECT_TRUE(SegmentSelected(view, TileGrouping::Month));
    EXPECT_FALSE(SegmentSelected(view, TileGrouping::Day));
    EXPECT_FLOAT_EQ(SegmentLabelAlpha(view, TileGrouping::Month), 1.0f);
    EXPECT_FLOAT_EQ(SegmentLabelAlpha(view, TileGrouping::None), 0.7f);
    view.section = LibrarySection::Similar;
    for (int32_t g = 0; g < 3; ++g) {
        EXPECT_FALSE(SegmentSelected(view, g));
        EXPECT_FLOAT_EQ(SegmentLabelAlpha(view, g), 0.3f);
    }
}

// A folder row matches the shown folder case-insensitively, ignoring a trailing backslash. A
// parent folder does not match, and a header row, section −1, never does.
TEST(LibraryChromeText, SidebarSelectsTheShownSectionUnlessAColourFilters) {
    LibraryView view;
    view.section = LibrarySection::Folder;
    view.folder = L"D:\\Photos\\Trip\\";
    SideItem folder;
    folder.section = LibrarySection::Folder;
    folder.path = L"d:\\photos\\trip";
    SideItem other = folder;
    other.path = L"D:\\Photos";
    SideItem all;
    all.section = LibrarySection::All;
    SideItem header;
    header.section = -1;
    EXPECT_TRUE(SideRowSelected(view, folder));
    EXPECT_FALSE(SideRowSelected(view, other));
    EXPECT_FALSE(SideRowSelected(view, all));
    EXPECT_FALSE(SideRowSelected(view, header));
    view.section = LibrarySection::All;
    EXPECT_TRUE(SideRowSelected(view, all));
    view.labelFilter = L"Red";
    // Any non-empty labelFilter leaves every row unselected, even when the section matches.
    EXPECT_FALSE(SideRowSelected(view, all)) << "a colour filter selects no row";
}

// The third argument 0 points the chevron right and 1 points it down. The tip lies 1.6 units ahead
// of the centre and the arms 1.6 behind and 3.2 to each side, all times the scale: 20 + 1.6·2 =
// 23.2.
TEST(LibraryChromeText, ChevronPointsRightCollapsedAndDownExpanded) {
    const ChevronPoints right = FolderChevronPoints(20, 50, 0, 2);
    EXPECT_NEAR(right.p[1].x, 23.2f, 1e-4);
    EXPECT_NEAR(right.p[1].y, 50, 1e-4);
    EXPECT_NEAR(right.p[0].x, 16.8f, 1e-4);
    EXPECT_NEAR(right.p[0].y, 43.6f, 1e-4);
    const ChevronPoints down = FolderChevronPoints(20, 50, 1, 2);
    EXPECT_NEAR(down.p[1].x, 20, 1e-4);
    EXPECT_NEAR(down.p[1].y, 53.2f, 1e-4);
    EXPECT_NEAR(down.p[0].x, 26.4f, 1e-4);
    EXPECT_NEAR(down.p[2].x, 13.6f, 1e-4);
}

}  // namespace
