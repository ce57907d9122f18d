// The viewer's view model as plain values: fit scale, pane geometry, zoom about an
// anchor point, pan limits, the 250 ms view animation, keep-zoom across a flip and
// the full-resolution request rule. No window, device or clock is touched here;
// view_transform applies these to the process-wide state.
#pragma once

#include <cstdint>

// Screen pixels per displayed-image pixel never exceed this (3200 %).
inline constexpr double kMaxZoom = 32.0;

struct ViewSize {
    double width = 0;
    double height = 0;
};

// What the zoom maths needs to know about the window and the photo.
struct ViewFrame {
    ViewSize view;           // the view (a pane in compare mode), each side at least 1
    bool hasImage = false;   // a displayed size is known
    ViewSize image;          // displayed-image size in pixels when hasImage
};

// The view target and its running animation; the viewer state holds one (AppState::view).
struct ViewState {
    bool fit = true;
    double zoom = 1.0;
    double centerX = 0, centerY = 0;
    double animT = 1.0;
    double animFromZoom = 1.0, animFromX = 0, animFromY = 0;
    bool animAnchored = false;
    double anchorImageX = 0, anchorImageY = 0, anchorScreenX = 0, anchorScreenY = 0;
};

struct ViewTransform {
    double zoom = 1.0;
    double centerX = 0, centerY = 0;
};

// A flip while zoomed in opens the next photo at the same zoom and relative position.
struct KeepZoomRecord {
    bool pending = false;
    int32_t index = -1;
    double zoom = 1.0;
    double relX = 0.5, relY = 0.5;  // centre divided by the displayed width and height
};

// Client size to view size: the whole client area, or in compare mode the right
// pane of max((width - gap) / 2, 1) by the client height.
ViewSize ViewportSizeFor(double clientWidth, double clientHeight, bool compare, double gap);
// x of the right compare pane's left edge; 0 outside compare mode.
double RightPaneLeftFor(double clientWidth, bool compare, double gap);
// A client x measured from the pane it falls in (the right pane from half the width on).
double PaneLocalXFor(double x, double clientWidth, bool compare, double gap);

// The displayed size follows the bitmap's aspect at the photo's full width; false
// when there is no image or no bitmap, or a side is not positive.
bool DisplayedSizeOf(bool haveImage, bool haveBitmap, double fullWidth, double fullHeight,
                     double bitmapWidth, double bitmapHeight, ViewSize& out);

// The scale that fits the whole photo into the view, never above 1; 1 without a photo.
double FitScaleOf(const ViewFrame& frame);

// What the view shows at this moment of the animation.
ViewTransform AnimatedTransformOf(const ViewState& state, const ViewFrame& frame);
// Starts a new animation from what is shown right now (animT = 0, not anchored).
void BeginAnimationOf(ViewState& state, const ViewFrame& frame);
// Keeps the view inside the photo: an axis narrower than the view is centred.
void ClampPanOf(ViewState& state, const ViewFrame& frame);

// Zooms to z about the pane-local point (x, y), clamped to [fit scale, kMaxZoom];
// at or below the fit scale the view returns to fit. False (nothing changed) without
// a displayed size or for a zoom that is not a number.
bool SetZoomOf(ViewState& state, const ViewFrame& frame, double z, double x, double y);
// The zoom that ZoomBy multiplies: the fit scale when fitted.
double ShownZoomOf(const ViewState& state, const ViewFrame& frame);
// Fit <-> 1:1: true when a toggle at this state should zoom to actual pixels.
bool ToggleGoesToActualPixels(const ViewState& state, const ViewFrame& frame);

// The record a flip to newIndex leaves behind; not pending when fitted or sizeless.
KeepZoomRecord KeepZoomFor(const ViewState& state, const ViewFrame& frame, int32_t newIndex);
// Applies a pending record for the current index once its displayed size is known;
// true when it was applied (the record is then no longer pending).
bool ApplyKeepZoom(KeepZoomRecord& record, ViewState& state, const ViewFrame& frame, int32_t current);

// Inputs of the full-resolution request rule.
struct SharpRequestInputs {
    bool fit = true;
    bool shownIsFull = false;
    int32_t current = -1;
    int32_t fullFailedIndex = -1;
    bool placeholderShown = false;
    bool hasImage = false;
    double zoom = 1.0;
    double bitmapWidth = 0;
    double imageFullWidth = 0;
};
// True when the zoom passes the shown resolution by more than 1 % and a full decode
// of the current photo may still help.
bool WantsFullDecode(const SharpRequestInputs& in);
