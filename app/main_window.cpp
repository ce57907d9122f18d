/*
 * Routes every message of the main window through kMessageChain: each link that matches the
 * message number, or that takes every message, is tried in order, and the first one that returns
 * true ends the dispatch with the result it wrote. Messages that no link takes fall to OwnSwitch,
 * which handles painting, input, decode arrivals and the GPU start, and passes anything else to
 * DefWindowProcW. Timers reach their handlers through one chain link that looks up their id in
 * kTimerRoutes. The file-level state (wheel remainder, last pointer move, pending strip repaint,
 * Direct2D flag) is shared by these handlers, and two of its values are read through
 * LastSignificantMoveMs and IsDirect2DOn.
 */
#include "app/main_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cmath>
#include <memory>
#include <string>

#include "ui/draw.h"
#include "base/clock.h"
#include "app/effect_events.h"
#include "app/frame_paint.h"
#include "app/hud.h"
#include "app/info_panel.h"
#include "viewer/hud_services.h"
#include "app/input_rules.h"
#include "base/messages.h"
#include "base/window_class.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "ui/card_dialog.h"
#include "ui/ui_overlay.h"
#include "app/window_chrome.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/edited_photo.h"
#include "edit/panel/edit_panel.h"
#include "library/index/file_tracker.h"
#include "library/index/library_index.h"
#include "library/index/similar_finder.h"
#include "library/window/card_import.h"
#include "library/window/library_window.h"
#include "photo/data_dirs.h"
#include "system/updater.h"
#include "viewer/app_state.h"
#include "viewer/commands.h"
#include "viewer/compare.h"
#include "viewer/context_menu.h"
#include "viewer/folder_watch.h"
#include "viewer/navigation.h"
#include "viewer/slideshow.h"
#include "viewer/timing_log.h"
#include "viewer/view_settings.h"
#include "viewer/view_transform.h"

namespace {

// The part of the wheel delta that has not yet made a whole step, carried from one WM_MOUSEWHEEL
// to the next by TakeWheelSteps; it is zeroed when the info panel takes the wheel or Ctrl zooms,
// so a leftover never turns a page later.
int wheelRemainder = 0;
// Written by OnMouseMove on each significant move outside a drag; 0 until the first such move.
double lastSignificantMoveMs = 0;
// True from the moment TIMER_STRIP_REPAINT is set until it fires, so a burst of WM_THUMB_READY
// sets the timer once: ten thumbnails arriving within 80 ms cost a single repaint.
bool stripRepaintPending = false;
// Set only by OnStartGpu after CreateRenderTarget succeeds; while true, any later WM_START_GPU
// returns at once.
bool direct2DOn = false;

// Rounds to the nearest whole pixel: 47.5 gives 48, 47.4 gives 47.
uint32_t RoundToPixels(float value) { return static_cast<uint32_t>(std::lround(value)); }

// The pending edit save is awaited before the editor and the other workers are stopped, and the
// settings are written before PostQuitMessage, which ends RunMessageLoop. The library index is
// stopped only if the library view was initialised.
void OnDestroy() {
    TheEditStore().WaitPendingSave();
    StopSlideshow();
    StopImportScan();
    ShutdownEditor();
    SaveLibraryState();
    if (TheLibraryView().initialised) TheLibraryIndex().Stop();
    TheSimilarFinder().Stop();
    SaveViewSettings(SettingsIniPath(), GetEditExpandedMask());
    StopUpdater();
    PostQuitMessage(0);
}

// ---- the window's timers --------------------------------------------------------

void OnStartGpuTimer(HWND window) {
    // Creating the device takes the interface thread for seconds under a software
    // rasterizer: while the first photo is still being decoded the GDI frame will
    // start Direct2D once it has drawn it, and the timer only looks again.
    AppState& app = App();
    // While no photo has been shown, the current photo has no preview and the library is hidden,
    // the timer stays alive and asks again on its next tick.
    const int current = app.list.current;
    if (!app.firstPhotoShown && current >= 0 && !IsLibraryShown() && !app.decodePool.GetPreview(current)) return;
    // Once the wait is over the timer kills itself, and device creation runs from WM_START_GPU in
    // the queue rather than inside the timer callback.
    KillTimer(window, TIMER_START_GPU);
    PostMessageW(window, WM_START_GPU, 0, 0);
}

// A tick that finds nothing left to animate stops the timer, but still invalidates once so the
// final state is drawn.
void OnAnimationTick(HWND) {
    if (!OnAnimationTimer()) StopAnimationTimer();
    InvalidateMain();
}

void OnChromeIdleTimer(HWND window) {
    AppState& app = App();
    // The chrome hides after 2000 ms without activity, unless the pointer is in an overlay hot
    // zone or a drag is running; until then the timer keeps firing and checks again. Hiding only
    // sets the target to 0 and lets the animation fade the chrome out.
    if (NowMs() - app.lastActivityMs > 2000 && !OverlayHotZoneActive() && !app.dragging) {
        KillTimer(window, TIMER_CHROME_IDLE);
        app.animation.chromeTarget = 0;
        StartAnimationTimer();
    }
}

// A one-shot timer: every WM_FOLDER_CHANGED sets it again to 400 ms, so a burst of changes leads
// to one refresh 400 ms after the last of them.
void OnFolderRefreshTimer(HWND window) {
    KillTimer(window, TIMER_FOLDER_REFRESH);
    // When the slideshow takes the change, no viewer refresh happens here.
    if (SlideshowTakesFolderChange()) return;
    OnFolderRefresh();
}

void OnStripRepaintTimer(HWND window) {
    KillTimer(window, TIMER_STRIP_REPAINT);
    stripRepaintPending = false;
    InvalidateMain();
}

void OnCursorHideTimer(HWND window) {
    KillTimer(window, TIMER_CURSOR_HIDE);
    POINT cursor{};
    // The cursor is hidden only when auto-hide is due and the pointer is over this window itself,
    // not over a child or another window.
    if (ChromeAutoHideDue() && GetCursorPos(&cursor) && WindowFromPoint(cursor) == window) SetCursor(nullptr);
}

// One row of kTimerRoutes: a timer id and the function OnTimerMessage runs for it.
struct TimerRoute {
    UINT_PTR id;
    void (*run)(HWND window);
};

// Every timer of the main window, one row each; they share one id space.
constexpr TimerRoute kTimerRoutes[] = {
    {TIMER_START_GPU, OnStartGpuTimer},
    {TIMER_ANIMATION, OnAnimationTick},
    {TIMER_CHROME_IDLE, OnChromeIdleTimer},
    {TIMER_FOLDER_REFRESH, OnFolderRefreshTimer},
    {TIMER_STRIP_REPAINT, OnStripRepaintTimer},
    {TIMER_CURSOR_HIDE, OnCursorHideTimer},
    {TIMER_SLIDESHOW, [](HWND) { SlideshowTick(); }},
    {TIMER_TILE_FADE, [](HWND) { OnTileFadeTimer(TIMER_TILE_FADE); }},
    {TIMER_EDGE_FADE, OnEdgeFadeTimer},
};

// ---- the own switch's handlers --------------------------------------------------

void OnDecoded(int index, DecodedKind kind) {
    AppState& app = App();
    // Compare mode sees every arrival first, whatever its index or kind.
    CompareOnImageReady(index, kind);
    // A preview for any other index is a prefetch; its decode time is logged before the early
    // return below.
    if (kind == DecodedKind::Preview && index != app.list.current) {
        // The paging benchmark reads how long prefetch decodes take beside everything else.
        if (ImagePtr prefetched = app.decodePool.GetPreview(index)) LogEvent("prefetch_ms", prefetched->decodeMs, false);
    }
    // From here on only a preview or full decode of the current photo goes on.
    if (kind == DecodedKind::Compare || index != app.list.current) return;
    // The startup times are logged only until the first photo has been shown.
    if (!app.firstPhotoShown) {
        LogEvent("t_decoded", NowMs() - app.startMs, false);
        if (ImagePtr preview = app.decodePool.GetPreview(index)) LogEvent("decode_ms", preview->decodeMs, false);
    }
    // A full decode replaces the shown image and keeps the preview as the screen image; a full
    // decode that is not ok leaves the preview on screen.
    if (kind == DecodedKind::Full) {
        ImagePtr full = app.decodePool.GetFull(index);
        if (full && full->ok) {
            SetCurrentImage(full, true);
            app.shown.screenImage = app.decodePool.GetPreview(index);
        }
    } else if (!(app.shown.shownIndex == app.list.current && app.shown.shownIsFull && app.shown.bitmap)) {
        if (ImagePtr preview = app.decodePool.GetPreview(index)) {
            SetCurrentImage(preview, false);
            app.shown.screenImage = preview;
            KeepZoomAfterFlip();
            if (index >= 0 && index < static_cast<int>(app.list.photos.size())) {
                PhotoEntry& entry = app.list.photos[index];
                // The preview's rating and label fill the entry only when its metadata is still
                // unknown and the preview carries a rating or a label; a rating of 0 with an empty
                // label leaves metadataKnown false.
                if (!entry.metadataKnown && preview->ok && (preview->rating != 0 || !preview->label.empty())) {
                    entry.rating = preview->rating;
                    entry.label = preview->label;
                    entry.metadataKnown = true;
                }
            }
            RequestSharpIfZoomed();
        }
    }
    // Runs for every preview or full decode of the current photo, so an edit waiting for a bitmap
    // resumes whichever arrives.
    ResumePendingEdit();
    InvalidateMain();
}

void OnStartGpu(HWND window) {
    AppState& app = App();
    // Repeated WM_START_GPU messages are no-ops once Direct2D is on.
    if (direct2DOn) return;
    KillTimer(window, TIMER_START_GPU);
    // On failure the timer is already gone and direct2DOn stays false; only another WM_START_GPU
    // tries again.
    if (FAILED(CreateRenderTarget())) return;
    direct2DOn = true;
    // The decode size limit is raised to app.maxBitmapSize only after the render target exists.
    app.decodePool.SetMaxDimension(app.maxBitmapSize);
    LogEvent("t_gpu", NowMs() - app.startMs, false);
    ReleaseStartupWork();
    ShowReadyImage();
    // The editor's first edited frame would otherwise wait for the choice of
    // effect renderer (a Direct3D device made and probed: seconds under a
    // software rasterizer), and the first E would seem to do nothing: it is
    // made in the background once the window can draw.
    PrepareEditedPhotoDrawing();
    // E typed while the photo had no bitmap yet waited for it: the decode may
    // have arrived before the device, so no later arrival would open the panel.
    ResumePendingEdit();
    InvalidateMain();
}

void OnMouseMove(HWND window, int x, int y) {
    AppState& app = App();
    // Only a significant move outside a drag can show the chrome, and only inside an edge band:
    // the top bar, the filmstrip or the 130 dp band. Each such move restarts the 2-second
    // cursor-hide timer.
    if (IsSignificantMove(app.mouseX, app.mouseY, x, y) && !app.dragging) {
        SIZE client = ClientSize();
        EdgeBands bands{TopBarHeight(), FilmstripHeight(), Dp(130)};
        if (InEdgeBand(x, y, client.cx, client.cy, bands)) ShowChrome();
        lastSignificantMoveMs = NowMs();
        SetTimer(window, TIMER_CURSOR_HIDE, 2000, nullptr);
    }
    app.mouseX = x;
    app.mouseY = y;
    OverlayZone zone = HitTestOverlay(x, y);
    // Entering another overlay zone starts the hover animation and repaints; moves within one zone
    // cost nothing here.
    if (zone != app.animation.hoverZone) {
        app.animation.hoverZone = zone;
        StartAnimationTimer();
        InvalidateMain();
    }
    // The pixel delta divided by the zoom gives the shift in image units: moving 100 px right at
    // zoom 2 lowers centerX by 50, so the image follows the pointer.
    if (app.dragging && !app.view.fit) {
        app.view.centerX -= (x - app.dragX) / app.view.zoom;
        app.view.centerY -= (y - app.dragY) / app.view.zoom;
        app.dragX = x;
        app.dragY = y;
        ClampPan();
        InvalidateMain();
    }
}

void OnLeftButtonDown(HWND window, int x, int y) {
    AppState& app = App();
    OverlayZone zone = HitTestOverlay(x, y);
    // Every click shows the chrome, whatever zone it lands in.
    ShowChrome();
    switch (zone) {
    case OverlayZone::InfoButton: app.animation.infoPanel = !app.animation.infoPanel; StartAnimationTimer(); break;
    case OverlayZone::ZoomButton: { POINT c = ViewCenter(); ToggleZoomAt(c.x, c.y); break; }
    case OverlayZone::FullscreenButton: ToggleFullscreen(!app.fullscreen); break;
    case OverlayZone::CloseButton: DestroyWindow(window); break;
    case OverlayZone::EditButton: EnterEditMode(); break;
    case OverlayZone::PreviousArrow: GoTo(app.list.current - 1); break;
    case OverlayZone::NextArrow: GoTo(app.list.current + 1); break;
    // Clicks on these zones are swallowed so they neither navigate nor start a drag.
    case OverlayZone::InfoPanel: case OverlayZone::TopBar: case OverlayZone::FilmstripBand: break;
    default:
        if (IsStripPhoto(zone)) {
            GoTo(StripPhotoIndex(zone));
            break;
        }
        // In compare mode a click on the right half (x at or past half the client width) selects
        // that side.
        if (IsCompareActive()) SelectSide(x >= ClientSize().cx / 2);
        StopZoomAnimation();
        app.dragging = true;
        app.dragX = x;
        app.dragY = y;
        // The capture keeps moves outside the window arriving until WM_LBUTTONUP ends the drag.
        SetCapture(window);
        break;
    }
}

// The first dropped file only; its length is asked first so a long path is never cut.
void OnDropFiles(HDROP drop) {
    // The length excludes the terminator, so the buffer gets one more character and the resize
    // drops the terminator again; DragFinish runs even when the length is 0.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length > 0) {
        std::wstring path(length + 1, L'\0');
        UINT copied = DragQueryFileW(drop, 0, path.data(), length + 1);
        path.resize(copied);
        if (!path.empty()) OpenPath(path);
    }
    DragFinish(drop);
}

// Reached only by messages no link of kMessageChain took.
LRESULT OwnSwitch(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    AppState& app = App();
    switch (msg) {
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        // The render target exists only once Direct2D is on; RDW_UPDATENOW paints at once so a
        // live resize never shows a stale frame.
        if (app.renderTarget) app.renderTarget->Resize(D2D1::SizeU(LOWORD(lParam), HIWORD(lParam)));
        LayoutCardEdit();
        if (!app.view.fit) ClampPan();
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintFrame(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background erased so nothing is filled before PaintFrame draws the whole
        // frame.
        return 1;
    case WM_SETCURSOR:
        // Only the client area of this window gets the custom cursors; anything else goes to
        // DefWindowProcW.
        if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != window) break;
        if (ChromeAutoHideDue()) {
            SetCursor(nullptr);
        } else if (IsClickableZone(app.animation.hoverZone)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
        } else {
            SetCursor(LoadCursorW(nullptr, app.view.fit ? IDC_ARROW : IDC_SIZEALL));
        }
        // TRUE stops DefWindowProcW from setting the class cursor over the one just chosen.
        return TRUE;
    case WM_COPYDATA:
        // A hand-off that AcceptHandOff refuses falls through to DefWindowProcW.
        if (std::optional<std::wstring> path = AcceptHandOff(reinterpret_cast<COPYDATASTRUCT*>(lParam))) {
            app.navStartMs = NowMs();
            OpenPath(*path);
            ShowChrome();
            return TRUE;
        }
        break;
    case WM_CONTEXTMENU: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // (-1, -1) means the menu was asked for from the keyboard, so it opens at the client
        // centre converted to screen coordinates.
        if (pt.x == -1 && pt.y == -1) {
            SIZE client = ClientSize();
            pt = {client.cx / 2, client.cy / 2};
            ClientToScreen(window, &pt);
        }
        ShowContextMenu(pt);
        return 0;
    }
    case WM_DISPLAYCHANGE:
    case WM_EXITSIZEMOVE:
        // Before the decode pool starts nothing is sized yet; afterwards decodes target the
        // monitor size, and a changed display profile discards the decoded images.
        if (app.decodePoolStarted) {
            SizeU32 size = MonitorSize();
            app.decodePool.SetTargetSize(size.width, size.height);
            if (RefreshDisplayProfile()) ResetDecodedImages();
        }
        return 0;
    case WM_KEYDOWN: {
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // Bit 30 of lParam is the previous key state, set on auto-repeat.
        bool repeat = (lParam & (1 << 30)) != 0;
        int cmd = LookupShortcut(wParam, ctrl, shift, repeat);
        int target = CompareTargetIndex();
        // A star shortcut is adjusted from the rating of the photo compare mode targets, when that
        // index is valid.
        if (target >= 0 && target < static_cast<int>(app.list.photos.size())) {
            cmd = ToggleStarCommand(cmd, app.list.photos[target].rating);
        }
        RunCmd(cmd);
        return 0;
    }
    case WM_TIMER:
        return 0;  // a timer without a row in kTimerRoutes is ignored
    case WM_MOUSEMOVE:
        OnMouseMove(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        app.dragging = false;
        ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        OverlayZone zone = HitTestOverlay(x, y);
        // A double click on the photo zooms at that point; on an arrow it moves once more, the
        // first click having already moved once.
        if (zone == OverlayZone::Photo) ToggleZoomAt(x, y);
        else if (zone == OverlayZone::PreviousArrow) GoTo(app.list.current - 1);
        else if (zone == OverlayZone::NextArrow) GoTo(app.list.current + 1);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Wheel coordinates arrive in screen space.
        ScreenToClient(window, &pt);
        int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const bool ctrl = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
        // Over the open info panel the wheel reaches its last rows instead of
        // turning the page; Ctrl+wheel still zooms.
        if (!ctrl && InfoPanelTakeWheel(pt.x, delta)) {
            wheelRemainder = 0;
            return 0;
        }
        if (ctrl) {
            wheelRemainder = 0;
            // Each 120-unit notch multiplies the zoom by 1.2: a delta of 240 gives 1.44, a delta
            // of -120 gives 1/1.2.
            ZoomBy(std::pow(1.2, delta / 120.0), pt.x, pt.y);
        } else {
            int steps = TakeWheelSteps(wheelRemainder, delta);
            // Each whole step moves one photo, backwards for negative steps.
            for (; steps < 0; ++steps) GoTo(app.list.current - 1);
            for (; steps > 0; --steps) GoTo(app.list.current + 1);
        }
        return 0;
    }
    case WM_XBUTTONDOWN:
        // XBUTTON1 goes back, the other button forward; TRUE is the answer these messages expect.
        GoTo(HIWORD(wParam) == XBUTTON1 ? app.list.current - 1 : app.list.current + 1);
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DPICHANGED: {
        // HIWORD is the new vertical DPI: 144 gives a scale of 1.5.
        app.dpiScale = HIWORD(wParam) / 96.0f;
        CreateIconTextFormats();
        // The strip bitmaps are cleared so they are made again at the new thumbnail size.
        app.stripBitmaps.clear();
        if (app.decodePoolStarted) app.decodePool.SetThumbSize(RoundToPixels(FilmstripThumbHeight()));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DECODED:
        OnDecoded(static_cast<int>(wParam), DecodedKindOf(lParam));
        return 0;
    case WM_START_GPU:
        OnStartGpu(window);
        return 0;
    case WM_THUMB_READY:
        // Thumbnails only need a repaint while the chrome is visible at all.
        if (app.animation.chromeAlpha > 0 && !stripRepaintPending) {
            stripRepaintPending = true;
            SetTimer(window, TIMER_STRIP_REPAINT, 80, nullptr);
        }
        return 0;
    case WM_FOLDER_CHANGED:
        SetTimer(window, TIMER_FOLDER_REFRESH, 400, nullptr);
        return 0;
    case WM_PROBE:
        // Any pending paint is done synchronously before WM_PROBE goes back, with the same lParam,
        // to the thread whose id is in wParam.
        UpdateWindow(window);
        PostThreadMessageW(static_cast<DWORD>(wParam), WM_PROBE, 0, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// ---- the chain ------------------------------------------------------------------

// One link of the chain: true when it took the message and wrote its result.
using MessageHandler = bool (*)(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// A link that sees every message, not one message number.
constexpr UINT kEveryMessage = 0xFFFFFFFF;

// One link of kMessageChain: the message it is offered and its handler.
struct MessageRoute {
    UINT msg;  // the one message the link is offered, or kEveryMessage
    MessageHandler handle;
};

// The component handlers that do not need the window.
template <bool (*Handler)(UINT, WPARAM, LPARAM, LRESULT&)>
bool Windowless(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Drops the window handle and passes the rest through unchanged.
    return Handler(msg, wParam, lParam, result);
}

// Posted results and notices the window answers before any screen sees them.
bool OnPasteDone(HWND, UINT, WPARAM, LPARAM, LRESULT& result) {
    TheEditStore().FinishPendingSave(true);
    result = 0;
    return true;
}

bool OnImportResult(HWND, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    OnImportScanDone(wParam, lParam);  // takes the heap result
    result = 0;
    return true;
}

bool OnToastMessage(HWND, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Takes ownership of the heap string in lParam and deletes it on return; a null pointer shows
    // an empty toast.
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
    ShowToast(text ? *text : std::wstring());
    // A nonzero wParam keeps the toast for 600000 ms (ten minutes) instead of 4000 ms.
    App().animation.toastEndMs = NowMs() + (wParam ? 600000.0 : 4000.0);  // over the toast's own duration
    result = 0;
    return true;
}

bool OnDeviceChangeMessage(HWND, UINT, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    OnDeviceChange(wParam, lParam);
    // WM_DEVICECHANGE is answered TRUE.
    result = TRUE;
    return true;
}

bool OnSimilarProgressMessage(HWND, UINT, WPARAM, LPARAM, LRESULT& result) {
    OnSimilarProgress();
    result = 0;
    return true;
}

bool OnLibraryChangedMessage(HWND, UINT, WPARAM, LPARAM, LRESULT& result) {
    OnLibraryIndexChanged();
    RequestLibraryScan();
    result = 0;
    return true;
}

bool OnFilesMovedMessage(HWND, UINT, WPARAM, LPARAM lParam, LRESULT& result) {
    OnTrackerMoves(reinterpret_cast<MovedFiles*>(lParam));  // frees the list
    result = 0;
    return true;
}

// A timer with a row runs it; any other id goes on down the chain.
bool OnTimerMessage(HWND window, UINT, WPARAM wParam, LPARAM, LRESULT& result) {
    // The rows are searched in order and the first matching id runs.
    for (const TimerRoute& route : kTimerRoutes) {
        if (route.id != wParam) continue;
        route.run(window);
        result = 0;
        return true;
    }
    return false;
}

bool OnEffectEvents(HWND, UINT, WPARAM, LPARAM, LRESULT& result) {
    WriteEffectEvents();
    result = 0;
    return true;
}

bool OnCardEditColors(HWND, UINT, WPARAM wParam, LPARAM, LRESULT& result) {
    result = CardEditColors(reinterpret_cast<HDC>(wParam));
    return true;
}

bool OnLibraryThumbNotTaken(HWND, UINT, WPARAM, LPARAM, LRESULT& result) {
    // Last in the chain, so a WM_LIBRARY_THUMB_READY that no library link took is answered with 0
    // here instead of reaching OwnSwitch.
    result = 0;
    return true;
}

// The order is the behaviour: the first link that takes a message ends its way.
// The slideshow sees everything first so that nothing reaches the viewer under a
// running show; the screens (UI kit, library, edit panel) see only what the
// window-wide links before them let pass; the own switch gets the rest.
constexpr MessageRoute kMessageChain[] = {
    {WM_EFFECT_EVENTS, OnEffectEvents},
    {WM_PASTE_DONE, OnPasteDone},
    {kEveryMessage, Windowless<SlideshowFilterMessage>},
    {kEveryMessage, HandleChromeMessage},
    {WM_IMPORT_RESULT, OnImportResult},
    {WM_TOAST, OnToastMessage},
    {WM_DEVICECHANGE, OnDeviceChangeMessage},
    {WM_SIMILAR_PROGRESS, OnSimilarProgressMessage},
    {WM_LIBRARY_CHANGED, OnLibraryChangedMessage},
    {WM_FILES_MOVED, OnFilesMovedMessage},
    {WM_TIMER, OnTimerMessage},
    {WM_CTLCOLOREDIT, OnCardEditColors},
    {kEveryMessage, Windowless<UiPreHandleMessage>},
    {kEveryMessage, Windowless<LibraryHandleMessage>},
    {kEveryMessage, Windowless<EditPanelHandleMessage>},
    {WM_LIBRARY_THUMB_READY, OnLibraryThumbNotTaken},
};

}  // namespace

bool OnAnimationTimer() {
    // All steps below use the dt this viewer step computes.
    AnimationStepResult step = StepViewerAnimations(NowMs());
    // Every one of these runs on every step, whatever the others answer.
    bool others = false;
    others |= AdvanceCaptionFade(step.dt);
    others |= LibraryAnimTick(step.dt);
    others |= EditPanelAnimTick(step.dt);
    others |= IsUiAnimating();
    others |= IsUpdatedToastAnimating();
    // The animation timer keeps running while any part reports work.
    return step.busy || others;
}

double LastSignificantMoveMs() { return lastSignificantMoveMs; }
bool IsDirect2DOn() { return direct2DOn; }

LRESULT CALLBACK MainWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // One result travels the chain: a link may write it and still pass the message on.
    LRESULT result = 0;
    for (const MessageRoute& route : kMessageChain) {
        // A link is offered the message when its number matches or when it takes every message.
        if (route.msg != kEveryMessage && route.msg != msg) continue;
        if (route.handle(window, msg, wParam, lParam, result)) return result;
    }
    // OwnSwitch returns its own value; whatever the chain links wrote into result is dropped here.
    return OwnSwitch(window, msg, wParam, lParam);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
    // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    // Icon resource 1 is loaded both at the default size and at the small-icon size of the system
    // metrics.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewerWindowClass;
    return RegisterClassExW(&wc) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
    // Without WS_VISIBLE the window starts hidden; WS_CLIPCHILDREN keeps painting of the frame out
    // of child windows.
    return CreateWindowExW(0, kViewerWindowClass, L"Quillmere", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                           CW_USEDEFAULT, 1280, 800, nullptr, nullptr, instance, nullptr);
}
