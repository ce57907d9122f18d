// The sidebar: its rows in order with their geometry, the folder tree with its
// counts and natural order, and section switching with the memory of the top tile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/window/library_layout.h"
#include "library/window/library_sidebar.h"

namespace {

// Wraps each path in a PhotoEntry whose other fields keep their defaults.
std::vector<PhotoEntry> Photos(const std::vector<std::wstring>& paths) {
    std::vector<PhotoEntry> photos;
    for (const std::wstring& path : paths) photos.push_back(PhotoEntry{path});
    return photos;
}

// Collects the row labels in row order, so the whole sidebar can be compared at once.
std::vector<std::wstring> Labels(const std::vector<SideItem>& items) {
    std::vector<std::wstring> labels;
    for (const SideItem& item : items) labels.push_back(item.label);
    return labels;
}

using Texts = std::vector<std::wstring>;

}  // namespace

// With no albums and no library folders, the album and folder headers are still shown; every row
// here has a count of -1.
TEST(LibrarySidebar, RowsInOrderWithBothHeadersWhenEmpty) {
    LibraryView view;
    const std::vector<SideItem> items = SideItems(view, {}, {}, 1);
    EXPECT_EQ(Labels(items),
              (Texts{L"照片", L"图库", L"收藏", L"已隐藏", L"相似照片", L"导入", L"相册", L"文件夹"}));
    // Headers carry section -1 and an empty icon; headerKind 1 and 2 mark the album and folder
    // headers, and the four fixed sections are 0 to 3, followed by the import row.
    const int32_t sections[] = {-1, 0, 1, 2, 3, kImportRow, -1, -1};
    const int32_t kinds[] = {0, 0, 0, 0, 0, 0, 1, 2};
    const wchar_t* icons[] = {L"", L"\xE8B9", L"\xEB51", L"\xED1A", L"\xE8C8", L"\xE896", L"", L""};
    ASSERT_EQ(items.size(), 8u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].section, sections[i]) << i;
        EXPECT_EQ(items[i].headerKind, kinds[i]) << i;
        EXPECT_EQ(items[i].icon, icons[i]) << i;
        // The hit id of each row comes from its row index.
        EXPECT_EQ(items[i].hitId, SideRowHitId(static_cast<int32_t>(i)));
        EXPECT_EQ(items[i].count, -1);
    }
}

// The cases change scale and scroll one at a time, so it shows that geometry scales with s while
// the scroll is taken off in unscaled units.
TEST(LibrarySidebar, RowGeometryFollowsTheScale) {
    struct Case {
        float scale;
        double sideScroll;
    } cases[] = {{1, 0}, {1.5f, 0}, {1, 40}};
    std::vector<CatalogContent::Album> albums(2);
    albums[0].name = L"Trip";
    albums[1].name = L"Cats";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " scroll " << c.sideScroll);
        LibraryView view;
        view.sideScroll = c.sideScroll;
        const std::vector<SideItem> items = SideItems(view, albums, {L"D:\\Photos\\"}, c.scale);
        ASSERT_EQ(items.size(), 11u);
        const float s = c.scale;
        // Content starts 8*s from the top and moves up by sideScroll, which is not scaled.
        const float y0 = static_cast<float>(8 * s - c.sideScroll);
        // header: 16 before, 20 high, 4 after; rows 30 high.
        const float tops[] = {y0 + 16 * s, y0 + 40 * s, y0 + 70 * s, y0 + 100 * s, y0 + 130 * s, y0 + 160 * s,
                              y0 + 206 * s, y0 + 230 * s, y0 + 260 * s, y0 + 306 * s, y0 + 330 * s};
        for (size_t i = 0; i < items.size(); ++i) {
            // Every row, header or not, spans from 10*s to 222*s.
            EXPECT_FLOAT_EQ(items[i].rect.left, 10 * s) << i;
            EXPECT_FLOAT_EQ(items[i].rect.right, 222 * s) << i;
            EXPECT_FLOAT_EQ(items[i].rect.top, tops[i]) << i;
            EXPECT_FLOAT_EQ(items[i].rect.bottom, tops[i] + (items[i].section == -1 ? 20 : 30) * s) << i;
        }
        // Row 7 is the first album, Trip, which uses section 100.
        EXPECT_EQ(items[7].section, 100);
        EXPECT_EQ(items[8].label, L"Cats");
        EXPECT_EQ(items[10].label, L"Photos");
        // A folder row's path drops the trailing backslash and its label is the last path part.
        EXPECT_EQ(items[10].path, L"D:\\Photos");
        // A count of 0 here, against -1 on rows without counts, shows that folder rows always
        // carry a count.
        EXPECT_EQ(items[10].count, 0) << "a library folder without photos is listed with 0";
        // Height is the top margin of 8, plus 360 where the last row ends (330+30), plus a bottom
        // margin of 16, all scaled.
        EXPECT_DOUBLE_EQ(view.sideContentHeight, 8 * s + 360 * s + 16 * s);

        const SideItem& folders = items[9];
        // The end button takes the row's right 26*s and reaches 2*s below the row; the dots button
        // sits just left of it, from 50*s to 28*s in from the right.
        const TileRect end = SideRowEndButtonRect(folders, s);
        EXPECT_FLOAT_EQ(end.left, folders.rect.right - 26 * s);
        EXPECT_FLOAT_EQ(end.bottom, folders.rect.bottom + 2 * s);
        const TileRect dots = SideRowButtonRect(folders, s);
        EXPECT_FLOAT_EQ(dots.left, folders.rect.right - 50 * s);
        EXPECT_FLOAT_EQ(dots.right, folders.rect.right - 28 * s);
        // At depth 0 the content starts 8*s in from the row's left edge.
        EXPECT_FLOAT_EQ(SideItemContentLeft(items[1], s), items[1].rect.left + 8 * s);
    }
}

// Album rows start at row 7: indexes 0 to 99 get sections 100 to 199, and indexes 100 and 101 jump
// to 1100 and 1101.
TEST(LibrarySidebar, AlbumsBeyondTheHundredthAreRowsOfTheirOwnSections) {
    LibraryView view;
    std::vector<CatalogContent::Album> albums(102);
    const std::vector<SideItem> items = SideItems(view, albums, {}, 1);
    EXPECT_EQ(items[7].section, 100);
    EXPECT_EQ(items[7 + 99].section, 199);
    EXPECT_EQ(items[7 + 100].section, 1100);
    EXPECT_EQ(items[7 + 101].section, 1101);
    EXPECT_EQ(items[7 + 102].section, -1) << "then the folders header";
}

// Counts are kept per folder under each library folder, keyed by the lower-cased path without a
// trailing backslash, with the original case kept in path; deep.jpg counts once in each of A, A\B
// and A\B\C.
TEST(LibraryFolderTree, CountsOnThreeLevelsAndNaturalOrder) {
    LibraryView view;
    BuildFolderTree(view,
                    Photos({L"D:\\Photos\\top.jpg", L"D:\\Photos\\A\\B\\C\\deep.jpg", L"D:\\Photos\\Day 10\\x.jpg",
                            L"D:\\Photos\\day 2\\y.jpg", L"D:\\Photos\\Day 10\\z.jpg", L"E:\\elsewhere\\w.jpg"}),
                    {L"D:\\Photos\\"});
    const auto& tree = view.folderTree;
    // The root counts 5: the E: photo lies outside every library folder.
    EXPECT_EQ(tree.at(L"d:\\photos").count, 5);
    EXPECT_EQ(tree.at(L"d:\\photos").path, L"D:\\Photos");
    EXPECT_EQ(tree.at(L"d:\\photos\\a").count, 1);
    EXPECT_EQ(tree.at(L"d:\\photos\\a\\b").count, 1);
    EXPECT_EQ(tree.at(L"d:\\photos\\a\\b\\c").count, 1);
    EXPECT_EQ(tree.at(L"d:\\photos\\day 10").count, 2);
    EXPECT_EQ(tree.at(L"d:\\photos\\a\\b\\c").path, L"D:\\Photos\\A\\B\\C");
    // Children are sorted naturally and ignore case, so "day 2" comes before "Day 10".
    EXPECT_EQ(tree.at(L"d:\\photos").children,
              (Texts{L"d:\\photos\\a", L"d:\\photos\\day 2", L"d:\\photos\\day 10"}))
        << "\"2\" before \"10\", case ignored";
    EXPECT_EQ(tree.count(L"e:\\elsewhere"), 0u) << "outside every library folder: counted nowhere";

    // There are 8 fixed rows plus the root, A, day 2 and Day 10, making 12; A is not expanded, so
    // B and C are not listed.
    view.expanded = {L"d:\\photos", L"d:\\photos\\day 2"};
    const std::vector<SideItem> items = SideItems(view, {}, {L"D:\\Photos"}, 1);
    ASSERT_EQ(items.size(), 8u + 4u);
    EXPECT_EQ(Labels(items).back(), L"Day 10");
    EXPECT_TRUE(items[8].expanded);
    EXPECT_TRUE(items[8].hasChildren);
    EXPECT_EQ(items[9].label, L"A");
    EXPECT_EQ(items[9].depth, 1);
    EXPECT_FALSE(items[9].expanded) << "not in expanded";
    EXPECT_TRUE(items[9].hasChildren);
    EXPECT_EQ(items[10].label, L"day 2");
    EXPECT_FALSE(items[10].expanded) << "no subfolders: never expanded, even when listed";
    EXPECT_FALSE(items[10].hasChildren);
    // Each level of depth adds 16 to the content indent on top of the 8.
    EXPECT_FLOAT_EQ(SideItemContentLeft(items[10], 1), items[10].rect.left + 8 + 16);
}

TEST(LibraryFolderTree, ADriveRootCollectsItsTopLevelFolders) {
    LibraryView view;
    // A drive root keeps its backslash in both key and path; b.jpg sits at the root and counts
    // there only, and 2024 counts 1 for a.jpg in 2024\05.
    BuildFolderTree(view, Photos({L"D:\\2024\\05\\a.jpg", L"D:\\b.jpg", L"D:\\2023\\c.jpg"}), {L"D:\\", L""});
    const auto& tree = view.folderTree;
    ASSERT_EQ(tree.count(L"d:\\"), 1u);
    EXPECT_EQ(tree.at(L"d:\\").path, L"D:\\");
    EXPECT_EQ(tree.at(L"d:\\").count, 3);
    EXPECT_EQ(tree.at(L"d:\\").children, (Texts{L"d:\\2023", L"d:\\2024"}));
    EXPECT_EQ(tree.at(L"d:\\2024").count, 1);
    EXPECT_EQ(tree.at(L"d:\\2024").children, (Texts{L"d:\\2024\\05"}));
    const std::vector<SideItem> items = SideItems(view, {}, {L"D:\\"}, 1);
    // A drive-root folder is labelled with the full root, "D:\", rather than a last path part.
    EXPECT_EQ(items.back().label, L"D:\\");
}

TEST(LibraryFolderTree, NestedLibraryFoldersCountInTheOutermost) {
    LibraryView view;
    // D:\P\Q lies inside D:\P; the photo is counted under the outer folder and in Q as a folder on
    // the way there.
    BuildFolderTree(view, Photos({L"D:\\P\\Q\\a.jpg"}), {L"D:\\P\\Q", L"D:\\P"});
    EXPECT_EQ(view.folderTree.at(L"d:\\p").count, 1);
    EXPECT_EQ(view.folderTree.at(L"d:\\p\\q").count, 1) << "as a folder met on the way";
}

// The key is the section, a bar, then the folder lower-cased without a trailing backslash; the
// folder part is written only for section 200, so for section 1 it is dropped.
TEST(LibrarySections, SectionScrollKeys) {
    EXPECT_EQ(SectionScrollKey(200, L"D:\\Photos\\2024\\"), L"200|d:\\photos\\2024");
    EXPECT_EQ(SectionScrollKey(1, L"D:\\ignored"), L"1|");
    EXPECT_EQ(SectionScrollKey(1100, L""), L"1100|");
}

// Selecting the shown section again returns false and changes nothing: the folder matches
// "d:\PHOTOS" ignoring case, and scroll, focus, the reset flag, the stored folder and
// contentChangedAt all stay as they were.
TEST(LibrarySections, ReselectingTheShownSectionChangesNothing) {
    LibraryView view;
    view.section = LibrarySection::Folder;
    view.folder = L"D:\\Photos";
    view.resetScroll = false;
    view.scrollY = 77;
    view.focus = 3;
    EXPECT_FALSE(SwitchLibrarySection(view, LibrarySection::Folder, L"d:\\PHOTOS", 1, 5));
    EXPECT_EQ(view.scrollY, 77);
    EXPECT_EQ(view.focus, 3);
    EXPECT_FALSE(view.resetScroll);
    EXPECT_EQ(view.folder, L"D:\\Photos");
    view.section = LibrarySection::Hidden;
    EXPECT_FALSE(SwitchLibrarySection(view, LibrarySection::Hidden, L"", 1, 5));
    EXPECT_EQ(view.contentChangedAt, 0);
}

TEST(LibrarySections, SwitchingRemembersTheTopTileOfEachSection) {
    LibraryView view;
    // 50 ungrouped tiles laid out at width 1106, with the scroll set so that t12 is the top
    // visible tile.
    for (int i = 0; i < 50; ++i) view.tiles.push_back(LibTile{L"t" + std::to_wstring(i)});
    view.grouping = TileGrouping::None;
    LayoutLibraryGroups(view, {1106, 800, 1, false});
    view.scrollY = TileRowPosition(view, L"t12", 1);
    ASSERT_EQ(TopVisibleTilePath(view, 1), L"t12");
    view.focus = 4;
    // The switch stores the top tile under the key of the section being left ("0|"), clears focus,
    // asks for a scroll reset, stamps contentChangedAt with its last argument and loads pendingTop
    // from the new section's key, which is empty here.
    EXPECT_TRUE(SwitchLibrarySection(view, LibrarySection::Folder, L"D:\\Photos\\", 1, 99));
    EXPECT_EQ(view.sectionScroll.at(L"0|"), L"t12");
    EXPECT_EQ(view.section, LibrarySection::Folder);
    EXPECT_EQ(view.folder, L"D:\\Photos\\");
    EXPECT_EQ(view.pendingTop, L"");
    EXPECT_EQ(view.focus, -1);
    EXPECT_TRUE(view.resetScroll);
    EXPECT_EQ(view.contentChangedAt, 99);

    view.scrollY = TileRowPosition(view, L"t30", 1);
    // Switching away from the folder section clears the folder, and coming back to All picks up
    // t12 as the top tile to restore.
    EXPECT_TRUE(SwitchLibrarySection(view, LibrarySection::All, L"D:\\ignored", 1, 100));
    EXPECT_EQ(view.sectionScroll.at(L"200|d:\\photos"), L"t30");
    EXPECT_EQ(view.folder, L"");
    EXPECT_EQ(view.pendingTop, L"t12") << "coming back restores the top tile";

    // While a restore is pending, the entry for the section being left is not replaced: neither
    // t40 nor the grid's t30 overwrites t12.
    view.pendingTop = L"t40";  // a restore still pending is not overwritten by the current top
    EXPECT_TRUE(SwitchLibrarySection(view, LibrarySection::Favorites, L"", 1, 101));
    EXPECT_EQ(view.sectionScroll.at(L"0|"), L"t12");
}

TEST(LibrarySections, ExpandFolderPathExpandsTheBranchBelowTheDrive) {
    LibraryView view;
    // Each ancestor below the drive is added in lower case, including the folder itself; the drive
    // is not added.
    ExpandFolderAncestors(view, L"D:\\a\\b\\c");
    EXPECT_EQ(view.expanded, (std::set<std::wstring>{L"d:\\a", L"d:\\a\\b", L"d:\\a\\b\\c"}));
    LibraryView share;
    // For a share path the server part counts as the first level, and '/' is kept inside a part
    // rather than treated as a separator.
    ExpandFolderAncestors(share, L"\\\\nas\\photos/2024");
    EXPECT_EQ(share.expanded, (std::set<std::wstring>{L"\\\\nas", L"\\\\nas\\photos", L"\\\\nas\\photos/2024"}));
}
