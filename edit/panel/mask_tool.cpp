// What the pointer does to local masks: creating one with an armed add mode,
// grabbing and dragging the selected mask's handles, and the amount rows'
// presses and drags. Every change is one undo step: the snapshot at the press,
// the push at the release (edit_input.cpp).
#include "edit/panel/mask_tool.h"

#include <cmath>

#include "ui/draw.h"
#include "edit/panel/edit_input.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/mask_geometry.h"
#include "viewer/app_state.h"

namespace {

// Guards every index into masks, which can shrink under a selection that has not been clamped yet.
bool HasSelection(const EditSession& s) {
    return s.selectedMask >= 0 && s.selectedMask < static_cast<int>(s.working.masks.size());
}

}  // namespace

// The source size comes from the bitmap shown; a zero on either side means no mask geometry at
// all.
bool MaskSourceSize(double& width, double& height) {
    width = App().shown.bitmapWidth;
    height = App().shown.bitmapHeight;
    return width > 0 && height > 0;
}

bool MaskScreenTransform(Matrix3x2& out) {
    const EditSession& s = TheEditSession();
    double w = 0, h = 0;
    if (!s.previewRectValid || !MaskSourceSize(w, h)) return false;
    const D2D1_RECT_F& r = s.previewRect;
    return MaskScreenTransformFor(w, h, s.working, r.left, r.top, r.right - r.left, r.bottom - r.top, out);
}

bool ScreenToMaskPoint(float x, float y, float& u, float& v) {
    Matrix3x2 transform;
    double w = 0, h = 0;
    return MaskScreenTransform(transform) && MaskSourceSize(w, h) &&
           ScreenToMaskPointWith(transform, w, h, x, y, u, v);
}

// Only on tab 3; the first handle within 10 dp in MaskHandles order wins, so a radial mask's
// centre beats overlapping radius handles. 0 means none, as ids start at 1.
int HitTestMaskHandle(int x, int y) {
    const EditSession& s = TheEditSession();
    Matrix3x2 transform;
    double w = 0, h = 0;
    if (s.tab != 3 || !HasSelection(s) || !MaskScreenTransform(transform) || !MaskSourceSize(w, h)) return 0;
    const float reach = Dp(10);
    for (const MaskHandle& handle : MaskHandles(s.working.masks[s.selectedMask], transform, w, h)) {
        if (std::hypot(handle.x - x, handle.y - y) <= reach) return handle.id;
    }
    return 0;
}

// Keeps the mask and the pointer, in fractions, as they were at the press, since DragMask measures
// every move from them.
void StartMaskDrag(int x, int y, int handle) {
    EditSession& s = TheEditSession();
    float u = 0, v = 0;
    if (!HasSelection(s) || !ScreenToMaskPoint(static_cast<float>(x), static_cast<float>(y), u, v)) return;
    s.maskHandle = handle;
    s.maskAtPress = s.working.masks[s.selectedMask];
    s.maskPressU = u;
    s.maskPressV = v;
    s.dragCode = kDragMasks + s.selectedMask;
    s.pressX = x;
    s.pressY = y;
    CaptureMainMouse();
    InvalidateMain();
}

void MaskPress(int x, int y) {
    EditSession& s = TheEditSession();
    if (!s.previewRectValid) return;
    // A handle may lie outside the photo (a gradient begun above the frame, an
    // ellipse near an edge, any mask after a crop) and is grabbed there too;
    // only a new mask must begin on the photo.
    if (s.addMode == 0) {
        // With no add mode armed a press only grabs a handle of the selected mask; the snapshot is
        // taken only once a handle was hit.
        if (const int handle = HitTestMaskHandle(x, y); handle != 0) {
            TakeUndoSnapshot();
            StartMaskDrag(x, y, handle);
        }
        return;
    }
    const D2D1_RECT_F& r = s.previewRect;
    if (!RectContains(r.left, r.top, r.right, r.bottom, x, y)) return;
    float u = 0, v = 0;
    if (!ScreenToMaskPoint(static_cast<float>(x), static_cast<float>(y), u, v)) return;
    // At kMaxMasks a press on the photo does nothing.
    if (s.working.masks.size() >= kMaxMasks) return;
    TakeUndoSnapshot();
    s.working.masks.push_back(NewMask(s.addMode, u, v));
    s.selectedMask = static_cast<int>(s.working.masks.size()) - 1;
    // The add mode is disarmed after one mask; the new mask is selected and shaped by the creation
    // drag from the same press.
    s.addMode = 0;
    StartMaskDrag(x, y, kCreationHandle);
}

void DragMaskHandle(int x, int y) {
    EditSession& s = TheEditSession();
    float u = 0, v = 0;
    double w = 0, h = 0;
    if (!HasSelection(s) || !MaskSourceSize(w, h) ||
        !ScreenToMaskPoint(static_cast<float>(x), static_cast<float>(y), u, v)) {
        return;
    }
    DragMask(s.working.masks[s.selectedMask], s.maskAtPress, s.maskHandle, s.maskPressU, s.maskPressV, u, v, w, h);
}

void FinishMaskCreation() {
    EditSession& s = TheEditSession();
    double w = 0, h = 0;
    // A click that made a mask with no real extent gets its default size here; maskHandle is
    // cleared either way.
    if (HasSelection(s) && MaskSourceSize(w, h)) GiveDefaultSize(s.working.masks[s.selectedMask], w, h);
    s.maskHandle = 0;
}

void MaskSliderPress(int row, int x, int y, bool doubleClick) {
    EditSession& s = TheEditSession();
    if (!HasSelection(s) || row < 0 || row > 8) return;
    TakeUndoSnapshot();
    // A double click resets the row (feather 0.5, amounts 0) and pushes the undo step at once,
    // since no drag or release follows.
    if (doubleClick) {
        SetMaskAmount(row, row == 8 ? 0.5f : 0.0f);
        PushRecipeUndo();
        InvalidateMain();
        return;
    }
    const HitRegion& region = DragRegion();
    float min = 0, max = 1;
    MaskRowRange(row, min, max);
    const float value = MaskRowValue(s.working.masks[s.selectedMask], row);
    const float knob = SliderKnobX(min, max, region.aux.left, region.aux.right, value);
    // A press within 10 dp of the knob drags relative to the value at the press; elsewhere the
    // value jumps to the pressed track position straight away.
    s.fineDrag = std::fabs(x - knob) <= Dp(10);
    s.pressValue = value;
    s.pressX = x;
    s.pressY = y;
    s.dragCode = kDragMaskSliders + row;
    if (!s.fineDrag) MaskSliderStep(x);
    CaptureMainMouse();
    InvalidateMain();
}

void MaskSliderStep(int x) {
    EditSession& s = TheEditSession();
    // The row is recovered from the drag code set at the press.
    const int row = s.dragCode - kDragMaskSliders;
    if (!HasSelection(s) || row < 0 || row > 8) return;
    const HitRegion& region = DragRegion();
    SetMaskAmount(row, MaskSliderValue(row, region.aux.left, region.aux.right, x, s.fineDrag, s.pressX,
                                       s.pressValue));
}
