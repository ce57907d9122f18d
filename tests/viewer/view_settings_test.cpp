/*
 * Tests the view settings file: where it lives, the exact bytes WriteViewSettings produces, what
 * LoadViewSettings returns and sets in the photo list options, and what SaveViewSettings takes
 * from the app state. Loading and saving read or change process-wide state, so a fixture copies
 * the photo list options and the app's fullscreen, info panel, placement and window handle before
 * each test and puts them back after. TempDataDir gives each test its own data folder, into which
 * SettingsIniPath resolves.
 */
#include "viewer/view_settings.h"

#include <climits>

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "photo/color_management.h"
#include "photo/data_dirs.h"
#include "photo/photo_entry.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"

namespace {

// Puts back the process-wide state the view settings read and change.
class ViewSettingsTest : public ::testing::Test {
protected:
    // The window handle is cleared after it is saved, so no test can make SaveViewSettings ask a
    // real window for its placement.
    void SetUp() override {
        savedList_ = PhotoListSettings();
        savedFullscreen_ = App().fullscreen;
        savedInfoPanel_ = App().animation.infoPanel;
        savedPlacement_ = App().savedPlacement;
        savedHwnd_ = App().hwnd;
        App().hwnd = nullptr;
    }
    void TearDown() override {
        PhotoListSettings() = savedList_;
        App().fullscreen = savedFullscreen_;
        App().animation.infoPanel = savedInfoPanel_;
        App().savedPlacement = savedPlacement_;
        App().hwnd = savedHwnd_;
    }

    // Each test's own data folder; SettingsIniPath points at settings.ini inside it, as the first
    // test checks.
    TempDataDir dir_;

private:
    PhotoListOptions savedList_;
    bool savedFullscreen_ = false;
    bool savedInfoPanel_ = false;
    WINDOWPLACEMENT savedPlacement_{};
    HWND savedHwnd_ = nullptr;
};

// Only the length, showCmd and the normal rectangle are filled; every other member stays zero.
WINDOWPLACEMENT Placement(LONG left, LONG top, LONG right, LONG bottom, UINT showCmd) {
    WINDOWPLACEMENT p{sizeof(WINDOWPLACEMENT)};
    p.showCmd = showCmd;
    p.rcNormalPosition = {left, top, right, bottom};
    return p;
}

TEST_F(ViewSettingsTest, PathIsInTheDataFolder) {
    EXPECT_EQ(SettingsIniPath(), dir_.File(L"settings.ini"));
}

// One [view] section with CRLF line ends, keys in a fixed order, booleans as 0 or 1 and
// coordinates as signed decimals; negative coordinates must survive the round trip. sortByTime is
// not read back as a ViewSettings field but lands in PhotoListSettings.
TEST_F(ViewSettingsTest, WritesKeysInOrderAsAnsiDecimals) {
    ViewerSnapshot s;
    s.fullscreen = true;
    s.infoPanel = true;
    s.colorManagement = false;
    s.sortByTime = true;
    s.placementKnown = true;
    // SW_SHOWMAXIMIZED is what becomes maximized=1 in the expected text.
    s.placement = Placement(-1920, -8, -100, 1040, SW_SHOWMAXIMIZED);
    s.editExpanded = 517;
    std::wstring path = SettingsIniPath();
    ASSERT_TRUE(WriteViewSettings(path, ViewSettingValues(s)));
    EXPECT_EQ(ReadFileBytes(path),
              "[view]\r\nfullscreen=1\r\ninfoPanel=1\r\ncolorManagement=0\r\nsortByTime=1\r\n"
              "maximized=1\r\nleft=-1920\r\ntop=-8\r\nright=-100\r\nbottom=1040\r\n"
              "editExpanded=517\r\n");

    ViewSettings read = LoadViewSettings(path);
    EXPECT_TRUE(read.fullscreen);
    EXPECT_TRUE(read.infoPanel);
    EXPECT_FALSE(read.colorManagement);
    EXPECT_TRUE(read.maximized);
    EXPECT_EQ(read.left, -1920);
    EXPECT_EQ(read.top, -8);
    EXPECT_EQ(read.right, -100);
    EXPECT_EQ(read.bottom, 1040);
    EXPECT_EQ(read.editExpanded, 517);
    EXPECT_TRUE(PhotoListSettings().sortByTime);
}

// Both a path with no file behind it and an empty path must give the same defaults.
TEST_F(ViewSettingsTest, DefaultsWithoutFileOrPath) {
    for (const std::wstring& path : {SettingsIniPath(), std::wstring()}) {
        // The list options are set away from the expected result so that the checks below show a
        // load with a path resets them; with an empty path they are not checked.
        PhotoListSettings() = {false, true};
        ViewSettings s = LoadViewSettings(path);
        EXPECT_TRUE(s.fullscreen);
        EXPECT_FALSE(s.infoPanel);
        EXPECT_TRUE(s.colorManagement);
        EXPECT_EQ(s.left, 0);
        EXPECT_EQ(s.top, 0);
        EXPECT_EQ(s.right, 0);
        EXPECT_EQ(s.bottom, 0);
        EXPECT_FALSE(s.maximized);
        EXPECT_EQ(s.editExpanded, -1);
        if (!path.empty()) {
            EXPECT_TRUE(PhotoListSettings().pairRawJpg);
            EXPECT_FALSE(PhotoListSettings().sortByTime);
        }
    }
    // With an empty path saving fails, and no file appears in the data folder.
    EXPECT_FALSE(SaveViewSettings(L"", 1));
    EXPECT_FALSE(PathExists(SettingsIniPath()));
}

// A pairRawJpg read from the file is applied to the list options, but a change made during the run
// is not written back. In full screen the saved windowed placement is what gets stored.
TEST_F(ViewSettingsTest, FullScreenStoresTheWindowedPlacementAndNeverPairRawJpg) {
    std::wstring path = SettingsIniPath();
    ASSERT_TRUE(WriteFileBytes(path, "[view]\r\npairRawJpg=0\r\nsortByTime=1\r\n"));
    LoadViewSettings(path);
    EXPECT_FALSE(PhotoListSettings().pairRawJpg);
    EXPECT_TRUE(PhotoListSettings().sortByTime);

    App().fullscreen = true;
    App().animation.infoPanel = false;
    App().savedPlacement = Placement(-1600, 20, -200, 900, SW_SHOWMAXIMIZED);
    PhotoListSettings().pairRawJpg = true;  // a change in the run is not stored
    // 5 goes into the file as editExpanded, as the load below reads back.
    SaveViewSettings(path, 5);

    std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("pairRawJpg=0\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("pairRawJpg=1"), std::string::npos) << text;
    ViewSettings s = LoadViewSettings(path);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.maximized);
    EXPECT_EQ(s.left, -1600);
    EXPECT_EQ(s.top, 20);
    EXPECT_EQ(s.right, -200);
    EXPECT_EQ(s.bottom, 900);
    // Compared against the live setting, since saving takes whatever it is.
    EXPECT_EQ(s.colorManagement, ColorManagementEnabled());
    EXPECT_EQ(s.editExpanded, 5);
    // The second load puts the stored 0 back into the list options.
    EXPECT_FALSE(PhotoListSettings().pairRawJpg);
}

// With fullscreen off and no window handle there is no placement to store, so the rectangle and
// maximized flag already in the file are written again unchanged.
TEST_F(ViewSettingsTest, UnknownPlacementKeepsTheStoredRectangle) {
    std::wstring path = SettingsIniPath();
    ASSERT_TRUE(WriteFileBytes(path, "[view]\r\nleft=10\r\ntop=20\r\nright=300\r\nbottom=400\r\n"
                                     "maximized=1\r\n"));
    App().fullscreen = false;  // and no window whose placement could be asked for
    SaveViewSettings(path, 1);
    ViewSettings s = LoadViewSettings(path);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.maximized);
    EXPECT_EQ(s.left, 10);
    EXPECT_EQ(s.bottom, 400);
}

}  // namespace
