// The library's entry points before the library was ever shown: messages and
// calls from the viewer and the tracker leave the index and the tiles alone.
#include <gtest/gtest.h>

#include "library/index/library_index.h"
#include "library/window/library_window.h"

TEST(LibraryWindow, EntryPointsDoNothingBeforeTheFirstShow) {
    LibraryView& view = TheLibraryView();
    ASSERT_FALSE(view.initialised) << "no unit test shows the library";
    const int32_t generation = TheLibraryIndex().Generation();
    const int32_t version = view.tilesVersion;
    OnLibraryIndexChanged();
    OnSimilarProgress();
    RefreshLibraryIfOpen();
    RescanLibraryRoots();
    ForgetLibraryPath({L"D:\\a.jpg"});
    EXPECT_EQ(view.tilesVersion, version) << "no rebuild";
    EXPECT_EQ(TheLibraryIndex().Generation(), generation) << "the index was not touched";
    EXPECT_TRUE(TheLibraryIndex().Folders().empty());
    EXPECT_FALSE(IsLibraryShown());
}
