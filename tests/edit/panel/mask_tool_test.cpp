// The local-mask tool on the session: creating masks by click and by drag,
// the 33rd refused, handle drags, selection and deletion, the amount rows,
// the local tab's rows and the weight tint, driven by synthetic messages and
// painted on an off-screen target.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ui/draw.h"
#include "base/scoped_win.h"
#include "edit/engine/recipe_text.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/mask_geometry.h"
#include "edit/panel/mask_tool.h"
#include "support/offscreen_target.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

namespace {

// Packs x into the low word and y into the high word, as mouse messages carry their position.
LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// Goes through the panel's message handler and throws the LRESULT away; the tests check session
// state instead.
void Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = 0;
    EditPanelHandleMessage(msg, wParam, lParam, result);
}

// Press and release at the same point with no move between, so the handler sees a click, not a
// drag.
void Click(int x, int y) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    Send(WM_LBUTTONUP, 0, Point(x, y));
}

// One move to the midpoint and one to the end before the release, so the drag is handled in steps
// and must still end as one edit.
void Drag(int x0, int y0, int x1, int y1) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(x0, y0));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point((x0 + x1) / 2, (y0 + y1) / 2));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(x1, y1));
    Send(WM_LBUTTONUP, 0, Point(x1, y1));
}

// Region codes in painting order; the tests compare whole sequences, so the order matters as much
// as the codes.
std::vector<int> Codes() {
    std::vector<int> codes;
    for (const HitRegion& region : TheEditSession().regions) codes.push_back(region.code);
    return codes;
}

bool Has(const std::vector<int>& codes, int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// A 400 x 300 photo drawn at one screen pixel per photo pixel from (100, 100),
// the local tab shown.
class MaskToolTest : public testing::Test {
protected:
    // The COM apartment and the off-screen target are made once and shared by every test. If the
    // target could not be made, Paint reports it and the painting tests skip.
    static void SetUpTestSuite() {
        com_.emplace(COINIT_APARTMENTTHREADED);
        screen_.Create(1000, 700);
    }
    // Released in the reverse order of SetUpTestSuite: the target goes before COM is torn down.
    static void TearDownTestSuite() {
        screen_.Reset();
        com_.reset();
    }

    // Saves the shared app's bitmap size so TearDown can put it back. The 400 × 300 preview at
    // (100, 100) puts screen point (x, y) at mask coordinates ((x − 100) / 400, (y − 100) / 300).
    void SetUp() override {
        savedWidth_ = App().shown.bitmapWidth;
        savedHeight_ = App().shown.bitmapHeight;
        App().shown.bitmapWidth = 400;
        App().shown.bitmapHeight = 300;
        EditSession& s = TheEditSession();
        s = EditSession{};
        s.editing = true;
        s.tab = 3;
        s.previewRect = D2D1::RectF(100, 100, 500, 400);
        s.previewRectValid = true;
    }
    // Clears the surface redirection and resets the session, so no test's drawing target or masks
    // reach the next test.
    void TearDown() override {
        RedirectUiSurface(nullptr);
        TheEditSession() = EditSession{};
        App().shown.bitmapWidth = savedWidth_;
        App().shown.bitmapHeight = savedHeight_;
    }

    // No bounds check; the tests confirm the list's size before they index it.
    static LocalMask& Mask(int i) { return TheEditSession().working.masks[i]; }
    // On a 400 × 300 photo the default size is a circle of radius 60 pixels: a fifth of the short
    // side.
    static void AddRadial(float cx, float cy) {
        LocalMask mask = NewMask(2, cx, cy);
        GiveDefaultSize(mask, 400, 300);
        TheEditSession().working.masks.push_back(mask);
    }

    // Runs the painter between BeginDraw and EndDraw on the off-screen target.
    template <typename F>
    static bool Paint(F paint) {
        // Regions are cleared before drawing, so Codes sees only what this paint registers. The
        // result is false if EndDraw fails.
        if (!screen_.target) return false;
        const UiSurface surface = screen_.Surface();
        RedirectUiSurface(&surface);
        TheEditSession().regions.clear();
        screen_.target->BeginDraw();
        screen_.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        paint();
        const bool ok = SUCCEEDED(screen_.target->EndDraw());
        RedirectUiSurface(nullptr);
        return ok;
    }

    // With one pixel per DIP, screen coordinates and layout sizes can be compared directly.
    ScopedUiHost host_;  // one pixel per DIP
    ScopedUiLanguage language_{kUiSimplified};
    uint32_t savedWidth_ = 0, savedHeight_ = 0;
    // Kept in an optional so the suite can create COM in SetUpTestSuite and release it at a chosen
    // point in TearDownTestSuite.
    static inline std::optional<ScopedComInit> com_;
    static inline OffscreenTarget screen_;
};

// Click (200, 160) gives (0.25, 0.2), and the end lies a quarter of the height lower, at v 0.45.
// The single undo entry holds the state before the click, which had no masks.
TEST_F(MaskToolTest, AClickWithLinearArmedMakesAGradientStraightDownOverAQuarterOfTheHeight) {
    EditSession& s = TheEditSession();
    s.addMode = 1;
    Click(200, 160);
    ASSERT_EQ(s.working.masks.size(), 1u);
    EXPECT_EQ(Mask(0).kind, 1);
    EXPECT_EQ(Mask(0).geom, (std::array<float, 6>{0.25f, 0.2f, 0.25f, 0.45f, 0, 0}));
    EXPECT_EQ(s.selectedMask, 0);
    EXPECT_EQ(s.addMode, 0);  // one mask per arming
    EXPECT_EQ(s.dragCode, 0);
    EXPECT_EQ(s.undoStack.size(), 1u);
    EXPECT_TRUE(s.undoStack[0].masks.empty());
}

// Click (300, 250) lands on the photo's centre (0.5, 0.5). A 60-pixel radius is 0.15 of the width
// and 0.2 of the height.
TEST_F(MaskToolTest, AClickWithRadialArmedMakesACircleOfAFifthOfTheShortSide) {
    EditSession& s = TheEditSession();
    s.addMode = 2;
    Click(300, 250);
    ASSERT_EQ(s.working.masks.size(), 1u);
    EXPECT_EQ(Mask(0).kind, 2);
    EXPECT_NEAR(Mask(0).geom[0], 0.5f, 1e-6);
    EXPECT_NEAR(Mask(0).geom[1], 0.5f, 1e-6);
    EXPECT_NEAR(Mask(0).geom[2] * 400, 60, 1e-3);
    EXPECT_NEAR(Mask(0).geom[3] * 300, 60, 1e-3);
    EXPECT_FLOAT_EQ(Mask(0).geom[5], 0.5f);
}

// Pressing at (300, 100) starts a creation drag with code 820, the first mask's slot. The release
// at (320, 250) becomes the end (0.55, 0.5), and the in-between moves add no further undo entries.
TEST_F(MaskToolTest, ADragDrawsTheGradientInOneUndoStep) {
    EditSession& s = TheEditSession();
    s.addMode = 1;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(300, 100));
    EXPECT_EQ(s.dragCode, 820);
    EXPECT_EQ(s.maskHandle, kCreationHandle);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(300, 150));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(320, 250));
    Send(WM_LBUTTONUP, 0, Point(320, 250));
    ASSERT_EQ(s.working.masks.size(), 1u);
    EXPECT_NEAR(Mask(0).geom[0], 0.5f, 1e-6);
    EXPECT_NEAR(Mask(0).geom[1], 0.0f, 1e-6);
    EXPECT_NEAR(Mask(0).geom[2], 0.55f, 1e-6);
    EXPECT_NEAR(Mask(0).geom[3], 0.5f, 1e-6);
    EXPECT_EQ(s.undoStack.size(), 1u);
    UndoEdit();
    EXPECT_TRUE(s.working.masks.empty());
}

// (50, 50) lies left of and above the preview rectangle. Once kMaxMasks masks exist, the click is
// refused without an undo entry and without starting a drag.
TEST_F(MaskToolTest, NothingIsCreatedOutsideThePhotoWithoutAPreviewOrBeyond32Masks) {
    EditSession& s = TheEditSession();
    s.addMode = 1;
    Click(50, 50);  // beside the photo
    EXPECT_TRUE(s.working.masks.empty());
    s.previewRectValid = false;
    Click(200, 200);
    EXPECT_TRUE(s.working.masks.empty());
    s.previewRectValid = true;
    for (int i = 0; i < kMaxMasks; ++i) AddRadial(0.5f, 0.5f);
    Click(200, 200);
    EXPECT_EQ(s.working.masks.size(), 32u);
    EXPECT_TRUE(s.undoStack.empty());
    EXPECT_EQ(s.dragCode, 0);
}

// Around the centre (300, 250): the centre itself is handle 1, the point 60 pixels right is handle
// 2, and the point 60 pixels up is handle 5. A press 5 pixels off the centre still grabs it, while
// (330, 250) hits nothing.
TEST_F(MaskToolTest, DraggingARadialXHandleTurnsTheEllipseAndKeepsTheYRadius) {
    EditSession& s = TheEditSession();
    AddRadial(0.5f, 0.5f);  // centre (300, 250), radius 60
    s.selectedMask = 0;
    EXPECT_EQ(HitTestMaskHandle(360, 250), 2);
    EXPECT_EQ(HitTestMaskHandle(305, 255), 1);
    EXPECT_EQ(HitTestMaskHandle(300, 190), 5);
    EXPECT_EQ(HitTestMaskHandle(330, 250), 0);
    EXPECT_EQ(EditPanelCursorAt(360, 250), IDC_SIZEALL);
    // The pointer ends 80 pixels straight below the centre, so the angle becomes 90 and the x
    // radius 80 / 400 = 0.2.
    Drag(360, 250, 300, 330);  // the x handle swung to straight below the centre, 80 out
    EXPECT_NEAR(Mask(0).geom[4], 90, 1e-3);
    EXPECT_NEAR(Mask(0).geom[2] * 400, 80, 1e-3);
    EXPECT_NEAR(Mask(0).geom[3] * 300, 60, 1e-3);
    EXPECT_EQ(s.undoStack.size(), 1u);
    // Moving the centre by (+20, −10) pixels shifts u by 20 / 400 = 0.05 and v by −10 / 300.
    Drag(300, 250, 320, 240);  // the centre moves the whole ellipse
    EXPECT_NEAR(Mask(0).geom[0], 0.55f, 1e-5);
    EXPECT_NEAR(Mask(0).geom[1], 0.5f - 10 / 300.0f, 1e-5);
    EXPECT_EQ(s.undoStack.size(), 2u);
    // Another tab or no selection: no handles.
    s.tab = 0;
    EXPECT_EQ(HitTestMaskHandle(320, 240), 0);
    s.tab = 3;
    s.selectedMask = -1;
    EXPECT_EQ(HitTestMaskHandle(320, 240), 0);
}

// Handles of the selected mask can be grabbed off the photo, but while a kind is armed a press off
// the photo neither grabs a handle nor starts a mask. The sky mask's start v of −0.2 maps to
// screen y 100 − 60 = 40.
TEST_F(MaskToolTest, HandlesOutsideThePhotoAreGrabbedButMasksBeginOnlyOnIt) {
    EditSession& s = TheEditSession();
    LocalMask sky = NewMask(1, 0.5f, -0.2f);  // begun 60 px above the frame: start handle at (300, 40)
    sky.geom[2] = 0.5f;
    sky.geom[3] = 0.3f;
    s.working.masks.push_back(sky);
    AddRadial(0.95f, 0.5f);  // centre (480, 250), radius 60: its right x handle at (540, 250)
    struct Case {
        int mask, addMode, x, y;
        int handle;  // grabbed handle, 0 for none
    } cases[] = {
        {0, 0, 300, 40, 1},    // above the photo
        {1, 0, 540, 250, 2},   // right of the photo
        {1, 0, 480, 250, 1},   // the centre, on the photo
        {0, 0, 300, 60, 0},    // outside and off every handle
        {0, 1, 300, 40, 0},    // armed: a new mask must begin on the photo
        {1, 2, 540, 250, 0},
    };
    // A grab sets dragCode to 820 plus the mask's index. maskHandle is zeroed after each case so
    // the next expectation cannot pass on a leftover value.
    for (const Case& c : cases) {
        s.selectedMask = c.mask;
        s.addMode = c.addMode;
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(c.x, c.y));
        EXPECT_EQ(s.dragCode, c.handle != 0 ? 820 + c.mask : 0) << c.x << "," << c.y << " add " << c.addMode;
        EXPECT_EQ(s.maskHandle, c.handle) << c.x << "," << c.y << " add " << c.addMode;
        Send(WM_LBUTTONUP, 0, Point(c.x, c.y));
        EXPECT_EQ(s.working.masks.size(), 2u) << "no mask made at " << c.x << "," << c.y;
        s.maskHandle = 0;
    }
    s.addMode = 0;
    s.selectedMask = 0;
    // 30 pixels further up is 30 / 300 = 0.1 in v, taking the start from −0.2 to −0.3.
    Drag(300, 40, 300, 10);  // the start moves further up, still off the photo
    EXPECT_NEAR(Mask(0).geom[1], -0.3f, 1e-5);
    EXPECT_NEAR(Mask(0).geom[3], 0.3f, 1e-5) << "the end stays";
    EXPECT_EQ(s.undoStack.size(), 1u) << "the drag is one undo step; the clicks changed nothing";
}

// Deleting the selected last mask moves the selection back to the new last. Bit 30 of lParam marks
// a repeated key, which deletes nothing. Removing index 0 leaves the mask that began at 0.4.
TEST_F(MaskToolTest, DeletingTheLastOfThreeSelectsTheNewLastAndTheOnlyOneClearsTheSelection) {
    EditSession& s = TheEditSession();
    for (int i = 0; i < 3; ++i) AddRadial(0.2f * (i + 1), 0.5f);
    s.selectedMask = 2;
    Send(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(s.working.masks.size(), 2u);
    EXPECT_EQ(s.selectedMask, 1);
    s.selectedMask = 0;
    Send(WM_KEYDOWN, VK_BACK, 1 << 30);  // auto-repeat deletes nothing
    EXPECT_EQ(s.working.masks.size(), 2u);
    Send(WM_KEYDOWN, VK_BACK, 0);
    ASSERT_EQ(s.working.masks.size(), 1u);
    EXPECT_EQ(s.selectedMask, 0);
    EXPECT_FLOAT_EQ(Mask(0).geom[0], 0.4f);
    Send(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(s.working.masks.empty());
    EXPECT_EQ(s.selectedMask, -1);
    EXPECT_EQ(s.undoStack.size(), 3u);
    // The help text is back: the tab shows only the two add buttons.
    if (!Paint([] { DrawMasksTab(700, 950, 80, 1); })) GTEST_SKIP() << "no Direct2D target";
    EXPECT_EQ(Codes(), (std::vector<int>{800, 801}));
}

// Pressing on the exposure track jumps the value: (702 − 700) / 200 × 2 − 1 = −0.98. Moving to 801
// gives 0.01, with no pull to 0, and values past the track end clamp at 1.
TEST_F(MaskToolTest, TheAmountRowsJumpOrMoveFinelyNeverSnapAndResetOnDoubleClick) {
    EditSession& s = TheEditSession();
    AddRadial(0.5f, 0.5f);
    s.selectedMask = 0;
    // The exposure row with its track from 700 to 900 (the knob at 800), and the feather row.
    HitRegion exposure;
    exposure.code = 860;
    exposure.rect = D2D1::RectF(650, 500, 950, 524);
    exposure.aux = D2D1::RectF(700, 500, 900, 524);
    s.regions.push_back(exposure);
    HitRegion feather = exposure;
    feather.code = 868;
    feather.rect = D2D1::RectF(650, 530, 950, 554);
    feather.aux = D2D1::RectF(700, 530, 900, 554);
    s.regions.push_back(feather);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(702, 510));  // on the track: jumps
    EXPECT_NEAR(Mask(0).amount[0], -0.98f, 1e-5);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(801, 510));
    EXPECT_NEAR(Mask(0).amount[0], 0.01f, 1e-5);  // no snap to 0
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(1000, 510));
    EXPECT_FLOAT_EQ(Mask(0).amount[0], 1.0f);
    Send(WM_LBUTTONUP, 0, Point(1000, 510));
    EXPECT_EQ(s.undoStack.size(), 1u);

    // A press 3 pixels from the knob keeps the value and drags from the press point. 20 pixels
    // over a 200-pixel track adds 0.1 to the feather.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(797, 540));  // 3 pixels beside the feather knob at 800: fine
    EXPECT_FLOAT_EQ(Mask(0).geom[5], 0.5f);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(817, 540));
    EXPECT_NEAR(Mask(0).geom[5], 0.6f, 1e-5);
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(2000, 540));
    EXPECT_FLOAT_EQ(Mask(0).geom[5], 1.0f);
    Send(WM_LBUTTONUP, 0, Point(2000, 540));

    // A double click resets the row: the feather to 0.5 and the exposure to 0. The two drags and
    // the two resets make the four undo entries.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(750, 540));
    EXPECT_FLOAT_EQ(Mask(0).geom[5], 0.5f);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(750, 510));
    EXPECT_FLOAT_EQ(Mask(0).amount[0], 0.0f);
    EXPECT_EQ(s.undoStack.size(), 4u);
    EXPECT_EQ(s.dragCode, 0);
}

// With the linear mask selected, the tab shows the add buttons 800 and 801, one list entry per
// mask (820 and 821), the amount rows 860 to 867, and 802. Every region is clipped.
TEST_F(MaskToolTest, TheTabListsMasksAndALinearOneHasNoFeatherOrInvertRow) {
    EditSession& s = TheEditSession();
    LocalMask line = NewMask(1, 0.5f, 0.1f);
    GiveDefaultSize(line, 400, 300);
    s.working.masks.push_back(line);
    AddRadial(0.5f, 0.5f);
    s.selectedMask = 0;
    float used = 0;
    if (!Paint([&] { used = DrawMasksTab(700, 950, 80, 1); })) GTEST_SKIP() << "no Direct2D target";
    std::vector<int> codes = Codes();
    EXPECT_EQ(codes, (std::vector<int>{800, 801, 820, 821, 860, 861, 862, 863, 864, 865, 866, 867, 802}));
    for (const HitRegion& region : s.regions) EXPECT_TRUE(region.clipped) << region.code;
    const float linearHeight = used;

    s.selectedMask = 1;
    // Selecting the radial mask adds the feather row 868 and 803, and the tab grows by exactly
    // Dp(24) + Dp(6) + Dp(26).
    ASSERT_TRUE(Paint([&] { used = DrawMasksTab(700, 950, 80, 1); }));
    codes = Codes();
    EXPECT_TRUE(Has(codes, 868));
    EXPECT_TRUE(Has(codes, 803));
    EXPECT_FLOAT_EQ(used - linearHeight, Dp(24) + Dp(6) + Dp(26));
    // The feather row's region carries its track for the drag.
    for (const HitRegion& region : s.regions) {
        if (region.code != 868) continue;
        EXPECT_GT(region.aux.left, region.rect.left);
        EXPECT_FLOAT_EQ(region.aux.right, region.rect.right - Dp(42));
    }

    // Armed: the hint pushes the list down by 26; no selection ends the tab under the list.
    s.addMode = 1;
    s.selectedMask = -1;
    ASSERT_TRUE(Paint([&] { used = DrawMasksTab(700, 950, 80, 1); }));
    EXPECT_EQ(Codes(), (std::vector<int>{800, 801, 820, 821}));
    // Two list rows of Dp(28) each, plus the armed hint's Dp(26) and fixed Dp(42), Dp(2) and
    // Dp(12) spacings.
    EXPECT_FLOAT_EQ(used, Dp(42) + Dp(26) + Dp(28) * 2 + Dp(2) + Dp(12));
}

// Only masks that are not selected get a marker region, here 821 for mask 1. Clicking near its
// centre (400, 250) selects it and disarms the tool without adding a mask or an undo entry.
TEST_F(MaskToolTest, OtherMasksShowAMarkerThatSelectsThem) {
    EditSession& s = TheEditSession();
    AddRadial(0.25f, 0.5f);
    AddRadial(0.75f, 0.5f);
    s.selectedMask = 0;
    s.addMode = 1;
    if (!Paint([] { DrawMaskOverlays(1); })) GTEST_SKIP() << "no Direct2D target";
    ASSERT_EQ(Codes(), (std::vector<int>{821}));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(400 + 5, 250 - 5));
    Send(WM_LBUTTONUP, 0, Point(405, 245));
    EXPECT_EQ(s.selectedMask, 1);
    EXPECT_EQ(s.addMode, 0);
    EXPECT_TRUE(s.working.masks.size() == 2 && s.undoStack.empty());
    // The selection is clamped to the list at the next paint.
    s.working.masks.pop_back();
    ASSERT_TRUE(Paint([] { DrawMaskOverlays(1); }));
    EXPECT_EQ(s.selectedMask, 0);
    EXPECT_TRUE(Codes().empty());
}

// A mask with a non-zero amount and no drag in progress gets no tint, so both the key and the
// bitmap stay empty.
TEST_F(MaskToolTest, TheTintIsMadeWhileDraggingOrWithAllAmountsZeroAndKeyedByShapeSizeAndDevice) {
    EditSession& s = TheEditSession();
    AddRadial(0.5f, 0.5f);
    s.selectedMask = 0;
    Mask(0).amount[0] = -1;
    if (!Paint([] { DrawMaskOverlays(1); })) GTEST_SKIP() << "no Direct2D target";
    EXPECT_TRUE(s.maskTintKey.empty());  // an acting mask shows no tint
    EXPECT_EQ(s.maskTint.Get(), nullptr);

    // During a drag the tint is made. Its key is the mask with all amounts zeroed, the 256 × 192
    // tint size and the surface's device generation, so amount changes alone never force a new
    // bitmap.
    s.dragCode = 820;
    ASSERT_TRUE(Paint([] { DrawMaskOverlays(1); }));
    LocalMask zeroed = Mask(0);
    zeroed.amount.fill(0);
    const std::wstring key = MaskToString(zeroed) + L"|256x192|" + std::to_wstring(screen_.Surface().deviceGeneration);
    EXPECT_EQ(s.maskTintKey, key);
    ASSERT_NE(s.maskTint.Get(), nullptr);
    EXPECT_EQ(s.maskTint->GetPixelSize().width, 256u);
    EXPECT_EQ(s.maskTint->GetPixelSize().height, 192u);
    ID2D1Bitmap* made = s.maskTint.Get();

    // With all amounts zero the tint stays shown and the unchanged key reuses the same bitmap.
    // Moving the centre changes the key.
    s.dragCode = 0;
    Mask(0).amount[0] = 0;  // all zero: still shown, and the same shape reuses the bitmap
    ASSERT_TRUE(Paint([] { DrawMaskOverlays(1); }));
    EXPECT_EQ(s.maskTint.Get(), made);
    Mask(0).geom[0] = 0.4f;
    ASSERT_TRUE(Paint([] { DrawMaskOverlays(1); }));
    EXPECT_NE(s.maskTintKey, key);
}

}  // namespace
