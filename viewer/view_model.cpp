/*
 * Holds the view maths on plain values. ViewState keeps both the target (fit, zoom, centre) and
 * where the running animation started. BeginAnimationOf copies what is shown now into the start
 * fields, which is why SetZoomOf calls it before changing the target. AnimatedTransformOf then
 * blends from that start to the target by animT. ClampPanOf keeps the target inside the photo,
 * KeepZoomFor and ApplyKeepZoom carry a zoom across a flip, and WantsFullDecode decides when the
 * shown bitmap is too coarse.
 */
#include "viewer/view_model.h"

#include <algorithm>
#include <cmath>

#include "base/easing.h"

namespace {

// With a client width of 1001 and a gap of 1, each pane is 500 wide.
double PaneWidth(double clientWidth, double gap) { return std::max((clientWidth - gap) * 0.5, 1.0); }

ViewTransform TargetOf(const ViewState& state, const ViewFrame& frame) {
    // Without an image, the fit target centres on a 1 by 1 size, at (0.5, 0.5).
    if (!state.fit) return {state.zoom, state.centerX, state.centerY};
    ViewSize size = frame.hasImage ? frame.image : ViewSize{1, 1};
    return {FitScaleOf(frame), size.width / 2, size.height / 2};
}

// visible is the view's extent in image pixels. With an extent of 1000 and visible 400, the centre
// is held within [200, 800].
double ClampAxis(double center, double extent, double visible) {
    if (extent <= visible) return extent / 2;
    return std::clamp(center, visible / 2, extent - visible / 2);
}

}  // namespace

ViewSize ViewportSizeFor(double clientWidth, double clientHeight, bool compare, double gap) {
    if (!compare) return {clientWidth, clientHeight};
    return {PaneWidth(clientWidth, gap), clientHeight};
}

double RightPaneLeftFor(double clientWidth, bool compare, double gap) {
    // With the same 1001 and gap 1, the right pane starts at 501, which leaves the gap at 500.
    return compare ? clientWidth - PaneWidth(clientWidth, gap) : 0.0;
}

double PaneLocalXFor(double x, double clientWidth, bool compare, double gap) {
    if (compare && x >= clientWidth * 0.5) return x - RightPaneLeftFor(clientWidth, compare, gap);
    return x;
}

bool DisplayedSizeOf(bool haveImage, bool haveBitmap, double fullWidth, double fullHeight,
                     double bitmapWidth, double bitmapHeight, ViewSize& out) {
    if (!haveImage || !haveBitmap) return false;
    out.width = fullWidth;
    // A full width of 6000 and a 1500x1000 bitmap give 6000x4000. A bitmap width of 0 falls back
    // to the full height.
    out.height = bitmapWidth != 0 ? fullWidth * bitmapHeight / bitmapWidth : fullHeight;
    return out.width > 0 && out.height > 0;
}

double FitScaleOf(const ViewFrame& frame) {
    if (!frame.hasImage || frame.image.width <= 0 || frame.image.height <= 0) return 1.0;
    // The 1.0 keeps small photos unenlarged. A view of 1000x800 and an image of 4000x2000 give
    // 0.25.
    return std::min({frame.view.width / frame.image.width, frame.view.height / frame.image.height, 1.0});
}

ViewTransform AnimatedTransformOf(const ViewState& state, const ViewFrame& frame) {
    ViewTransform target = TargetOf(state, frame);
    if (state.animT >= 1) return target;
    double e = EaseInOutCubic(state.animT);
    double fromLog = std::log(state.animFromZoom);
    ViewTransform shown;
    // Zoom is blended in log space, so equal steps of e multiply it by equal ratios; from 1 to 4
    // at e = 0.5 it shows 2.
    shown.zoom = std::exp(fromLog + (std::log(target.zoom) - fromLog) * e);
    if (state.animAnchored) {
        // The centre is derived from the shown zoom, so the anchored image point stays under its
        // screen point throughout.
        shown.centerX = state.anchorImageX - (state.anchorScreenX - frame.view.width / 2) / shown.zoom;
        shown.centerY = state.anchorImageY - (state.anchorScreenY - frame.view.height / 2) / shown.zoom;
    } else {
        shown.centerX = state.animFromX + (target.centerX - state.animFromX) * e;
        shown.centerY = state.animFromY + (target.centerY - state.animFromY) * e;
    }
    return shown;
}

void BeginAnimationOf(ViewState& state, const ViewFrame& frame) {
    ViewTransform now = AnimatedTransformOf(state, frame);
    state.animFromZoom = now.zoom;
    state.animFromX = now.centerX;
    state.animFromY = now.centerY;
    state.animT = 0;
    state.animAnchored = false;
}

void ClampPanOf(ViewState& state, const ViewFrame& frame) {
    // A zoom that is zero, negative or NaN would make visible meaningless, so nothing is clamped.
    if (!frame.hasImage || !(state.zoom > 0)) return;
    state.centerX = ClampAxis(state.centerX, frame.image.width, frame.view.width / state.zoom);
    state.centerY = ClampAxis(state.centerY, frame.image.height, frame.view.height / state.zoom);
}

bool SetZoomOf(ViewState& state, const ViewFrame& frame, double z, double x, double y) {
    // A NaN would pass every comparison below and poison the view for good.
    if (!frame.hasImage || std::isnan(z)) return false;
    BeginAnimationOf(state, frame);
    double fs = FitScaleOf(frame);
    // A fitted state's stored zoom and centre may be stale, so they are set to what fit shows
    // before the new zoom is computed from them.
    if (state.fit) {
        state.zoom = fs;
        state.centerX = frame.image.width / 2;
        state.centerY = frame.image.height / 2;
    }
    double m = z > kMaxZoom ? kMaxZoom : std::max(z, fs);
    if (m <= fs * 1.0001) {
        state.fit = true;
        return true;
    }
    state.fit = false;
    state.zoom = m;
    double lx = std::trunc(x);
    double dx = lx - frame.view.width / 2;
    double dy = y - frame.view.height / 2;
    // The anchor is the image point under the pointer as shown now (the animation's
    // start), not under the previous target: a step taken while an animation runs
    // would otherwise start with a jump of the centre.
    double ux = dx / state.animFromZoom + state.animFromX;
    double uy = dy / state.animFromZoom + state.animFromY;
    double wantX = ux - dx / m;
    double wantY = uy - dy / m;
    state.centerX = wantX;
    state.centerY = wantY;
    ClampPanOf(state, frame);
    // Near an edge the clamp moves the centre; an anchored animation would then
    // jump at its end, so the centre glides instead.
    if (std::fabs(state.centerX - wantX) < 0.5 && std::fabs(state.centerY - wantY) < 0.5) {
        state.anchorImageX = ux;
        state.anchorImageY = uy;
        state.anchorScreenX = lx;
        state.anchorScreenY = y;
        state.animAnchored = true;
    }
    return true;
}

double ShownZoomOf(const ViewState& state, const ViewFrame& frame) {
    return state.fit ? FitScaleOf(frame) : state.zoom;
}

bool ToggleGoesToActualPixels(const ViewState& state, const ViewFrame& frame) {
    // The 0.999 margin keeps a photo that already fits at about 1:1 from toggling to actual
    // pixels.
    return state.fit && FitScaleOf(frame) < 0.999;
}

KeepZoomRecord KeepZoomFor(const ViewState& state, const ViewFrame& frame, int32_t newIndex) {
    KeepZoomRecord record;
    if (state.fit || !frame.hasImage) return record;  // also clears an older, unused record
    record.pending = true;
    record.index = newIndex;
    record.zoom = state.zoom;
    // Stored relative to the displayed size, so a centre of 1500 on a 3000-wide photo becomes 0.5
    // and lands mid-width on the next photo.
    record.relX = state.centerX / frame.image.width;
    record.relY = state.centerY / frame.image.height;
    return record;
}

bool ApplyKeepZoom(KeepZoomRecord& record, ViewState& state, const ViewFrame& frame, int32_t current) {
    // A record applies only to the index it was made for, and only once.
    if (!record.pending || record.index != current || !frame.hasImage) return false;
    record.pending = false;
    state.fit = false;
    // The kept zoom is raised to the new photo's fit scale if it lies below it.
    state.zoom = std::max(FitScaleOf(frame), record.zoom);
    state.centerX = frame.image.width * record.relX;
    state.centerY = frame.image.height * record.relY;
    ClampPanOf(state, frame);
    return true;
}

bool WantsFullDecode(const SharpRequestInputs& in) {
    if (in.fit || in.shownIsFull || in.current == in.fullFailedIndex || in.placeholderShown || !in.hasImage)
        return false;
    if (in.current < 0 || !(in.imageFullWidth > 0)) return false;
    // A 1500-wide bitmap of a 6000-wide photo covers zoom 0.25, so any zoom above 0.2525 asks for
    // the full decode.
    return in.zoom > in.bitmapWidth / in.imageFullWidth * 1.01;
}
