/*
 * Connects the view maths to the live window and viewer state. Each call builds a ViewFrame from
 * the client size, compare mode and the displayed photo size, with a stored recipe's turns and
 * crop applied. It then runs the view-model step on App().view and follows up with the animation
 * timer, a full-decode request, the zoom toast or a redraw as the step needs. It also toggles full
 * screen by restyling the window and saving and restoring its placement, and toggles colour
 * management, which throws away what was decoded.
 */
#include "viewer/view_transform.h"

#include <dwmapi.h>

#include <algorithm>

#include "ui/draw.h"
#include "viewer/hud_services.h"
#include "i18n/translate.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/recipe.h"
#include "edit/engine/recipe_geometry.h"
#include "photo/color_management.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/timing_log.h"

namespace {

// DWM attributes of Windows 11 that mingw-w64's dwmapi.h does not name yet.
constexpr DWORD kDwmWindowCornerPreference = 33;
constexpr DWORD kDwmBorderColor = 34;
constexpr DWORD kDwmCornerDefault = 0;
constexpr DWORD kDwmCornerDoNotRound = 1;
constexpr COLORREF kDwmColorDefault = 0xFFFFFFFF;
constexpr COLORREF kDwmColorNone = 0xFFFFFFFE;

// These are removed on entering full screen and put back on leaving it.
constexpr LONG_PTR kOverlappedBits = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

double CompareGap() { return Dp(2); }

ViewFrame CurrentFrame() {
    ViewFrame frame;
    frame.view = ViewportSize();
    double w = 0, h = 0;
    // Without a displayed size, image stays 0x0 and hasImage is false.
    frame.hasImage = DisplayedImageSize(w, h);
    frame.image = {w, h};
    return frame;
}

void ShowMonitorWide(HWND window) {
    // The primary screen's size is used when the monitor's information cannot be read.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info{sizeof(MONITORINFO)};
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) area = info.rcMonitor;
    SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

}  // namespace

ViewSize ViewportSize() {
    SIZE client = ClientSize();
    return ViewportSizeFor(client.cx, client.cy, IsCompareActive(), CompareGap());
}

double RightPaneLeft() { return RightPaneLeftFor(ClientSize().cx, IsCompareActive(), CompareGap()); }

double PaneLocalX(double x) { return PaneLocalXFor(x, ClientSize().cx, IsCompareActive(), CompareGap()); }

POINT ViewCenter() {
    ViewSize view = ViewportSize();
    SIZE client = ClientSize();
    // In compare mode this is the centre of the right pane, in client coordinates.
    return {static_cast<LONG>(view.width * 0.5 + RightPaneLeft()), static_cast<LONG>(client.cy * 0.5)};
}

// A stored recipe's turns and crop change the displayed size, so fit, zoom and
// the photo rectangle follow the edited photo.
bool DisplayedImageSize(double& width, double& height) {
    const AppState& app = App();
    ViewSize size;
    const ShownPhoto& shown = app.shown;
    bool ok = DisplayedSizeOf(shown.image != nullptr, shown.bitmap != nullptr, shown.image ? shown.image->fullWidth : 0,
                              shown.image ? shown.image->fullHeight : 0, shown.bitmapWidth, shown.bitmapHeight, size);
    if (ok) {
        const Recipe* recipe = CurrentPhotoRecipe(app.list.photos, shown.shownIndex, true);
        if (recipe && recipe->HasGeometry()) {
            // A crop that leaves no area makes the whole size unknown.
            OrientedCropSize(size.width, size.height, *recipe, size.width, size.height, true);
            ok = size.width > 0 && size.height > 0;
        }
    }
    width = size.width;
    height = size.height;
    return ok;
}

double FitScale() { return FitScaleOf(CurrentFrame()); }

ViewTransform AnimatedViewTransform() { return AnimatedTransformOf(App().view, CurrentFrame()); }

void BeginViewAnimation() {
    BeginAnimationOf(App().view, CurrentFrame());
    StartAnimationTimer();
}

// The next AnimatedViewTransform then returns the target directly.
void StopZoomAnimation() { App().view.animT = 1.0; }

void ClampPan() { ClampPanOf(App().view, CurrentFrame()); }

void SetZoom(double zoom, double x, double y) {
    // x is made pane-local first. When SetZoomOf refuses, there is no timer, toast or redraw.
    if (!SetZoomOf(App().view, CurrentFrame(), zoom, PaneLocalX(x), y)) return;
    StartAnimationTimer();
    RequestSharpIfZoomed();
    ShowZoomToast();
    InvalidateMain();
}

// Scaling the shown zoom lets a fitted view step from its fit scale; a fit of 0.25 with a factor
// of 2 asks for 0.5.
void ZoomBy(double factor, double x, double y) { SetZoom(ShownZoomOf(App().view, CurrentFrame()) * factor, x, y); }

void ZoomToFit() {
    // The animation is started before fit is set, so it runs from what is shown to the fitted
    // target.
    BeginViewAnimation();
    App().view.fit = true;
    ShowZoomToast();
    InvalidateMain();
}

void ToggleZoomAt(double x, double y) {
    if (ToggleGoesToActualPixels(App().view, CurrentFrame())) SetZoom(1.0, x, y);
    else ZoomToFit();
}

void RequestSharpIfZoomed() {
    AppState& app = App();
    const ViewerExtras& viewer = Viewer();
    SharpRequestInputs in;
    in.fit = app.view.fit;
    in.shownIsFull = app.shown.shownIsFull;
    in.current = app.list.current;
    in.fullFailedIndex = viewer.fullFailedIndex;
    in.placeholderShown = viewer.placeholderShown;
    double w = 0, h = 0;
    in.hasImage = DisplayedImageSize(w, h);
    in.zoom = app.view.zoom;
    in.bitmapWidth = app.shown.bitmapWidth;
    in.imageFullWidth = app.shown.image ? app.shown.image->fullWidth : 0;
    if (WantsFullDecode(in)) app.decodePool.RequestFull(app.list.current);
}

// The new record replaces any older one, pending or not.
void RecordKeepZoom(int newIndex) { Viewer().keepZoom = KeepZoomFor(App().view, CurrentFrame(), newIndex); }

void ClearKeepZoom() { Viewer().keepZoom.pending = false; }

void KeepZoomAfterFlip() {
    ViewState& view = App().view;
    if (!ApplyKeepZoom(Viewer().keepZoom, view, CurrentFrame(), App().list.current)) return;
    RequestSharpIfZoomed();
    // The zoom is logged as a percentage.
    LogEvent("keep_zoom", view.zoom * 100, false);
}

UINT ShowCommandAfterFullscreen(UINT saved) {
    // A saved hidden or minimised state would leave the window invisible after full screen, so it
    // becomes a normal show.
    return saved == SW_HIDE || saved == SW_SHOWMINIMIZED ? SW_SHOWNORMAL : saved;
}

void ToggleFullscreen(bool on) {
    AppState& app = App();
    HWND window = app.hwnd;
    if (!window) return;
    // Leaving a full screen that was never entered would move the window to an
    // empty saved rectangle.
    if (!on && !app.fullscreen) return;
    // Read before app.fullscreen is overwritten, so a repeated "on" can be recognised.
    bool wasFullscreen = app.fullscreen;
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    app.fullscreen = on;

    // Both attributes exist only on Windows 11; elsewhere the calls fail harmlessly.
    COLORREF border = on ? kDwmColorNone : kDwmColorDefault;
    DwmSetWindowAttribute(window, kDwmBorderColor, &border, sizeof(border));
    DWORD corner = on ? kDwmCornerDoNotRound : kDwmCornerDefault;
    DwmSetWindowAttribute(window, kDwmWindowCornerPreference, &corner, sizeof(corner));

    if (on) {
        // A second "on" keeps the placement of the window as it was before full screen.
        if (!wasFullscreen) {
            app.savedPlacement.length = sizeof(WINDOWPLACEMENT);
            GetWindowPlacement(window, &app.savedPlacement);
        }
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~kOverlappedBits) | WS_POPUP);
        ShowMonitorWide(window);
        return;
    }
    WINDOWPLACEMENT& saved = app.savedPlacement;
    saved.showCmd = ShowCommandAfterFullscreen(saved.showCmd);
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | kOverlappedBits);
    // For a maximised window, SetWindowPlacement restores both the normal rectangle and the
    // maximised state. The following SetWindowPos only applies the changed frame style.
    if (saved.showCmd == SW_SHOWMAXIMIZED) {
        saved.length = sizeof(WINDOWPLACEMENT);
        SetWindowPlacement(window, &saved);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    } else {
        const RECT& r = saved.rcNormalPosition;
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOOWNERZORDER | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    }
}

void ToggleColorManagement() {
    AppState& app = App();
    bool on = !ColorManagementEnabled();
    SetColorManagement(on);
    // Decoded bitmaps and strip bitmaps are dropped and the full and failed marks reset, so
    // everything decodes again under the new setting, including a full decode that failed before.
    app.decodePool.DropDecoded();
    app.stripBitmaps.clear();
    app.shown.shownIsFull = false;
    Viewer().fullFailedIndex = -1;
    RequestSharpIfZoomed();
    ShowToast(Tr(on ? L"色彩管理：开" : L"色彩管理：关"));
}
