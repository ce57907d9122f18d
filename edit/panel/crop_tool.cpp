// The crop tab's work on the photo: the crop view (the whole oriented photo
// scaled so the crop fits the preview, with its refit and zoom animations),
// the frame's hit zones and drags, the straighten ruler's drag, the tab's
// buttons and the wheel zoom about the pointer. The rules themselves are the
// engine's crop rules; this file feeds them the session's numbers.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "ui/draw.h"
#include "base/clock.h"
#include "base/easing.h"
#include "edit/engine/crop_rules.h"
#include "edit/engine/recipe_geometry.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

namespace {

// Length of the refit animation: FitCropView eases each edge of the on-screen crop rectangle from
// refitFrom to the new fit over this time.
constexpr double kRefitMs = 250;
// Length of the wheel-zoom animation: ShownCrop blends cropAnimFrom towards cropAnimTo over this
// time.
constexpr double kCropAnimMs = 150;

// When the viewer asks for reduced motion, both animations jump straight to their ends.
bool Reduced() { return Viewer().reducedMotion; }

// The oriented size of the photo on screen (the bitmap the crop view draws).
bool OrientedBitmapSize(const EditSession& s, double& width, double& height) {
    // Returns false while no bitmap is shown. Callers treat that as having no layout: FitCropView
    // sets viewScale to 0, and CropRectOnScreen returns an empty rectangle.
    const ShownPhoto& shown = App().shown;
    if (shown.bitmapWidth == 0 || shown.bitmapHeight == 0) return false;
    OrientedSize(shown.bitmapWidth, shown.bitmapHeight, s.working, width, height);
    return true;
}

// Crop boxes hold fractions of the oriented photo (callers multiply x and w by W, y and h by H).
// The session keeps them as four-element arrays in x, y, w, h order.
CropBox FromArray(const std::array<double, 4>& a) { return {a[0], a[1], a[2], a[3]}; }
std::array<double, 4> ToArray(const CropBox& c) { return {c.x, c.y, c.w, c.h}; }

D2D1_RECT_F ToRect(const PixelBox& b) {
    return D2D1::RectF(static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
                       static_cast<float>(b.bottom));
}

// The crop the view shows: during a zoom animation the eased blend towards its end.
CropBox ShownCrop(const EditSession& s) {
    if (!s.cropAnimActive) return CropOf(s.working);
    // t starts at 1, so reduced motion or an unset start (-1) shows the end crop at once. For
    // example, 75 ms into the 150 ms animation the raw progress is 0.5, and the eased t is also
    // 0.5.
    double t = 1;
    if (!Reduced() && s.cropAnimStart >= 0)
        t = EaseInOutCubic(std::clamp((NowMs() - s.cropAnimStart) / kCropAnimMs, 0.0, 1.0));
    return BlendCrops(FromArray(s.cropAnimFrom), FromArray(s.cropAnimTo), t);
}

// The view transform that puts crop c exactly on the on-screen crop rectangle.
void ApplyCropViewTransform(EditSession& s, const CropBox& c) {
    // s.cropOnScreen must already hold the target rectangle. CropViewFor solves for the scale and
    // offsets that map crop c onto it. With no bitmap, the session gets a default-constructed
    // CropView.
    double W = 0, H = 0;
    CropView view;
    if (OrientedBitmapSize(s, W, H)) {
        const auto& r = s.cropOnScreen;
        view = CropViewFor({r[0], r[1], r[2], r[3]}, c, W, H);
    }
    s.viewScale = view.scale;
    s.viewOffsetX = view.offsetX;
    s.viewOffsetY = view.offsetY;
}

}  // namespace

// Snaps the view onto the working crop and clears the zoom animation. A start of -1 means "not
// started" everywhere in this file.
void FinishCropAnimation() {
    EditSession& s = TheEditSession();
    if (!s.cropAnimActive) return;
    ApplyCropViewTransform(s, CropOf(s.working));
    s.cropAnimStart = -1;
    s.cropAnimActive = false;
}

void FitCropView(const D2D1_RECT_F& area) {
    EditSession& s = TheEditSession();
    // A frozen view with a layout is left alone. CropFramePress freezes it for every handle except
    // 9, so the photo stays put under the pointer during those drags.
    if (s.freezeView && s.viewScale > 0) return;
    double W = 0, H = 0;
    if (!OrientedBitmapSize(s, W, H)) {
        // A viewScale of 0 marks "no layout". HitTestCropFrame, DragCropFrame and ZoomCropAtPoint
        // all bail out on it.
        s.viewScale = 0;
        return;
    }
    const CropBox shown = ShownCrop(s);
    // Leaves a 28 dp margin on each side, with a floor of 10 px. For example, a 600 px wide area
    // leaves 544 px, and an area narrower than 66 px still yields a 10 px box.
    const double margin = Dp(28);
    const double aw = std::max<double>(area.right - area.left - 2 * margin, 10);
    const double ah = std::max<double>(area.bottom - area.top - 2 * margin, 10);
    const double cx = (area.left + area.right) / 2.0, cy = (area.top + area.bottom) / 2.0;
    // The crop's size in oriented bitmap pixels (shown.w*W by shown.h*H) gives the shape that
    // CentreAndFit centres inside the margin box.
    PixelBox fit = CentreAndFit({cx - aw / 2, cy - ah / 2, cx + aw / 2, cy + ah / 2}, shown.w * W, shown.h * H);
    // The refit interpolates each edge linearly with the eased t. For example, halfway through, a
    // left edge moving from 100 to 200 sits at 150. It ends once progress reaches 1, under reduced
    // motion, or when the fit is empty.
    if (s.refitStart >= 0) {
        const double progress = (NowMs() - s.refitStart) / kRefitMs;
        if (progress >= 1 || Reduced() || fit.Width() <= 0) {
            s.refitStart = -1;
        } else {
            const double t = EaseInOutCubic(progress);
            const PixelBox from{s.refitFrom[0], s.refitFrom[1], s.refitFrom[2], s.refitFrom[3]};
            fit = {from.left + (fit.left - from.left) * t, from.top + (fit.top - from.top) * t,
                   from.right + (fit.right - from.right) * t, from.bottom + (fit.bottom - from.bottom) * t};
        }
    }
    const D2D1_RECT_F r = ToRect(fit);
    s.cropOnScreen = {r.left, r.top, r.right, r.bottom};
    // Uses the shown crop, not the working one, so that mid-zoom the blended crop fills the
    // rectangle.
    ApplyCropViewTransform(s, shown);
    // Ends the zoom only after this frame's transform. ShownCrop clamps t to 1, so the last frame
    // laid out is exactly the target crop.
    if (s.cropAnimActive && (Reduced() || s.cropAnimStart < 0 || NowMs() - s.cropAnimStart >= kCropAnimMs)) {
        s.cropAnimActive = false;
        s.cropAnimStart = -1;
    }
}

D2D1_RECT_F CropRectOnScreen() {
    const EditSession& s = TheEditSession();
    // During a zoom the transform follows the blended crop, so mapping the working crop would give
    // the target's rectangle. The stored rectangle is returned instead.
    if (s.cropAnimActive) return {s.cropOnScreen[0], s.cropOnScreen[1], s.cropOnScreen[2], s.cropOnScreen[3]};
    double W = 0, H = 0;
    if (!OrientedBitmapSize(s, W, H)) return {};
    const CropBox c = CropOf(s.working);
    const double k = s.viewScale, ox = s.viewOffsetX, oy = s.viewOffsetY;
    // For example, with c.x = 0.25, W = 4000, k = 0.1 and ox = 20, the left edge lands at
    // 0.25*4000*0.1 + 20 = 120.
    return ToRect({c.x * W * k + ox, c.y * H * k + oy, (c.x + c.w) * W * k + ox, (c.y + c.h) * H * k + oy});
}

int HitTestCropFrame(int x, int y) {
    const EditSession& s = TheEditSession();
    // Returns 0 for "no hit". It also returns 0 unless s.tab is 2 and a layout exists, and for
    // points over the right-hand panel or the top bar.
    if (s.tab != 2 || s.viewScale <= 0) return 0;
    if (x >= ClientSize().cx - EditPanelWidth() || y < EditTopBarHeight()) return 0;
    const D2D1_RECT_F k = CropRectOnScreen();
    return HitTestCropRect({k.left, k.top, k.right, k.bottom}, x, y, Dp(16), Dp(10));
}

void CropFramePress(int x, int y) {
    const int handle = HitTestCropFrame(x, y);
    if (handle == 0) return;
    EditSession& s = TheEditSession();
    double W = 0, H = 0;
    if (!OrientedBitmapSize(s, W, H)) return;
    // The snapshot comes before any change, so the whole drag undoes as one step.
    TakeUndoSnapshot();
    const CropBox c = CropOf(s.working);
    s.dragCode = kDragCropFrame;
    s.cropHandle = handle;
    s.pressX = x;
    s.pressY = y;
    // The frame at the press, in oriented bitmap pixels. DragCropFrame recomputes every move from
    // this fixed start, so rounding never accumulates.
    s.cropAtPress = {c.x * W, c.y * H, (c.x + c.w) * W, (c.y + c.h) * H};
    s.freezeView = handle != 9;
    // Cancels any running refit so the frame does not chase a moving view.
    s.refitStart = -1;
    CaptureMainMouse();
}

void DragCropFrame(int x, int y) {
    EditSession& s = TheEditSession();
    double W = 0, H = 0;
    if (s.viewScale <= 0 || !OrientedBitmapSize(s, W, H)) return;
    const double k = s.viewScale;
    CropDrag drag;
    drag.handle = s.cropHandle;
    drag.atPress = {s.cropAtPress[0], s.cropAtPress[1], s.cropAtPress[2], s.cropAtPress[3]};
    // Screen to bitmap pixels: subtract the offset, then divide by the scale. For example, at k =
    // 0.2 a 30 px pointer move is 150 bitmap pixels.
    drag.px = (x - s.viewOffsetX) / k;
    drag.py = (y - s.viewOffsetY) / k;
    drag.moveX = (x - s.pressX) / k;
    drag.moveY = (y - s.pressY) / k;
    drag.ratio = CropAspectRatio(s.working, W, H);
    // The minimum size is the larger of 8 bitmap pixels and 48 dp on screen. For example, at k =
    // 0.2 it is 240 pixels.
    drag.minSize = std::max(8.0, Dp(48) / k);
    const PixelBox r = DragCropRect(drag, W, H);
    SetCropFromPixels(s.working, r.left, r.top, r.right, r.bottom, W, H);
}

void StraightenStep(int x) {
    EditSession& s = TheEditSession();
    // Recomputed each step from the value and x captured at the press, not from the previous step.
    s.working.straight = StraightenFromDrag(s.pressValue, x - s.pressX, Dp(6));
}

// Called after the recipe has already changed. It maps the new crop through the still-old view
// transform, so the refit starts from where the new crop sits in the old view.
void StartCropRefit() {
    EditSession& s = TheEditSession();
    const D2D1_RECT_F r = CropRectOnScreen();
    s.refitFrom = {r.left, r.top, r.right, r.bottom};
    s.refitStart = NowMs();
    // Unfreezes the view so the next FitCropView lays out and animates.
    s.freezeView = false;
    StartAnimationTimer();
}

void CropToolPress(int code, int x, int, bool doubleClick) {
    EditSession& s = TheEditSession();
    // Stays 1 by 1 if no bitmap is shown, so the aspect rules still get a size.
    double W = 1, H = 1;
    OrientedBitmapSize(s, W, H);
    // Taken before every branch. Codes matched by no branch still push an undo step.
    TakeUndoSnapshot();
    if (code == kDragStraighten) {
        if (doubleClick) {
            s.working.straight = 0;
            PushRecipeUndo();
            return;
        }
        s.dragCode = kDragStraighten;
        s.pressValue = s.working.straight;
        s.pressX = x;
        CaptureMainMouse();
        return;
    }
    // Codes 400 to 405 pick aspect 0 to 5, and code 421 passes true for orientation.
    if (code >= 400 && code <= 405) {
        ChooseCropAspect(s.working, code - 400, W, H);
        StartCropRefit();
    } else if (code == 420 || code == 421) {
        ChooseCropOrientation(s.working, code == 421, W, H);
        StartCropRefit();
    } else if (code == 431) {
        RotateCropLeft(s.working);
        // A viewScale of 0 bypasses the freeze check, so the next FitCropView lays out afresh
        // without a refit animation.
        s.viewScale = 0;
    } else if (code == 432) {
        FlipCrop(s.working);
        s.viewScale = 0;
    } else if (code == 433) {
        s.working.ResetGeometry();
        StartCropRefit();
    }
    PushRecipeUndo();
}

void ZoomCropAtPoint(int x, int y, double notches, const D2D1_RECT_F& previewArea) {
    // Refreshes the transform first so the pointer maps through the current layout.
    FitCropView(previewArea);
    EditSession& s = TheEditSession();
    if (s.viewScale <= 0) return;
    const ShownPhoto& shown = App().shown;
    if (!shown.bitmap || !shown.image || shown.bitmapWidth == 0) return;
    const double fullWidth = shown.image->fullWidth;
    // The full-size height is taken from the bitmap's aspect. For example, a full width of 6000
    // with a 1500×1000 bitmap gives 4000.
    const double fullHeight = fullWidth * shown.bitmapHeight / shown.bitmapWidth;
    double FW = 0, FH = 0, W = 0, H = 0;
    OrientedSize(fullWidth, fullHeight, s.working, FW, FH);
    if (FW <= 0 || FH <= 0 || !OrientedBitmapSize(s, W, H)) return;
    // u and v are the pointer as fractions of the oriented photo. A wheel over the margin outside
    // the photo does nothing.
    const double u = (x - s.viewOffsetX) / (s.viewScale * W), v = (y - s.viewOffsetY) / (s.viewScale * H);
    if (u < 0 || u > 1 || v < 0 || v > 1) return;
    const CropBox from = ShownCrop(s);
    const D2D1_RECT_F start = CropRectOnScreen();
    // During a running zoom the factor is taken from the frame shown towards
    // the crop already asked for, so quick notches add up.
    const double factor = std::pow(1.1, std::clamp(notches, -100.0, 100.0)) * from.w / s.working.crop[2];
    const CropBox to = CropZoomStep(from, u, v, factor, FW, FH, s.working.straight);
    TakeUndoSnapshot();
    SetCrop(s.working, to);
    PushRecipeUndo();
    s.cropAnimFrom = ToArray(from);
    s.cropAnimTo = ToArray(to);
    // The animation starts from the rectangle on screen now, and the transform for the old crop
    // keeps this first frame unchanged.
    s.cropOnScreen = {start.left, start.top, start.right, start.bottom};
    s.cropAnimStart = NowMs();
    s.cropAnimActive = true;
    s.freezeView = false;
    ApplyCropViewTransform(s, from);
    StartAnimationTimer();
    InvalidateMain();
}
