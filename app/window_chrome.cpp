/*
 * Gives the main window a frameless look while keeping the system's drag, snap, resize and
 * window-menu behaviour. WM_NCCALCSIZE lifts the client area to the top edge, and WM_NCHITTEST
 * sorts client points into caption, resize band or the program-drawn caption buttons.
 * HandleChromeMessage is the entry from the window procedure. It shares one CaptionState (pressed
 * button, hover, fades) with the edge-fade timer and the paint and animation entries. A press
 * captures the mouse, and a release that counts posts the matching WM_SYSCOMMAND.
 */
#include "app/window_chrome.h"

#include <dwmapi.h>
#include <windowsx.h>

#include "app/caption_buttons.h"
#include "base/clock.h"
#include "app/hud.h"
#include "viewer/hud_services.h"
#include "app/main_window.h"
#include "base/messages.h"
#include "ui/draw.h"
#include "ui/ui_overlay.h"
#include "edit/panel/edit_panel.h"
#include "library/window/library_window.h"
#include "viewer/app_state.h"

namespace {

// Attribute numbers newer than mingw-w64's dwmapi.h.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmUseImmersiveDarkModeOld = 19;  // Windows 10 before 20H1
constexpr DWORD kDwmWindowCornerPreference = 33;
constexpr DWORD kDwmCornerRound = 2;

// Function-local static: one caption state for the process, created on first use, and read and
// changed by every handler below.
CaptionState& Chrome() {
    static CaptionState state;
    return state;
}

// Worked out anew at each call from the handle, the full-screen flag and the current style, so a
// style change needs no notice.
bool WindowedWithCaption() {
    AppState& app = App();
    return WindowedWithCaptionStyle(app.hwnd != nullptr, app.fullscreen,
                                    app.hwnd ? GetWindowLongPtrW(app.hwnd, GWL_STYLE) : 0);
}

float ClientWidth(HWND window) {
    RECT rc{};
    GetClientRect(window, &rc);
    return static_cast<float>(rc.right - rc.left);
}

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Non-client messages carry screen coordinates in lParam, while the caption helpers expect client
// coordinates.
POINT ScreenToClientPoint(HWND window, LPARAM lParam) {
    POINT p = PointOf(lParam);
    ScreenToClient(window, &p);
    return p;
}

// Any hit code other than the three buttons, HTCAPTION included, gives kCaptionNone.
int ButtonOfHitCode(WPARAM code) {
    switch (code) {
    case HTMINBUTTON: return kCaptionMinimize;
    case HTMAXBUTTON: return kCaptionMaximize;
    case HTCLOSE: return kCaptionClose;
    default: return kCaptionNone;
    }
}

void ExtendFrame(HWND window) {
    // One pixel of frame inside the client area keeps the DWM shadow and the
    // rounded corners of a window without a system caption.
    MARGINS margins{0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(window, &margins);
}

// Whether a band point lies on an interactive control of the current screen.
bool OverBandControl(POINT client) {
    // The first screen shown decides: library, then edit panel, then the viewer toolbar. A point
    // is tested against one screen's controls only.
    if (IsLibraryShown()) return LibraryCaptionHitTest(client);
    if (IsEditing()) return IsOverEditControl(client.x, client.y);
    return IsToolbarZone(client.x, client.y);
}

void ArmEdgeFadeTimer(POINT client) {
    AppState& app = App();
    // Only points inside the caption band arm the fade; moves elsewhere leave the timer as it is.
    if (!app.hwnd || !InCaptionBand(client, ClientWidth(app.hwnd))) return;
    CaptionState& s = Chrome();
    if (NoteCaptionBand(s, NowMs())) StartAnimationTimer();
    // The flag stops a second SetTimer while one runs. It is set only when SetTimer succeeds, so a
    // failed call is tried again on the next move.
    if (!s.edgeTimerArmed && SetTimer(app.hwnd, TIMER_EDGE_FADE, 50, nullptr) != 0) s.edgeTimerArmed = true;
}

void CaptionButtonCommand(HWND window, int button) {
    CaptionState& s = Chrome();
    s.hover = 0;
    s.hoverFade = {};
    // Through WM_SYSCOMMAND, so closing takes the system's WM_CLOSE road.
    PostMessageW(window, WM_SYSCOMMAND, CaptionSysCommand(button, IsZoomed(window) != FALSE), 0);
}

void UpdateHover(int button) {
    // The animation timer starts only when SetCaptionHover reports true.
    if (SetCaptionHover(Chrome(), button)) StartAnimationTimer();
}

bool OnNcCalcSize(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    // The proposed top is saved first, because DefWindowProcW rewrites the whole rectangle to the
    // standard frame.
    const LONG top = params->rgrc[0].top;
    LRESULT standard = DefWindowProcW(window, WM_NCCALCSIZE, wParam, lParam);
    // A nonzero answer from the default handler is passed on unchanged, with the rectangle as that
    // handler left it.
    if (standard != 0) {
        result = standard;
        return true;
    }
    // Left, right and bottom keep the standard frame; the client reaches the top edge.
    params->rgrc[0].top = top;
    // A maximised window hangs over the monitor's edge by the frame's thickness.
    if (IsZoomed(window)) params->rgrc[0].top += FrameThickness(window);
    // Returning 0 for wParam TRUE makes rgrc[0], as adjusted here, the new client rectangle.
    result = 0;
    return true;
}

LRESULT OnNcHitTest(HWND window, WPARAM wParam, LPARAM lParam) {
    ChromeHitInput in;
    // The system answers first: borders, corners and other non-client points keep their default
    // code, and only HTCLIENT points are refined below.
    in.defaultCode = DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
    if (in.defaultCode != HTCLIENT) return in.defaultCode;
    in.client = ScreenToClientPoint(window, lParam);
    in.clientWidth = ClientWidth(window);
    in.scale = App().dpiScale;
    in.frameThickness = FrameThickness(window);
    in.maximised = IsZoomed(window) != FALSE;
    in.overlayOpen = IsUiOverlayOpen();
    // While a card or menu is open, band points never count as controls. Points outside the band
    // never count either.
    in.overControl = !in.overlayOpen && InCaptionBand(in.client, in.clientWidth) && OverBandControl(in.client);
    return ChromeHitTestCode(in);
}

void OnNcMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    POINT client = ScreenToClientPoint(window, lParam);
    ArmEdgeFadeTimer(client);
    // The wParam of WM_NCMOUSEMOVE is the system's hit code, so the hover follows the button the
    // system reported.
    UpdateHover(ButtonOfHitCode(wParam));
    // The viewer's own pointer logic (chrome bands, hover zones) must also see
    // moves over the caption band, which arrive here as non-client moves.
    RECT rc{};
    GetClientRect(window, &rc);
    // Skipped while any window holds the capture, and for points outside the client rectangle.
    if (!GetCapture() && PtInRect(&rc, client)) {
        // A non-client move carries a hit code rather than MK_ flags, so Ctrl and Shift are
        // rebuilt from GetKeyState. Mouse-button flags are left out.
        WPARAM keys = (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0) | (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
        SendMessageW(window, WM_MOUSEMOVE, keys, MAKELPARAM(client.x, client.y));
    }
}

bool OnContextMenu(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    POINT p = PointOf(lParam);
    if (p.x == -1 && p.y == -1) return false;  // the menu key always opens the viewer's menu
    // The window's own hit test decides. Caption and caption-button points get the system window
    // menu; any other point returns false so the viewer's menu handles it.
    LRESULT code = SendMessageW(window, WM_NCHITTEST, 0, lParam);
    if (code != HTCAPTION && code != HTMINBUTTON && code != HTMAXBUTTON && code != HTCLOSE) return false;
    result = DefWindowProcW(window, WM_CONTEXTMENU, wParam, lParam);
    return true;
}

}  // namespace

// The cursor is sampled once per tick. When the window has no caption, the cursor cannot be read,
// or another window lies under it, in stays at its defaults with overWindow false.
void OnEdgeFadeTimer(HWND window) {
    EdgeTickInput in;
    in.nowMs = NowMs();
    POINT cursor{};
    if (WindowedWithCaption() && GetCursorPos(&cursor) && WindowFromPoint(cursor) == window) {
        in.overWindow = true;
        ScreenToClient(window, &cursor);
        const float width = ClientWidth(window);
        in.inBand = InCaptionBand(cursor, width);
        in.buttonUnder = HitTestCaptionButtons(cursor, width);
    }
    EdgeTickResult r = EdgeFadeTick(Chrome(), in);
    if (r.animate) StartAnimationTimer();
    // stopTimer and animate are separate answers, so one tick may both stop this timer and ask for
    // more animation frames.
    if (r.stopTimer) KillTimer(window, TIMER_EDGE_FADE);
}

void ApplyWindowFrame(HWND window) {
    // Each aspect is best effort: a refusal leaves the system's look for it.
    BOOL dark = TRUE;
    // The older attribute number is sent only when the newer one is refused.
    if (FAILED(DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof dark)))
        DwmSetWindowAttribute(window, kDwmUseImmersiveDarkModeOld, &dark, sizeof dark);
    DWORD corner = kDwmCornerRound;
    DwmSetWindowAttribute(window, kDwmWindowCornerPreference, &corner, sizeof corner);
    ExtendFrame(window);
    // The first WM_NCCALCSIZE came before the window was known; ask again.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Padded border plus frame at the window's own DPI. A DPI of 0, which GetDpiForWindow returns for
// an invalid handle, falls back to the default 96.
int FrameThickness(HWND window) {
    UINT dpi = GetDpiForWindow(window);
    if (dpi == 0) dpi = USER_DEFAULT_SCREEN_DPI;
    return GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi) + GetSystemMetricsForDpi(SM_CYFRAME, dpi);
}

int HitTestCaptionButtons(POINT client, float clientWidth) {
    return CaptionButtonAt(client, clientWidth, App().dpiScale);
}

bool InCaptionBand(POINT client, float clientWidth) { return InCaptionBandAt(client, clientWidth, App().dpiScale); }

float CaptionButtonsWidth() {
    // Three equal buttons, so a button width of 46 pixels would give 138.
    return WindowedWithCaption() ? 3 * CaptionButtonSizeAt(App().dpiScale).width : 0;
}

bool HandleChromeMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Before App().hwnd is stored, every message goes to the normal handler. ApplyWindowFrame
    // later forces a new WM_NCCALCSIZE.
    if (!App().hwnd) return false;
    CaptionState& s = Chrome();
    switch (msg) {
    case WM_NCCALCSIZE:
        // With wParam TRUE, rgrc holds the proposed rectangles. In full screen or without a
        // caption style, the standard calculation is kept.
        return wParam == TRUE && WindowedWithCaption() && OnNcCalcSize(window, wParam, lParam, result);
    case WM_NCHITTEST:
        // A minimised window keeps the system's hit test.
        if (!WindowedWithCaption() || IsIconic(window)) return false;
        result = OnNcHitTest(window, wParam, lParam);
        return true;
    case WM_NCMOUSEMOVE:
        if (WindowedWithCaption()) OnNcMouseMove(window, wParam, lParam);
        // Returns false so the default non-client handling still runs after the chrome has seen
        // the move.
        return false;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        const int button = ButtonOfHitCode(wParam);
        if (button == kCaptionNone || !WindowedWithCaption()) return false;  // HTCAPTION stays with the system
        s.pressed = button;
        UpdateHover(button);
        // Capture makes the release reach this window as WM_LBUTTONUP, even when the pointer has
        // left the button or the window.
        SetCapture(window);
        StartAnimationTimer();
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE: {
        if (!WindowedWithCaption()) return false;
        const POINT client = PointOf(lParam);
        ArmEdgeFadeTimer(client);
        // Without a press, the move goes on to the viewer's pointer logic. During a press only the
        // hover follows the pointer, and the move goes no further.
        if (s.pressed == kCaptionNone) return false;
        UpdateHover(HitTestCaptionButtons(client, ClientWidth(window)));
        result = 0;
        return true;
    }
    case WM_LBUTTONUP: {
        if (s.pressed == kCaptionNone) return false;
        const int under = HitTestCaptionButtons(PointOf(lParam), ClientWidth(window));
        const int command = ReleaseCaptionPress(s, under);  // cleared before the capture goes
        ReleaseCapture();
        // ReleaseCaptionPress decides whether the release counts; kCaptionNone means no command is
        // posted.
        if (command != kCaptionNone) CaptionButtonCommand(window, command);
        StartAnimationTimer();
        result = 0;
        return true;
    }
    case WM_NCLBUTTONUP: {
        const int button = ButtonOfHitCode(wParam);
        // Only a release on the button that was pressed ends the press here. Other non-client
        // releases go on to the default handler.
        if (s.pressed == kCaptionNone || button != s.pressed) return false;
        s.pressed = kCaptionNone;
        if (GetCapture() == window) ReleaseCapture();
        CaptionButtonCommand(window, button);
        result = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        // The lParam is the window gaining capture. Losing capture to another window cancels the
        // press without a command. The ReleaseCapture call above also sends this message with a
        // null lParam, which is why the press is cleared before that call.
        if (s.pressed != kCaptionNone && reinterpret_cast<HWND>(lParam) != window) {
            s.pressed = kCaptionNone;
            StartAnimationTimer();
        }
        return false;
    case WM_SIZE:
        // Minimising clears all caption state, so no hover or press carries over to the restored
        // window.
        if (wParam == SIZE_MINIMIZED) ResetCaptionState(s);
        return false;
    case WM_CONTEXTMENU:
        return WindowedWithCaption() && OnContextMenu(window, wParam, lParam, result);
    case WM_DWMCOMPOSITIONCHANGED:
        // The frame extension is reapplied after a composition change; returning false lets the
        // default handler see the message too.
        ExtendFrame(window);
        return false;
    default:
        return false;
    }
}

bool ChromeAutoHideDue() {
    const AppState& app = App();
    return AutoHideDueAt(app.fullscreen, app.animation.chromeTarget, app.animation.chromeAlpha, app.dragging,
                         NowMs() - LastSignificantMoveMs());
}

bool AdvanceCaptionFade(double elapsedMs) {
    return StepCaptionFades(Chrome(), elapsedMs, WindowedWithCaption(), Viewer().reducedMotion);
}

void PaintCaptionButtons(float width) {
    AppState& app = App();
    // Nothing is drawn in full screen, without a caption style, or before a render target exists.
    if (!WindowedWithCaption() || !app.renderTarget) return;
    UiSurface surface = CurrentUiSurface();
    if (!surface.target || !surface.uiBrush) return;
    // Only the plain viewer with at least one photo passes true to CaptionVisibility. The library,
    // edit mode and an empty viewer pass false.
    const bool plainViewer = !IsLibraryShown() && !IsEditing() && !app.list.photos.empty();
    const double v = CaptionVisibility(Chrome().edgeFade, app.animation.chromeAlpha, plainViewer);
    // Below 1% visibility the buttons are not drawn at all.
    if (v < 0.01) return;
    // Drawn last in the frame: whatever transform a card or panel left behind does not apply.
    surface.target->SetTransform(D2D1::Matrix3x2F::Identity());
    DrawCaptionButtonsOn(surface.target, app.d2dFactory.Get(), surface.uiBrush, Chrome(), width, app.dpiScale,
                         IsZoomed(app.hwnd) != FALSE, v);
}
