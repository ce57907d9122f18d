/*
 * Drives compare mode on the shared list fixture. Entering needs at least two photos. The selected
 * side decides which photo commands target, and CompareCheckList finds the pinned left photo again
 * by path after the list changes, or leaves compare when it is gone.
 */
#include "viewer/compare.h"

#include <gtest/gtest.h>

#include "tests/viewer/photo_list_fixture.h"
#include "viewer/app_state.h"

namespace {

using CompareModeTest = ViewerListTest;

TEST_F(CompareModeTest, NeedsTwoPhotos) {
    List(1, 0);
    ToggleCompare();
    EXPECT_FALSE(IsCompareActive());
    EXPECT_EQ(App().toastText, L"只有一张照片，没法对比");
}

TEST_F(CompareModeTest, TheSelectedSideDecidesWhichPhotoCommandsActOn) {
    List(3, 1);
    ToggleCompare();
    ASSERT_TRUE(IsCompareActive());
    EXPECT_EQ(App().toastText, L"对比：左边固定，←→ 换右边，点一下选中一边，C 退出");
    EXPECT_EQ(CompareSelectedSide(), 1);
    // The left pane keeps the photo that was current on entry (index 1). Moving current only
    // changes the right pane, which starts as the selected side.
    App().list.current = 2;  // the right pane shows the next photo
    EXPECT_EQ(CompareTargetIndex(), 2);
    SelectSide(false);
    EXPECT_EQ(CompareSelectedSide(), 0);
    EXPECT_EQ(CompareTargetIndex(), 1);  // the left photo

    // Erasing index 1 removes the pinned photo itself. The check then leaves compare mode, and
    // commands fall back to the current photo.
    App().list.photos.erase(App().list.photos.begin() + 1);  // the left photo left the list
    CompareCheckList();
    EXPECT_FALSE(IsCompareActive());
    EXPECT_EQ(App().toastText, L"左边那张不在列表里了，已退出对比");
    EXPECT_EQ(CompareTargetIndex(), App().list.current);
}

TEST_F(CompareModeTest, TheLeftPhotoIsFoundAgainAfterTheListMoved) {
    List(3, 1);
    ToggleCompare();
    App().list.current = 2;
    SelectSide(false);
    // The insert shifts the pinned photo from index 1 to 2, and the check follows the path rather
    // than keeping the old index.
    App().list.photos.insert(App().list.photos.begin(), PhotoEntry{});  // everything moves down one
    App().list.photos.front().path = L"C:\\photos\\new.jpg";
    CompareCheckList();
    ASSERT_TRUE(IsCompareActive());
    EXPECT_EQ(CompareTargetIndex(), 2);
    ToggleCompare();
    EXPECT_FALSE(IsCompareActive());
    EXPECT_EQ(App().toastText, L"已退出对比");
}

}  // namespace
