// The hand-over between library and viewer: the list the viewer gets, where a
// slideshow starts, and where a slideshow's end comes back to.
#include <gtest/gtest.h>

#include "library/window/library_window.h"

namespace {

// Every tile carries a rating and a label so that the list test can show they are not handed on.
LibraryView ViewOf(std::vector<std::wstring> paths) {
    LibraryView view;
    for (std::wstring& path : paths) {
        LibTile tile;
        tile.path = std::move(path);
        tile.rating = 4;
        tile.label = L"red";
        view.tiles.push_back(tile);
    }
    return view;
}

}  // namespace

TEST(LibraryHandover, TheWholeViewBecomesTheViewersListWithoutMarks) {
    LibraryView view = ViewOf({L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\c.jpg"});
    view.tiles[1].companions = {L"D:\\b.nef"};
    const std::vector<PhotoEntry> list = FocusedTileList(view);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].path, L"D:\\b.jpg");
    EXPECT_EQ(list[1].companions, std::vector<std::wstring>{L"D:\\b.nef"});
    for (const PhotoEntry& entry : list) {
        EXPECT_EQ(entry.rating, 0) << "the viewer reads the marks itself";
        EXPECT_TRUE(entry.label.empty());
        EXPECT_FALSE(entry.metadataKnown);
    }
}

// With the third argument true, the start is the position of the focused tile's path in the given
// list, 2 in all and 1 in picked; with it false, or with a focus missing from the list (1) or past
// the tiles (7), the start is 0.
TEST(LibraryHandover, SlideshowStartsAtTheFocusedTileWhenItIsInTheList) {
    LibraryView view = ViewOf({L"D:\\a.jpg", L"D:\\b.jpg", L"D:\\c.jpg"});
    const std::vector<PhotoEntry> all = FocusedTileList(view);
    const std::vector<PhotoEntry> picked = {all[0], all[2]};
    view.focus = 2;
    EXPECT_EQ(SlideshowStartIndex(view, all, true), 2);
    EXPECT_EQ(SlideshowStartIndex(view, picked, true), 1);
    EXPECT_EQ(SlideshowStartIndex(view, all, false), 0) << "album and folder menus start at the first";
    view.focus = 1;
    EXPECT_EQ(SlideshowStartIndex(view, picked, true), 0) << "focus outside the selection";
    view.focus = 7;
    EXPECT_EQ(SlideshowStartIndex(view, all, true), 0);
}

TEST(LibraryHandover, SlideshowOfAnotherAlbumReturnsToItUnlessTheShownAlbumHoldsThePhoto) {
    // Album B is on screen; the slideshow played album A.
    LibraryView albumB = ViewOf({L"D:\\shared.jpg", L"D:\\only-b.jpg"});
    // The shown album is searched for the returning path without regard to letter case; a path it
    // lacks, the empty one included (index -1), switches to the album that was played.
    EXPECT_FALSE(ReturnSwitchesSection(albumB, L"d:\\SHARED.JPG")) << "B holds it: stay, letter case ignored";
    EXPECT_TRUE(ReturnSwitchesSection(albumB, L"D:\\only-a.jpg")) << "switch to A";
    EXPECT_EQ(FindTileOfPath(albumB, L"D:\\ONLY-B.jpg"), 1);
    EXPECT_EQ(FindTileOfPath(albumB, L""), -1);
    EXPECT_TRUE(ReturnSwitchesSection(albumB, L""));
}
