// The library's vocabulary: path and number texts, album names, the star and
// colour filters, the album section numbering and the sidebar's hover keys.
#include <gtest/gtest.h>

#include <string>

#include "library/window/library_view.h"

TEST(LibraryText, TrimPathSeparatorsAndLeafNames) {
    struct Case {
        const wchar_t* path;
        const wchar_t* trimmed;
        const wchar_t* leaf;
    } cases[] = {
        {L"C:\\", L"C:\\", L"C:\\"},
        {L"C:\\a\\b\\/", L"C:\\a\\b", L"b"},
        {L"C:\\a\\b\\", L"C:\\a\\b", L"b"},
        {L"C:/a/b//", L"C:/a/b", L"C:/a/b"},  // '/' only trims, it never separates the leaf
        {L"\\\\server\\share\\photos", L"\\\\server\\share\\photos", L"photos"},
        {L"photos", L"photos", L"photos"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(TrimPathSeparators(c.path), c.trimmed);
        EXPECT_EQ(PathLeafName(c.path), c.leaf);
    }
}

TEST(LibraryText, FormatGroupedNumberPutsACommaBeforeEveryThirdDigit) {
    struct Case {
        uint64_t count;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {999, L"999"}, {1000, L"1,000"}, {123456, L"123,456"}, {1234567, L"1,234,567"},
                 {18446744073709551615ull, L"18,446,744,073,709,551,615"}};
    for (const Case& c : cases) EXPECT_EQ(FormatGroupedNumber(c.count), c.text) << c.count;
}

TEST(LibraryText, UniqueAlbumNameCountsUpFromTwo) {
    CatalogContent catalog;
    EXPECT_EQ(UniqueAlbumName(catalog, L"新建相册"), L"新建相册");
    catalog.GetOrCreateAlbum(L"新建相册");
    catalog.GetOrCreateAlbum(L"新建相册 2");
    EXPECT_EQ(UniqueAlbumName(catalog, L"新建相册"), L"新建相册 3");
    EXPECT_EQ(UniqueAlbumName(catalog, L"新建相册 2"), L"新建相册 2 2");
}

TEST(LibraryFilters, RatingMaskZeroPassesEverythingAnyBitRejectsOutOfRange) {
    LibraryView view;
    for (int rating : {-1, 0, 3, 5, 6}) EXPECT_TRUE(RatingFilterMatches(view, rating)) << rating;
    view.ratingMask = 1u << 3;
    EXPECT_TRUE(RatingFilterMatches(view, 3));
    for (int rating : {-1, 0, 2, 4, 5, 6}) EXPECT_FALSE(RatingFilterMatches(view, rating)) << rating;
    view.ratingMask = 0xFFFFFFFFu;
    EXPECT_FALSE(RatingFilterMatches(view, -1));
    EXPECT_FALSE(RatingFilterMatches(view, 6));
    EXPECT_TRUE(RatingFilterMatches(view, 0));
}

TEST(LibraryFilters, SetLabelFilterTogglesAndScrollsToTheTop) {
    LibraryView view;
    view.scrollY = view.scrollTarget = 500;
    SetLabelFilter(view, 1);
    EXPECT_EQ(view.labelFilter, L"red");
    EXPECT_EQ(view.scrollY, 0);
    EXPECT_EQ(view.scrollTarget, 0);
    SetLabelFilter(view, 4);
    EXPECT_EQ(view.labelFilter, L"blue");
    view.scrollY = 10;
    SetLabelFilter(view, 4);
    EXPECT_EQ(view.labelFilter, L"*") << "the same colour twice ends at every label";
    EXPECT_EQ(view.scrollY, 0);
    SetLabelFilter(view, 5);
    SetLabelFilter(view, 0);
    EXPECT_EQ(view.labelFilter, L"*");
}

TEST(LibraryView, AFreshViewShowsAllByDayAt150) {
    LibraryView view;
    EXPECT_EQ(view.section, LibrarySection::All);
    EXPECT_EQ(view.grouping, TileGrouping::Day);
    EXPECT_EQ(view.cellSize, 150.0);
    EXPECT_EQ(view.labelFilter, L"*");
    EXPECT_TRUE(view.resetScroll);
    EXPECT_EQ(view.layoutTilesVersion, -1);
    EXPECT_EQ(view.focus, -1);
    EXPECT_EQ(view.anchor, -1);
}

TEST(LibrarySections, AlbumsBeyondTheHundredthGetARangeOfTheirOwn) {
    struct Case {
        int32_t album;
        int32_t section;
    } cases[] = {{0, 100}, {5, 105}, {99, 199}, {100, 1100}, {101, 1101}, {5000, 6000}};
    for (const Case& c : cases) {
        EXPECT_EQ(AlbumSection(c.album), c.section) << c.album;
        EXPECT_EQ(AlbumIndexOfSection(c.section), c.album) << c.section;
    }
    for (int32_t section : {-1, 0, 1, 2, 3, 99, 200, 201, 999, 1000, 1099})
        EXPECT_EQ(AlbumIndexOfSection(section), -1) << section << " names no album";
    EXPECT_EQ(AlbumSection(-1), -1);
}

TEST(LibraryHoverKeys, SidebarRowsAndTheirButtonsMeetNoOtherKey) {
    const int32_t fixed[] = {-1, kHoverSegmentBase, kHoverSegmentBase + 2, kHoverScrollbar, kHoverOptions,
                             kHoverGroupButtonBase, kHoverGroupButtonBase + 5000000};
    for (int32_t position : {0, 999, 1000, 1001, 2000, 1000000}) {
        const int32_t row = SideRowHitId(position);
        EXPECT_TRUE(IsSideRowKey(row));
        const int32_t keys[] = {row, SideEndButtonKey(row), SideMenuButtonKey(row)};
        for (int32_t key : keys)
            for (int32_t other : fixed) EXPECT_NE(key, other) << "row " << position;
        EXPECT_FALSE(IsSideRowKey(SideEndButtonKey(row)));
        EXPECT_FALSE(IsSideRowKey(SideMenuButtonKey(row)));
        EXPECT_NE(SideEndButtonKey(row), SideMenuButtonKey(row));
        // No row's button shares a key with another row or that row's other button.
        EXPECT_NE(SideEndButtonKey(row), SideRowHitId(position + 1));
        EXPECT_NE(SideMenuButtonKey(row), SideEndButtonKey(SideRowHitId(position + 1)));
    }
    for (int32_t key : fixed) EXPECT_FALSE(IsSideRowKey(key)) << key;
}
