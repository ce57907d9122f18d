#include "app/startup.h"

#include <gtest/gtest.h>

#include "ui/ui_hooks.h"
#include "library/index/file_tracker.h"
#include "library/window/library_window.h"
#include "viewer/app_state.h"

TEST(Startup, DecodeThreadRule) {
    struct Case {
        unsigned processors;
        bool seekPenalty;
        int expected;
    };
    const Case cases[] = {{0, false, 1}, {1, false, 1}, {2, false, 1}, {3, false, 2},
                          {4, false, 3}, {8, false, 3}, {64, false, 3}, {8, true, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeThreadCount(c.processors, c.seekPenalty), c.expected) << c.processors;
    }
}

TEST(Startup, AbsolutePathRule) {
    EXPECT_EQ(MakeAbsolutePath(L""), L"");
    EXPECT_EQ(MakeAbsolutePath(L"C:\\a\\..\\b.jpg"), L"C:\\b.jpg");
    // An absolute form longer than the buffer keeps the path as given instead of
    // using a buffer the call did not fill.
    std::wstring relative = L"photos\\" + std::wstring(1100, L'd') + L"\\x.jpg";
    EXPECT_EQ(MakeAbsolutePath(relative), relative);
}

TEST(Startup, InstalledHooksGiveTheUiKitTheViewersStateAndEndItsDrags) {
    InstallLayerHooks();
    AppState& app = App();
    const float savedScale = app.dpiScale;
    const int savedX = app.mouseX, savedY = app.mouseY;
    app.dpiScale = 1.75f;
    EXPECT_FLOAT_EQ(CurrentUiHost().scale, 1.75f);
    EXPECT_FLOAT_EQ(Dp(10), 17.5f);
    app.dpiScale = savedScale;

    TheUiHooks().pointerMoved(12, 34);
    EXPECT_EQ(app.mouseX, 12);
    EXPECT_EQ(app.mouseY, 34);
    app.mouseX = savedX;
    app.mouseY = savedY;

    app.dragging = true;
    TheLibraryView().pressed = TheLibraryView().rubberBand = TheLibraryView().scrollbarDragging = true;
    TheUiHooks().endDrags();
    EXPECT_FALSE(app.dragging);
    EXPECT_FALSE(TheLibraryView().pressed);
    EXPECT_FALSE(TheLibraryView().rubberBand);
    EXPECT_FALSE(TheLibraryView().scrollbarDragging);

    // Moved files reach the library's model, not just a repaint.
    EXPECT_EQ(TheTrackerHooks().refreshLibraryIfOpen, &RefreshLibraryIfOpen);
}
