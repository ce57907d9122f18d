/*
 * Table-driven checks of three viewer helpers: DecideEscape picks what Escape does from the
 * viewer's state, MouseAnchorUsable decides whether the mouse position may place the context menu,
 * and OpenDialogFilters lists the open dialog's file types in order.
 */
#include "viewer/commands.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeChain, FirstMatchingStepWins) {
    struct Case {
        bool info, compare, fit, fromLibrary;
        EscapeStep step;
    };
    // The flags follow DecideEscape's argument order, and the rows fix the priority: the info
    // panel first, then compare mode; after those, a view that is not fitted is fitted first, and
    // a fitted one returns to the library or closes the window depending on fromLibrary.
    const Case kCases[] = {
        {true, true, true, true, EscapeStep::HideInfoPanel},
        {true, false, false, false, EscapeStep::HideInfoPanel},
        {false, true, true, true, EscapeStep::LeaveCompare},
        {false, true, false, false, EscapeStep::LeaveCompare},
        {false, false, true, true, EscapeStep::ReturnToLibrary},
        {false, false, true, false, EscapeStep::CloseWindow},
        {false, false, false, true, EscapeStep::FitView},
        {false, false, false, false, EscapeStep::FitView},
    };
    for (const Case& c : kCases) {
        // The four flags print as digits, so the failing row can be told apart.
        SCOPED_TRACE(testing::Message() << c.info << c.compare << c.fit << c.fromLibrary);
        EXPECT_EQ(DecideEscape(c.info, c.compare, c.fit, c.fromLibrary), c.step);
    }
}

TEST(MenuAnchor, MouseCountsOnlyInsideTheClientAreaAndOffTheOverlay) {
    constexpr OverlayZone kPhoto = OverlayZone::Photo;
    struct Case {
        int x, y;
        OverlayZone zone;
        bool usable;
    };
    // The client area is 800 x 600, so 799 and 599 are the last pixels inside. 800 or 600 on
    // either axis is outside, and so is any negative coordinate. Inside the area, a zone other
    // than the photo, such as the zoom button or the first strip zone, also rejects the mouse.
    const Case kCases[] = {
        {-1, -1, kPhoto, false},  // never moved over the window
        {0, 0, kPhoto, true},
        {799, 599, kPhoto, true},
        {800, 300, kPhoto, false},
        {300, 600, kPhoto, false},
        {-1, 300, kPhoto, false},
        {300, 300, OverlayZone::ZoomButton, false},
        {300, 300, StripPhotoZone(0), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " zone " << static_cast<int>(c.zone));
        EXPECT_EQ(MouseAnchorUsable(c.x, c.y, 800, 600, c.zone), c.usable);
    }
}

TEST(OpenPhotoDialog, OffersPhotosFirstThenAllFiles) {
    std::vector<OpenDialogFilter> filters = OpenDialogFilters();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, L"图片");
    EXPECT_EQ(filters[0].pattern,
              L"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif;*.dng;*.cr2;*.cr3;*.nef;"
              L"*.arw;*.orf;*.rw2;*.raf;*.pef;*.srw");
    EXPECT_EQ(filters[1].name, L"所有文件");
    EXPECT_EQ(filters[1].pattern, L"*.*");
}

}  // namespace
