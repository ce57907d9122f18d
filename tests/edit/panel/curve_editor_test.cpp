// The curve editor in a session without a window: presses, drags and releases
// on a graph registered as the adjust tab would, double-click resets, the
// pickers on the preview with their toasts, and what ends the picker mode.
#include "edit/panel/curve_editor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "edit/engine/slider_catalogue.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

namespace {

constexpr D2D1_RECT_F kArea{100, 100, 356, 356};  // one curve unit is 256 pixels
// Presses inside this rectangle reach the pickers, which map them onto the picture given by
// GivePicture.
constexpr D2D1_RECT_F kPreview{400, 100, 800, 400};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// An identity curve with an extra movable point at the middle, index 1.
ToneCurve ThreePoints() {
    ToneCurve c;
    c.count = 3;
    c.x = {0, 0.5f, 1};
    c.y = {0, 0.5f, 1};
    return c;
}

class CurveEditorTest : public testing::Test {
protected:
    void SetUp() override {
        EditSession& s = TheEditSession();
        s = EditSession{};
        s.editing = true;
        s.animStart = -1e9;
        // The graph region (code 700) reaches 12 pixels past each side of the curve area, so
        // presses just outside the graph still hit it.
        s.curveArea = kArea;
        HitRegion graph;
        graph.code = 700;
        graph.rect = {kArea.left - 12, kArea.top - 12, kArea.right + 12, kArea.bottom + 12};
        graph.clipped = true;
        s.regions.push_back(graph);
        // A valid preview rectangle lets picker presses be mapped into the picture.
        s.previewRect = kPreview;
        s.previewRectValid = true;
        App().toastText.clear();
    }
    void TearDown() override { TheEditSession() = EditSession{}; }

    static void Send(UINT msg, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        EditPanelHandleMessage(msg, wParam, lParam, result);
    }
    static void Press(int x, int y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
    static void Move(int x, int y) { Send(WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
    static void Release(int x, int y) { Send(WM_LBUTTONUP, 0, At(x, y)); }

    // The picture the curves receive: 4 x 3 pixels of one colour.
    static void GivePicture(uint8_t r, uint8_t g, uint8_t b) {
        EditSession& s = TheEditSession();
        s.histogramShown = true;
        s.histogram.width = 4;
        s.histogram.height = 3;
        s.histogram.beforeCurvePixels.clear();
        for (int i = 0; i < 12; ++i) s.histogram.beforeCurvePixels.insert(s.histogram.beforeCurvePixels.end(), {b, g, r, 255});
    }

    ScopedUiHost host_;
    ScopedUiLanguage language_{kUiSimplified};
};

TEST_F(CurveEditorTest, DraggedOutAndBackThenOutAgainIsOneUndoStepThatRemovesThePoint) {
    EditSession& s = TheEditSession();
    s.working.curves[0] = ThreePoints();
    s.working.sectionOff[kCurveSection] = true;
    const Recipe before = s.working;
    // The middle point is at (228, 228), and √(4² + 4²) ≈ 5.7 from the press. Pressing the graph
    // also turns the curve section back on.
    Press(232, 224);  // 5.7 from the middle point
    EXPECT_EQ(s.dragCode, 700);
    EXPECT_EQ(s.curvePoint, 1);
    EXPECT_FALSE(s.working.sectionOff[kCurveSection]);
    // 25 pixels below the area the interior point is dropped. Back inside at 196, it returns 28
    // pixels above the press, at 0.5 + 28 / 256.
    Move(232, 356 + 25);
    EXPECT_EQ(s.working.curves[0].count, 2);
    Move(232, 196);
    ASSERT_EQ(s.working.curves[0].count, 3);
    EXPECT_FLOAT_EQ(s.working.curves[0].y[1], 0.5f + 28 / 256.0f);
    Move(232, 356 + 25);
    Release(232, 356 + 25);
    EXPECT_EQ(s.dragCode, 0);
    EXPECT_EQ(s.working.curves[0].count, 2);
    // The whole drag, including its removals and returns, is one undo step, and undoing it
    // restores the section's off state too.
    ASSERT_EQ(s.undoStack.size(), 1u);
    UndoEdit();
    EXPECT_TRUE(s.working.SameAs(before));
}

TEST_F(CurveEditorTest, AClickOnTheCurveAddsAPointAndDragsIt) {
    EditSession& s = TheEditSession();
    // x = 64 / 256 = 0.25, and the identity curve there lies at y 292. A press 5 pixels above is
    // near enough to add the point on the curve itself.
    Press(164, 356 - 64 - 5);
    EXPECT_EQ(s.dragCode, 700);
    ASSERT_EQ(s.working.curves[0].count, 3);
    EXPECT_FLOAT_EQ(s.working.curves[0].y[1], 0.25f);
    // The drag moves the new point 59 pixels above the press.
    Move(164, 356 - 128);
    EXPECT_FLOAT_EQ(s.working.curves[0].y[1], 0.25f + 59 / 256.0f);
    Release(164, 356 - 128);
    EXPECT_EQ(s.undoStack.size(), 1u);
}

TEST_F(CurveEditorTest, ARefusedClickStartsNothing) {
    EditSession& s = TheEditSession();
    // The press is 1 pixel from the left edge, x = 1 / 256 ≈ 0.004, too near the black end, so no
    // point, drag, step or toast follows.
    Press(101, 200);  // x 0.004: too near the black end
    EXPECT_EQ(s.dragCode, 0);
    EXPECT_EQ(s.working.curves[0].count, 2);
    Release(101, 200);
    EXPECT_TRUE(s.undoStack.empty());
    EXPECT_TRUE(App().toastText.empty());
}

TEST_F(CurveEditorTest, DoubleClickResetsOnlyTheCurrentChannel) {
    EditSession& s = TheEditSession();
    s.working.curves[1] = ThreePoints();
    s.working.curves[2] = ThreePoints();
    s.working.curves[2].y[1] = 0.8f;
    s.curveChannel = 2;
    // Only curveChannel 2 goes back to identity; curve 1 keeps its three points.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(300, 300));
    EXPECT_EQ(s.dragCode, 0);
    EXPECT_EQ(s.working.curves[2].count, 2);
    EXPECT_TRUE(s.working.curves[2].IsIdentity());
    EXPECT_EQ(s.working.curves[1].count, 3);
    EXPECT_EQ(s.undoStack.size(), 1u);
}

TEST_F(CurveEditorTest, PickersNeedThePictureAndStayOn) {
    EditSession& s = TheEditSession();
    s.working.sectionOff[kCurveSection] = true;
    s.pickMode = 3;
    // Before any picture has been given, a picker press only shows the still-computing toast.
    Press(600, 250);
    EXPECT_EQ(App().toastText, L"还在计算，稍后再点");
    EXPECT_TRUE(s.undoStack.empty());

    // Mode 3 sets the master's white point at 180 / 255. The old middle point at 0.8 lies above it
    // and goes, leaving (0, 0), (0.706, 1) and (1, 1). The mode stays on after the pick.
    GivePicture(180, 180, 180);  // luma 0.706
    s.working.curves[0] = ThreePoints();
    s.working.curves[0].x[1] = 0.8f;
    Press(600, 250);
    Release(600, 250);
    const ToneCurve& master = s.working.curves[0];
    ASSERT_EQ(master.count, 3);
    EXPECT_NEAR(master.x[1], 180 / 255.0f, 1e-5);
    EXPECT_FLOAT_EQ(master.y[1], 1.0f);
    EXPECT_FALSE(s.working.sectionOff[kCurveSection]);
    EXPECT_EQ(s.undoStack.size(), 1u);
    EXPECT_EQ(s.pickMode, 3);

    s.pickMode = 1;
    // (799, 399) is the preview's last pixel, which still maps inside the picture.
    GivePicture(3, 3, 3);  // luma 0.012: the curve starts at black, no point is added
    Press(799, 399);
    EXPECT_EQ(s.working.curves[0].count, 3);
    EXPECT_EQ(s.working.curves[0].y[0], 0.0f);
    EXPECT_EQ(s.undoStack.size(), 1u);  // nothing changed, nothing recorded
}

TEST_F(CurveEditorTest, AddingFromThePhotoKeepsTheShapeOrSaysWhyNot) {
    EditSession& s = TheEditSession();
    s.pickMode = 4;
    s.curveChannel = 1;
    // With the master starting at 0.5, a value v becomes 0.5 + v / 2, so red 102 / 255 = 0.4
    // enters the red curve at 0.7.
    s.working.curves[0].y[0] = 0.5f;  // the master lifts: red 0.4 enters the red curve at 0.7
    ToneCurve& red = s.working.curves[1];
    red = ThreePoints();
    red.x[1] = 0.3f;  // a bent red curve
    const float shapeAt07 = red.Eval(0.7f);
    GivePicture(102, 0, 0);
    Press(600, 250);
    ASSERT_EQ(red.count, 4);
    // The new point sits at index 2, after the 0.3 point, with its y taken from the curve's own
    // value there, so the shape is kept.
    EXPECT_NEAR(red.x[2], 0.7f, 1e-5);
    EXPECT_NEAR(red.y[2], shapeAt07, 1e-6);
    EXPECT_EQ(s.undoStack.size(), 1u);

    // The same spot again is refused with the too-near toast, and a curve already holding
    // kMaxCurvePoints gets the full toast; neither adds an undo step.
    Press(600, 250);
    EXPECT_EQ(App().toastText, L"这里离已有的控制点太近，没有加");
    red.count = kMaxCurvePoints;
    for (int i = 0; i < kMaxCurvePoints; ++i) red.x[i] = red.y[i] = i / 15.0f;
    Press(600, 250);
    EXPECT_EQ(App().toastText, L"这条曲线的控制点已经满了");
    EXPECT_EQ(s.undoStack.size(), 1u);
}

TEST_F(CurveEditorTest, EscFoldingTheCurveSectionOrAnotherTabEndsThePicker) {
    EditSession& s = TheEditSession();
    s.pickMode = 2;
    // Esc only ends the picker here; it does not start closing the panel.
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(s.pickMode, 0);
    EXPECT_FALSE(s.closing);

    s.pickMode = 4;
    s.sectionExpanded[kCurveSection] = true;
    HitRegion header;
    // A press on the curve section's header (code 100 + kCurveSection) folds that section and ends
    // the picker.
    header.code = 100 + kCurveSection;
    header.rect = {400, 420, 700, 440};
    s.regions.push_back(header);
    Press(500, 430);
    EXPECT_FALSE(s.sectionExpanded[kCurveSection]);
    EXPECT_EQ(s.pickMode, 0);

    s.pickMode = 1;
    SetEditTool(1);
    EXPECT_EQ(s.pickMode, 0);
}

TEST_F(CurveEditorTest, PickerButtonsToggleTheirMode) {
    EditSession& s = TheEditSession();
    for (int k = 0; k < 4; ++k) {
        HitRegion button;
        // Codes 720 to 723 select picker modes 1 to 4; pressing the active mode's button again
        // turns picking off.
        button.code = 720 + k;
        button.rect = {400.0f + 30 * k, 60, 426.0f + 30 * k, 82};
        s.regions.push_back(button);
    }
    Press(405, 70);
    EXPECT_EQ(s.pickMode, 1);
    Press(495, 70);
    EXPECT_EQ(s.pickMode, 4);
    Press(495, 70);
    EXPECT_EQ(s.pickMode, 0);
}

}  // namespace
