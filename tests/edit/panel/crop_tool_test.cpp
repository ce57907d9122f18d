// The crop tab driven as the panel drives it: synthetic messages into
// EditPanelHandleMessage with an injected clock, a hidden window giving the
// client size, and a photo size without a device.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/draw.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_session_fixture.h"
#include "edit/panel/edit_tools.h"
#include "viewer/app_state.h"

namespace {

// Packs client coordinates into the LPARAM layout the mouse messages use.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// Returns whether the panel handled the message; the LRESULT it fills in is not looked at.
bool Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = 0;
    return EditPanelHandleMessage(msg, wParam, lParam, result);
}

// A 4000 x 3000 photo in a 1280 x 800 client: the preview less its 28 DIP
// margins is 896 x 648 at (52, 100), so the whole photo shows at 0.216
// pixels per photo pixel from (68, 100) to (932, 748).
constexpr int kClientWidth = 1280, kClientHeight = 800;
// Worked numbers: 648 / 3000 = 0.216 limits the fit, and 4000 x 0.216 = 864 is under 896. That
// leaves (896 − 864) / 2 = 16 on each side, so the photo spans 52 + 16 = 68 to 932 across and 100
// to 748 down.
constexpr double kFitScale = 0.216;
constexpr int kLeft = 68, kTop = 100, kRight = 932, kBottom = 748;

// The session in the focused crop tab of a hidden window of that client size.
class CropToolTest : public EditSessionTest {
protected:
    void SetUp() override {
        EditSessionTest::SetUp();
        // The popup is never shown; it only supplies the client size of 1280 x 800.
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kClientWidth, kClientHeight, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        host_.host().window = window_;
        savedShown_ = App().shown;
        // Setting the shown bitmap's size lets the crop tool work without a drawing device.
        App().shown.bitmapWidth = 4000;
        App().shown.bitmapHeight = 3000;
        EditSession& s = TheEditSession();
        // Starting the entry animation 1000 ms before the fake clock means it has finished, so the
        // layout is at rest.
        s.animStart = fakeNow - 1000;
        s.tab = 2;
        s.focused = true;
    }
    void TearDown() override {
        App().shown = savedShown_;
        if (window_) DestroyWindow(window_);
        EditSessionTest::TearDown();
    }

    // Each call fits the crop view against the preview rectangle at the fake clock's time, so
    // calling it after moving fakeNow steps the glide along.
    static void Fit() { FitCropView(EditPreviewRect(kClientWidth, kClientHeight)); }
    static void ExpectOnScreen(float l, float t, float r, float b) {
        const D2D1_RECT_F k = CropRectOnScreen();
        EXPECT_NEAR(k.left, l, 0.01);
        EXPECT_NEAR(k.top, t, 0.01);
        EXPECT_NEAR(k.right, r, 0.01);
        EXPECT_NEAR(k.bottom, b, 0.01);
    }
    // A single move between press and release, so each drag records one undo step.
    static void Drag(int x0, int y0, int x1, int y1) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(x0, y0));
        Send(WM_MOUSEMOVE, MK_LBUTTON, Point(x1, y1));
        Send(WM_LBUTTONUP, 0, Point(x1, y1));
    }

    HWND window_ = nullptr;
    ShownPhoto savedShown_;
};

TEST_F(CropToolTest, TheWholePhotoFitsAndItsFrameHasZonesOnlyBesideThePanelAndBelowTheBar) {
    Fit();
    EditSession& s = TheEditSession();
    // HitTestCropFrame gives 3 at the bottom-right corner and 9 inside the frame. It gives 0 over
    // the edit bar or the panel, and also outside the crop tab or before a fit, while viewScale is
    // 0.
    EXPECT_NEAR(s.viewScale, kFitScale, 1e-9);
    ExpectOnScreen(kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(HitTestCropFrame(kRight, kBottom), 3);
    EXPECT_EQ(HitTestCropFrame(500, 400), 9);
    EXPECT_EQ(HitTestCropFrame(500, 40), 0);                           // the edit bar
    EXPECT_EQ(HitTestCropFrame(kClientWidth - 280, 400), 0);           // the panel
    s.tab = 0;
    EXPECT_EQ(HitTestCropFrame(500, 400), 0);
    s.tab = 2;
    s.viewScale = 0;
    EXPECT_EQ(HitTestCropFrame(500, 400), 0);
}

TEST_F(CropToolTest, ACornerDragCropsInOneStepThenTheFrameGlidesToTheFit) {
    Fit();
    EditSession& s = TheEditSession();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(kRight, kBottom));
    // A corner press sets dragCode 600 and freezes the view, so the photo does not rescale while
    // the frame shrinks.
    EXPECT_EQ(s.dragCode, 600);
    EXPECT_TRUE(s.freezeView);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(500, 424));
    Fit();  // frozen: the photo stays put under the shrinking frame
    EXPECT_NEAR(s.viewScale, kFitScale, 1e-9);
    // Worked number: (500 − 68) / 864 = 0.5 across and (424 − 100) / 648 = 0.5 down, so the crop
    // becomes the top-left quarter of the photo.
    EXPECT_NEAR(s.working.crop[2], 0.5, 1e-6);
    EXPECT_NEAR(s.working.crop[3], 0.5, 1e-6);
    ExpectOnScreen(kLeft, kTop, 500, 424);
    Send(WM_LBUTTONUP, 0, Point(500, 424));
    EXPECT_EQ(s.dragCode, 0);
    EXPECT_EQ(s.undoStack.size(), 1u);
    EXPECT_FALSE(s.freezeView);
    fakeNow += 125;  // halfway: the eased blend is at one half
    Fit();
    ExpectOnScreen(kLeft, kTop, (500 + kRight) / 2.0f, (424 + kBottom) / 2.0f);
    fakeNow += 125;
    Fit();
    // After 250 ms the glide is over and refitStart returns to −1. A half-size crop now fills the
    // preview, so the scale doubles.
    EXPECT_EQ(s.refitStart, -1);
    ExpectOnScreen(kLeft, kTop, kRight, kBottom);
    EXPECT_NEAR(s.viewScale, 2 * kFitScale, 1e-9);
}

TEST_F(CropToolTest, ACornerPastTheOppositeOneNeverTurnsOverNorFallsBelow48Dip) {
    Fit();
    EditSession& s = TheEditSession();
    Drag(kRight, kBottom, 5, 80);
    // The 48 DIP minimum side at the fit scale is 48 / 0.216 ≈ 222.2 photo pixels; the corner
    // clamps there instead of crossing the opposite one.
    const double side = 48 / kFitScale;
    EXPECT_NEAR(s.working.crop[0], 0, 1e-6);
    EXPECT_NEAR(s.working.crop[1], 0, 1e-6);
    EXPECT_NEAR(s.working.crop[2], side / 4000, 1e-6);
    EXPECT_NEAR(s.working.crop[3], side / 3000, 1e-6);
    host_.host().scale = 2;  // 96 pixels on a 200 % screen
    s.working.crop = {0, 0, 1, 1};
    // Zeroing viewScale and refitStart makes the next Fit compute a fresh scale at the new 200 %
    // host scale. The second drag then pulls the top-left corner past the bottom-right one.
    s.viewScale = 0;
    s.refitStart = -1;
    Fit();
    const double scale = s.viewScale;
    const D2D1_RECT_F k = CropRectOnScreen();
    Drag(static_cast<int>(k.left), static_cast<int>(k.top), static_cast<int>(k.right) + 50, static_cast<int>(k.bottom) + 50);
    // At 200 % the minimum is 96 pixels, which is 96 / scale photo pixels but never under 8.
    EXPECT_NEAR(s.working.crop[2], std::max(8.0, 96 / scale) / 4000, 1e-6);
}

TEST_F(CropToolTest, AMoveSlidesThePhotoUnderTheFrame) {
    EditSession& s = TheEditSession();
    s.working.crop = {0.25f, 0.25f, 0.5f, 0.5f};
    Fit();
    const double scale = s.viewScale;
    // Dragging inside the frame slides the photo instead of the frame. Moving the pointer 100
    // right moves the crop 100 / scale photo pixels left, and moving it 20 up moves the crop down;
    // the view is not frozen.
    Drag(500, 424, 600, 404);
    EXPECT_FALSE(s.freezeView);
    EXPECT_NEAR(s.working.crop[0], 0.25 - 100 / scale / 4000, 1e-6);
    EXPECT_NEAR(s.working.crop[1], 0.25 + 20 / scale / 3000, 1e-6);
    EXPECT_NEAR(s.working.crop[2], 0.5, 1e-6);
    EXPECT_EQ(s.undoStack.size(), 1u);
}

TEST_F(CropToolTest, TheRulerTurnsSixDipPerDegreeAndADoubleClickResetsInOneStep) {
    EditSession& s = TheEditSession();
    // Region 430 is the straightening ruler. A 60 pixel drag to the left turns it 10 degrees, at 6
    // DIP per degree.
    RegisterButton(430, {1020, 300, 1260, 346}, true);
    Drag(1100, 320, 1040, 320);
    EXPECT_FLOAT_EQ(s.working.straight, 10.0f);
    EXPECT_EQ(s.undoStack.size(), 1u);
    EXPECT_EQ(s.working.crop[2], 1.0f);  // straightening leaves the crop
    // The press and release before the double-click record nothing; only the reset adds the second
    // undo step, and undoing it brings back the 10 degrees.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(1100, 320));
    Send(WM_LBUTTONUP, 0, Point(1100, 320));
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(1100, 320));
    Send(WM_LBUTTONUP, 0, Point(1100, 320));
    EXPECT_EQ(s.working.straight, 0.0f);
    EXPECT_EQ(s.undoStack.size(), 2u);
    UndoEdit();
    EXPECT_FLOAT_EQ(s.working.straight, 10.0f);
}

TEST_F(CropToolTest, TheButtonsEachMakeOneStep) {
    EditSession& s = TheEditSession();
    Fit();
    RegisterButton(403, {1020, 100, 1100, 132});
    RegisterButton(431, {1020, 200, 1130, 234});
    RegisterButton(432, {1140, 200, 1260, 234});
    RegisterButton(433, {1020, 240, 1260, 274});
    // Region 403 picks 16:9, stored as aspect 3. It reshapes the crop to 16:9 in photo pixels and
    // starts a refit at the current fake time.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(1030, 110));  // 16:9
    EXPECT_EQ(s.working.aspect, 3);
    EXPECT_FALSE(s.working.portrait);
    EXPECT_NEAR(s.working.crop[2] * 4000 / (s.working.crop[3] * 3000), 16.0 / 9, 1e-3);
    EXPECT_EQ(s.refitStart, fakeNow);
    // Rotating left makes rot 1, turns the photo portrait and zeroes viewScale so the next fit
    // recomputes the scale.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(1030, 210));  // rotate left
    EXPECT_EQ(s.working.rot, 1);
    EXPECT_TRUE(s.working.portrait);
    EXPECT_EQ(s.viewScale, 0);
    s.working.straight = 12.5f;
    // Flipping changes rot from 1 to 3 and negates the straightening angle. Reset then clears all
    // geometry and the aspect, so each of the four buttons has made one undo step.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(1150, 210));  // flip
    EXPECT_EQ(s.working.rot, 3);
    EXPECT_FLOAT_EQ(s.working.straight, -12.5f);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(1030, 250));  // reset
    EXPECT_FALSE(s.working.HasGeometry());
    EXPECT_EQ(s.working.aspect, 0);
    EXPECT_EQ(s.undoStack.size(), 4u);
}

TEST_F(CropToolTest, AltFadesTheThirdsGridInAndOutOnlyInTheFocusedCropTab) {
    EditSession& s = TheEditSession();
    // Bit 29 of lParam is the Alt context flag of a system key message. The grid fades over 150
    // ms, so it is half in after 75 ms, and once it is steady a tick reports nothing more to
    // animate.
    EXPECT_TRUE(Send(WM_SYSKEYDOWN, VK_MENU, 1 << 29));
    EditPanelAnimTick(75);
    EXPECT_NEAR(s.gridFade, 0.5, 1e-9);
    EditPanelAnimTick(75);
    EXPECT_EQ(s.gridFade, 1);
    EXPECT_FALSE(EditPanelAnimTick(16));
    // 0xC0000000 sets the previous-state and transition bits of a key release.
    EXPECT_TRUE(Send(WM_SYSKEYUP, VK_MENU, 0xC0000000));
    EditPanelAnimTick(150);
    EXPECT_EQ(s.gridFade, 0);

    // Focus lost while Alt is held: the grid goes even without Alt up.
    Send(WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    EditPanelAnimTick(150);
    EXPECT_EQ(s.gridFade, 1);
    // Losing focus fades the grid out even though no Alt release arrives.
    Send(WM_KILLFOCUS);
    EditPanelAnimTick(150);
    EXPECT_EQ(s.gridFade, 0);

    // The window menu never opens from Alt in the crop tab; elsewhere Alt is the window's.
    Send(WM_SETFOCUS);
    // In the crop tab the panel swallows SC_KEYMENU, so the window menu does not open. After
    // SetEditTool(0), neither Alt nor SC_KEYMENU is handled, and the grid stays hidden.
    EXPECT_TRUE(Send(WM_SYSCOMMAND, SC_KEYMENU, 0));
    SetEditTool(0);
    EXPECT_FALSE(Send(WM_SYSKEYDOWN, VK_MENU, 1 << 29));
    EXPECT_FALSE(Send(WM_SYSCOMMAND, SC_KEYMENU, 0));
    EditPanelAnimTick(150);
    EXPECT_EQ(s.gridFade, 0);
}

TEST_F(CropToolTest, ASizeChangeEndsAZoomAnimationAndFitsAgain) {
    EditSession& s = TheEditSession();
    Fit();
    s.cropAnimActive = true;
    s.cropAnimStart = fakeNow;
    s.cropAnimFrom = {0, 0, 1, 1};
    s.cropAnimTo = {0.25, 0.25, 0.5, 0.5};
    s.working.crop = {0.25f, 0.25f, 0.5f, 0.5f};
    // A size message stops the crop animation and zeroes viewScale. The next Fit then places the
    // half-size crop across the whole preview at double the fit scale.
    Send(WM_SIZE, 0, Point(kClientWidth, kClientHeight));
    EXPECT_FALSE(s.cropAnimActive);
    EXPECT_EQ(s.viewScale, 0);
    Fit();
    ExpectOnScreen(kLeft, kTop, kRight, kBottom);
    EXPECT_NEAR(s.viewScale, 2 * kFitScale, 1e-9);
}

}  // namespace
