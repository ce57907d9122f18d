#include "viewer/view_transform.h"

#include <gtest/gtest.h>

// Start-up enters full screen before the window is shown (saved as hidden) and may
// mark the placement maximised; leaving must never restore a hidden or minimised window.
TEST(Fullscreen, ShowCommandWhenLeaving) {
    EXPECT_EQ(ShowCommandAfterFullscreen(SW_HIDE), static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(ShowCommandAfterFullscreen(SW_SHOWMINIMIZED), static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(ShowCommandAfterFullscreen(SW_SHOWNORMAL), static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(ShowCommandAfterFullscreen(SW_SHOWMAXIMIZED), static_cast<UINT>(SW_SHOWMAXIMIZED));
}
