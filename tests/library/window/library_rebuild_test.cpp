// The tile list from an index snapshot: sections, filters, RAW+JPEG pairs, the
// viewer's fresher marks, similar groups and keepers, and what survives a rebuild.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "library/window/library_rebuild.h"
#include "photo/photo_list.h"

namespace {

// Builds an index record whose size is 1000 plus the capture time, so each record gets its own
// size (capture 3 gives 1003, checked in the similar-groups test), with a fixed last-write time of
// 77; rating defaults to 0 and the label to empty.
LibraryRecord Record(const std::wstring& path, int64_t capture, int32_t rating = 0, const std::wstring& label = L"") {
    LibraryRecord record;
    record.path = path;
    record.size = 1000 + capture;
    record.lastWrite = 77;
    record.captureTime = capture;
    record.rating = rating;
    record.label = label;
    return record;
}

// Collects the tile paths in tile order, so a test can compare the whole shown order in one check.
std::vector<std::wstring> TilePaths(const LibraryView& view) {
    std::vector<std::wstring> paths;
    for (const LibTile& tile : view.tiles) paths.push_back(tile.path);
    return paths;
}

// Each test fills sources_ and view_ and then rebuilds; sources_ points at the fixture's own
// catalog_, so catalog edits made after construction are seen by the next rebuild.
class LibraryRebuild : public testing::Test {
protected:
    void Rebuild() { RebuildLibraryView(view_, sources_, env_); }
    // Only the section changes here: the folder, filters, selection and overrides left on view_ by
    // earlier steps still apply to this rebuild.
    std::vector<std::wstring> ShownIn(int32_t section) {
        view_.section = section;
        Rebuild();
        return TilePaths(view_);
    }

    LibraryView view_;
    Catalog catalog_;
    LibrarySources sources_{.catalog = &catalog_};
    // A fixed layout environment at scale 1, so tile lists do not depend on any window.
    LibraryLayoutEnv env_{1000, 800, 1, false};
};

using Paths = std::vector<std::wstring>;

}  // namespace

// The catalog's favourite and hidden sets hold lower-case paths while the records are mixed case,
// so membership is matched ignoring case; a is both favourite and hidden.
TEST_F(LibraryRebuild, SectionsSplitHiddenFavouriteAndFolderPhotos) {
    sources_.records = {Record(L"D:\\p\\a.jpg", 1), Record(L"D:\\p\\2024\\b.jpg", 2), Record(L"D:\\q\\c.jpg", 3)};
    sources_.generation = 7;
    catalog_.favorites = {L"d:\\p\\a.jpg", L"d:\\q\\c.jpg"};
    catalog_.hidden = {L"d:\\p\\a.jpg"};
    // All leaves out only the hidden a, and the rebuild copies sources_.generation into the view.
    EXPECT_EQ(ShownIn(LibrarySection::All), (Paths{L"D:\\p\\2024\\b.jpg", L"D:\\q\\c.jpg"}));
    EXPECT_EQ(view_.indexGeneration, 7);
    // Being hidden outweighs being a favourite, so a appears only in the Hidden section.
    EXPECT_EQ(ShownIn(LibrarySection::Favorites), (Paths{L"D:\\q\\c.jpg"})) << "hidden and favourite: not here";
    EXPECT_EQ(ShownIn(LibrarySection::Hidden), (Paths{L"D:\\p\\a.jpg"}));
    // Folder matching ignores case and a trailing backslash and takes in subfolders: "D:\P\" shows
    // b from D:\p\2024 but not c from D:\q.
    view_.folder = L"D:\\P\\";
    EXPECT_EQ(ShownIn(LibrarySection::Folder), (Paths{L"D:\\p\\2024\\b.jpg"}));
    // A drive root as the folder covers every photo on that drive that is not hidden.
    view_.folder = L"D:\\";
    EXPECT_EQ(ShownIn(LibrarySection::Folder), (Paths{L"D:\\p\\2024\\b.jpg", L"D:\\q\\c.jpg"}));
}

// Same base name and same capture time: the pair becomes one tile under the JPEG path with the RAW
// as its companion, and the RAW's rating 4 and label Red replace the JPEG's 1 and empty label;
// group -1 means the tile belongs to no similar group.
TEST_F(LibraryRebuild, ARawJpegPairIsOneTileWithTheRawsMarks) {
    sources_.records = {Record(L"D:\\p\\IMG_1.CR2", 5, 4, L"Red"), Record(L"D:\\p\\IMG_1.JPG", 5, 1, L"")};
    Rebuild();
    ASSERT_EQ(view_.tiles.size(), 1u);
    const LibTile& tile = view_.tiles[0];
    EXPECT_EQ(tile.path, L"D:\\p\\IMG_1.JPG");
    EXPECT_EQ(tile.companions, (Paths{L"D:\\p\\IMG_1.CR2"}));
    EXPECT_EQ(tile.rating, 4);
    EXPECT_EQ(tile.label, L"Red");
    EXPECT_EQ(tile.capture, 5);
    EXPECT_EQ(tile.group, -1);

    // With pairing switched off, each file is a tile of its own.
    sources_.pairRawJpg = false;
    Rebuild();
    EXPECT_EQ(view_.tiles.size(), 2u);
}

// The first viewer entry matches the record only when case is ignored ("d:\P\A.JPG" against
// "D:\p\a.jpg"); the second has no record and adds no tile.
TEST_F(LibraryRebuild, TheViewersFresherMarksWinOnlyWhenComingBackFromIt) {
    sources_.records = {Record(L"D:\\p\\a.jpg", 1, 1, L"")};
    std::vector<PhotoEntry> viewer(2);
    viewer[0].path = L"d:\\P\\A.JPG";
    viewer[0].rating = 5;
    viewer[0].label = L"green";
    viewer[0].metadataKnown = true;
    viewer[1].path = L"D:\\p\\unknown.jpg";
    sources_.viewerPhotos = &viewer;
    Rebuild();
    // Without focusViewerPhoto, the index's rating 1 stands over the viewer's 5.
    EXPECT_EQ(view_.tiles.at(0).rating, 1);
    view_.focusViewerPhoto = true;
    Rebuild();
    EXPECT_EQ(view_.tiles.at(0).rating, 5);
    EXPECT_EQ(view_.tiles.at(0).label, L"green");
    // With metadataKnown cleared, the viewer's marks are ignored even while focusViewerPhoto is
    // set.
    viewer[0].metadataKnown = false;
    Rebuild();
    EXPECT_EQ(view_.tiles.at(0).rating, 1) << "marks the viewer never read do not count";
}

// Bit n of ratingMask selects rating n, so 1 << 3 keeps b and c; a's rating of -1 matches no bit.
TEST_F(LibraryRebuild, StarAndLabelFiltersApply) {
    sources_.records = {Record(L"D:\\a.jpg", 1, -1), Record(L"D:\\b.jpg", 2, 3, L"Blue"),
                        Record(L"D:\\c.jpg", 3, 3, L"red"), Record(L"D:\\d.jpg", 4, 5, L"蓝")};
    view_.ratingMask = 1u << 3;
    Rebuild();
    EXPECT_EQ(TilePaths(view_), (Paths{L"D:\\b.jpg", L"D:\\c.jpg"}));
    // A mask of 0 shows every rating; the label filter ignores case ("Blue" passes for "blue") and
    // also passes d's label 蓝, so matching is more than a case-folded string compare.
    view_.ratingMask = 0;
    view_.labelFilter = L"blue";
    Rebuild();
    EXPECT_EQ(TilePaths(view_), (Paths{L"D:\\b.jpg", L"D:\\d.jpg"}));
}

TEST_F(LibraryRebuild, FocusAndAnchorFallBackByPath) {
    // The tiles are a, b and c at indexes 0, 1 and 2.
    sources_.records = {Record(L"D:\\a.jpg", 1, 1), Record(L"D:\\b.jpg", 2, 1), Record(L"D:\\c.jpg", 3, 2)};
    Rebuild();
    view_.selected = {L"D:\\b.jpg", L"D:\\c.jpg", L"D:\\gone.jpg"};
    view_.focus = 2;
    view_.anchor = 0;
    // Only rating 1 passes, so c leaves; the selection is pruned to paths that are still tiles,
    // which also drops gone.jpg.
    view_.ratingMask = 1u << 1;  // c leaves
    Rebuild();
    EXPECT_EQ(view_.selected, (std::set<std::wstring>{L"D:\\b.jpg"}));
    // Focus pointed at c, which is gone, so it moves to the first tile still selected, b at index
    // 1; the anchor still points at a, so it stays.
    EXPECT_EQ(view_.focus, 1) << "the first tile still selected";
    EXPECT_EQ(view_.anchor, 0) << "the anchor's own path survived";

    view_.anchor = 1;
    view_.focus = 0;
    view_.selected.clear();
    // Here the anchor holds b at index 1; once a is erased b sits at 0, and the anchor follows b's
    // path rather than keeping its old index.
    sources_.records.erase(sources_.records.begin());  // a leaves, b moves to 0
    Rebuild();
    EXPECT_EQ(view_.focus, -1) << "nothing selected: no focus";
    EXPECT_EQ(view_.anchor, 0) << "b is still a tile";

    view_.focus = 0;
    view_.anchor = 0;
    // With no tiles, both focus and anchor become -1.
    sources_.records.clear();
    Rebuild();
    EXPECT_EQ(view_.focus, -1);
    EXPECT_EQ(view_.anchor, -1);
}

TEST_F(LibraryRebuild, SimilarGroupsNeedTwoVisibleMembersAndAVisibleKeeper) {
    sources_.records = {Record(L"D:\\a.jpg", 1), Record(L"D:\\b.jpg", 2), Record(L"D:\\c.jpg", 3, 0, L"red"),
                        Record(L"D:\\d.jpg", 4, 0, L"red"), Record(L"D:\\e.jpg", 5), Record(L"D:\\f.jpg", 6),
                        Record(L"D:\\g.jpg", 7)};
    // b is hidden, so the first group keeps a single visible member and is dropped, and the
    // similar inputs skip b: 6 of the 7 records are handed over.
    catalog_.hidden = {L"d:\\b.jpg"};
    // Each group lists its member paths followed by the keeper's index among them.
    const std::vector<SimGroup> groups = {
        {{L"D:\\a.jpg", L"D:\\b.jpg"}, 0},                 // b hidden: one visible member
        {{L"D:\\c.jpg", L"D:\\d.jpg", L"D:\\e.jpg"}, 2},   // keeper e
        {{L"D:\\f.jpg", L"D:\\g.jpg"}, 0},                 // keeper f, overridden to g
    };
    std::vector<SimInput> handed;
    bool done = false;
    // The callback records the inputs it was handed and returns nullopt until done is set, which
    // stands for a result that is not finished yet.
    sources_.similar = [&](std::vector<SimInput> inputs) -> std::optional<std::vector<SimGroup>> {
        handed = std::move(inputs);
        if (!done) return std::nullopt;
        return groups;
    };
    view_.section = LibrarySection::Similar;
    Rebuild();
    // Until a result arrives, the Similar section shows nothing rather than ungrouped photos.
    EXPECT_TRUE(view_.tiles.empty()) << "no finished result: no tiles";
    ASSERT_EQ(handed.size(), 6u);
    // Index 1 is c because hidden b was skipped; c's size of 1003 is 1000 plus its capture time of
    // 3, as set by Record.
    EXPECT_EQ(handed[1].path, L"D:\\c.jpg");
    EXPECT_EQ(handed[1].size, 1003u);
    EXPECT_EQ(handed[1].lastWrite, 77u);
    EXPECT_EQ(handed[1].capture, 3);

    done = true;
    // The override is keyed by the group's stored keeper in lower case (f) and names g as the new
    // keeper.
    view_.keeperOverrides[L"d:\\f.jpg"] = L"D:\\g.jpg";
    Rebuild();
    // Tiles follow group order and groups are numbered over the ones kept, so the c-d-e group is 0
    // although it is second in the result.
    EXPECT_EQ(TilePaths(view_), (Paths{L"D:\\c.jpg", L"D:\\d.jpg", L"D:\\e.jpg", L"D:\\f.jpg", L"D:\\g.jpg"}));
    const int expectedGroup[] = {0, 0, 0, 1, 1};
    const bool expectedKeeper[] = {false, false, true, false, true};
    for (size_t i = 0; i < view_.tiles.size(); ++i) {
        EXPECT_EQ(view_.tiles[i].group, expectedGroup[i]) << i;
        EXPECT_EQ(view_.tiles[i].keeper, expectedKeeper[i]) << i;
    }

    // The red filter keeps only c and d: the group still has two visible members, but its keeper e
    // is gone.
    view_.labelFilter = L"red";  // e, the keeper, is filtered out
    Rebuild();
    ASSERT_EQ(TilePaths(view_), (Paths{L"D:\\c.jpg", L"D:\\d.jpg"}));
    EXPECT_TRUE(view_.tiles[0].keeper) << "the first visible member keeps";
    EXPECT_FALSE(view_.tiles[1].keeper);
}

// KeepFocusedTileInGroup makes the focused tile its group's keeper and records this in
// keeperOverrides, keyed by the old keeper's lower-cased path.
TEST_F(LibraryRebuild, KeepFocusedTileInGroupOverridesTheKeeper) {
    sources_.records = {Record(L"D:\\a.jpg", 1), Record(L"D:\\b.jpg", 2)};
    const std::vector<SimGroup> groups = {{{L"D:\\a.jpg", L"D:\\b.jpg"}, 0}};
    sources_.similar = [&](std::vector<SimInput>) -> std::optional<std::vector<SimGroup>> { return groups; };
    view_.section = LibrarySection::Similar;
    Rebuild();
    ASSERT_EQ(view_.tiles.size(), 2u);
    EXPECT_TRUE(view_.tiles[0].keeper);
    view_.focus = 1;
    KeepFocusedTileInGroup(view_, groups);
    EXPECT_FALSE(view_.tiles[0].keeper);
    EXPECT_TRUE(view_.tiles[1].keeper);
    EXPECT_EQ(view_.keeperOverrides.at(L"d:\\a.jpg"), L"D:\\b.jpg");
    // Because the override is stored on the view, the next rebuild applies it again instead of the
    // group's own keeper index.
    Rebuild();
    EXPECT_TRUE(view_.tiles[1].keeper) << "the choice survives a rebuild";
}

TEST_F(LibraryRebuild, AlbumSectionsAndADeletedAlbum) {
    sources_.records = {Record(L"D:\\a.jpg", 1), Record(L"D:\\b.jpg", 2), Record(L"D:\\c.jpg", 3)};
    // Album 0 is "one"; its member is stored as "d:\B.JPG" and still matches record b, because
    // case is ignored.
    catalog_.GetOrCreateAlbum(L"one").members = {L"d:\\B.JPG"};
    // Creates albums 1 to 100, so index 100 exists and gets a section of its own.
    for (int i = 1; i < 101; ++i) catalog_.GetOrCreateAlbum(L"album " + std::to_wstring(i));
    catalog_.albums[100].members = {L"D:\\c.jpg"};
    EXPECT_EQ(ShownIn(AlbumSection(0)), (Paths{L"D:\\b.jpg"}));
    EXPECT_EQ(ShownIn(AlbumSection(100)), (Paths{L"D:\\c.jpg"})) << "the 101st album has a section of its own";
    // Album 1 has no members, so it shows no tiles rather than every photo.
    EXPECT_EQ(ShownIn(AlbumSection(1)), Paths{});

    // Only album 0 is left, so section 105 now names an album that no longer exists.
    catalog_.albums.resize(1);
    EXPECT_EQ(ShownIn(105), (Paths{L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\c.jpg"})) << "a deleted album filters nothing";
    // For the same missing album, BuildSectionList returns an empty list, while the tile rebuild
    // above shows every photo; section 100 still resolves to album 0.
    EXPECT_TRUE(BuildSectionList(view_, sources_, 105, L"", false).empty());
    const std::vector<PhotoEntry> album = BuildSectionList(view_, sources_, 100, L"", false);
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(album[0].path, L"D:\\b.jpg");
}

TEST_F(LibraryRebuild, SectionListsIgnoreFiltersAndHiddenPhotos) {
    sources_.records = {Record(L"D:\\p\\a.jpg", 1, 2), Record(L"D:\\p\\b.jpg", 2), Record(L"D:\\q\\c.jpg", 3)};
    catalog_.hidden = {L"d:\\p\\b.jpg"};
    // Bit 5 matches no rating here, so the grid ends up empty while the section lists below still
    // list photos.
    view_.ratingMask = 1u << 5;
    Rebuild();
    EXPECT_TRUE(view_.tiles.empty());
    // BuildSectionList ignores ratingMask but still leaves out the hidden b.
    std::vector<PhotoEntry> list = BuildSectionList(view_, sources_, LibrarySection::All, L"", false);
    EXPECT_EQ(PhotoListPaths(list), (Paths{L"D:\\p\\a.jpg", L"D:\\q\\c.jpg"}));
    // The folder argument "d:\P" matches D:\p ignoring case; c in D:\q stays out.
    list = BuildSectionList(view_, sources_, LibrarySection::Folder, L"d:\\P", false);
    EXPECT_EQ(PhotoListPaths(list), (Paths{L"D:\\p\\a.jpg"}));

    view_.ratingMask = 0;
    Rebuild();
    view_.selected = {L"D:\\q\\c.jpg"};
    // With the last argument true and only one tile selected, the list holds every tile; its
    // entries carry the path only, so a's rating of 2 reads as 0 and metadataKnown is false.
    list = BuildSectionList(view_, sources_, 0, L"", true);
    EXPECT_EQ(PhotoListPaths(list), (Paths{L"D:\\p\\a.jpg", L"D:\\q\\c.jpg"})) << "one selected: every tile";
    EXPECT_EQ(list[0].rating, 0);
    EXPECT_FALSE(list[0].metadataKnown);
    // With two selected, the list matches SelectedTilePaths exactly.
    view_.selected = {L"D:\\q\\c.jpg", L"D:\\p\\a.jpg"};
    EXPECT_EQ(SelectedTilePaths(view_), (Paths{L"D:\\p\\a.jpg", L"D:\\q\\c.jpg"}));
    EXPECT_EQ(PhotoListPaths(BuildSectionList(view_, sources_, 0, L"", true)), SelectedTilePaths(view_));
}
