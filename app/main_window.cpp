#include "app/main_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/clock.h"
#include "app/frame_paint.h"
#include "app/hud.h"
#include "app/hud_services.h"
#include "app/input_rules.h"
#include "base/messages.h"
#include "app/single_instance.h"
#include "app/ui/card_dialog.h"
#include "app/ui/ui_overlay.h"
#include "app/window_chrome.h"
#include "edit/engine/edit_store.h"
#include "edit/panel/edit_panel.h"
#include "library/index/file_tracker.h"
#include "library/index/library_index.h"
#include "library/index/similar_finder.h"
#include "library/window/card_import.h"
#include "library/window/library_window.h"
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

int wheelRemainder = 0;
double lastSignificantMoveMs = 0;
bool stripRepaintPending = false;
bool direct2DOn = false;

uint32_t RoundToPixels(float value) { return static_cast<uint32_t>(std::lround(value)); }

void OnDestroy() {
    TheEditStore().WaitPendingSave();
    StopSlideshow();
    StopImportScan();
    ShutdownEditor();
    SaveLibraryState();
    if (TheLibraryView().initialized) TheLibraryIndex().Stop();
    TheSimilarFinder().Stop();
    SaveViewSettings(SettingsIniPath());
    StopUpdater();
    PostQuitMessage(0);
}

void OnTimer(HWND window, UINT_PTR id) {
    AppState& app = App();
    switch (id) {
    case TIMER_START_GPU:
        KillTimer(window, TIMER_START_GPU);
        PostMessageW(window, WM_START_GPU, 0, 0);
        break;
    case TIMER_ANIMATION:
        if (!OnAnimationTimer()) {
            KillTimer(window, TIMER_ANIMATION);
            app.lastTickMs = 0;
        }
        InvalidateMain();
        break;
    case TIMER_CHROME_IDLE:
        if (NowMs() - app.lastActivityMs > 2000 && !OverlayHotZoneActive() && !app.dragging) {
            KillTimer(window, TIMER_CHROME_IDLE);
            app.chromeTarget = 0;
            StartAnimationTimer();
        }
        break;
    case TIMER_FOLDER_REFRESH:
        KillTimer(window, TIMER_FOLDER_REFRESH);
        OnFolderRefresh();
        break;
    case TIMER_STRIP_REPAINT:
        KillTimer(window, TIMER_STRIP_REPAINT);
        stripRepaintPending = false;
        InvalidateMain();
        break;
    case TIMER_CURSOR_HIDE: {
        KillTimer(window, TIMER_CURSOR_HIDE);
        POINT cursor{};
        if (ChromeAutoHideDue() && GetCursorPos(&cursor) && WindowFromPoint(cursor) == window) {
            SetCursor(nullptr);
        }
        break;
    }
    case TIMER_SLIDESHOW:
        SlideshowTick();
        break;
    default:
        break;  // unknown timers are ignored
    }
}

void OnDecoded(int index, int kind) {
    AppState& app = App();
    CompareOnImageReady(index, kind);
    if (kind == 2 || index != app.current) return;
    if (!app.firstPhotoShown) {
        LogEvent("t_decoded", NowMs() - app.startMs, false);
        if (ImagePtr preview = app.decodePool.GetPreview(index)) LogEvent("decode_ms", preview->decodeMs, false);
    }
    if (kind == 1) {
        ImagePtr full = app.decodePool.GetFull(index);
        if (full && full->ok) {
            SetCurrentImage(full, true);
            app.screenImage = app.decodePool.GetPreview(index);
        }
    } else if (!(app.shownIndex == app.current && app.shownIsFull && app.bitmap)) {
        if (ImagePtr preview = app.decodePool.GetPreview(index)) {
            SetCurrentImage(preview, false);
            app.screenImage = preview;
            KeepZoomAfterFlip();
            if (index >= 0 && index < static_cast<int>(app.photos.size())) {
                PhotoEntry& entry = app.photos[index];
                if (!entry.metadataKnown && preview->ok && (preview->rating != 0 || !preview->label.empty())) {
                    entry.rating = preview->rating;
                    entry.label = preview->label;
                    entry.metadataKnown = true;
                }
            }
            RequestSharpIfZoomed();
        }
    }
    ResumePendingEdit();
    InvalidateMain();
}

void OnStartGpu(HWND window) {
    AppState& app = App();
    if (direct2DOn) return;
    KillTimer(window, TIMER_START_GPU);
    if (FAILED(CreateRenderTarget())) return;
    direct2DOn = true;
    app.decodePool.SetMaxDimension(app.maxBitmapSize);
    LogEvent("t_gpu", NowMs() - app.startMs, false);
    ShowReadyImage();
    InvalidateMain();
}

void OnMouseMove(HWND window, int x, int y) {
    AppState& app = App();
    if (IsSignificantMove(app.mouseX, app.mouseY, x, y) && !app.dragging) {
        SIZE client = ClientSize();
        EdgeBands bands{TopBarHeight(), FilmstripHeight(), Dp(130)};
        if (InEdgeBand(x, y, client.cx, client.cy, bands)) ShowChrome();
        lastSignificantMoveMs = NowMs();
        SetTimer(window, TIMER_CURSOR_HIDE, 2000, nullptr);
    }
    app.mouseX = x;
    app.mouseY = y;
    int zone = HitTestOverlay(x, y);
    if (zone != app.hoverZone) {
        app.hoverZone = zone;
        StartAnimationTimer();
        InvalidateMain();
    }
    if (app.dragging && !app.fit) {
        app.centerX -= (x - app.dragX) / app.zoom;
        app.centerY -= (y - app.dragY) / app.zoom;
        app.dragX = x;
        app.dragY = y;
        ClampPan();
        InvalidateMain();
    }
}

void OnLeftButtonDown(HWND window, int x, int y) {
    AppState& app = App();
    int zone = HitTestOverlay(x, y);
    ShowChrome();
    switch (zone) {
    case 1: app.infoPanel = !app.infoPanel; StartAnimationTimer(); break;
    case 2: { POINT c = ViewCenter(); ToggleZoomAt(c.x, c.y); break; }
    case 3: ToggleFullscreen(!app.fullscreen); break;
    case 4: DestroyWindow(window); break;
    case 5: EnterEditMode(); break;
    case 6: GoTo(app.current - 1); break;
    case 7: GoTo(app.current + 1); break;
    case 8: case 9: case 10: break;
    default:
        if (zone >= 1000) {
            GoTo(zone - 1000);
            break;
        }
        if (IsCompareActive()) SelectSide(x >= ClientSize().cx / 2);
        StopZoomAnimation();
        app.dragging = true;
        app.dragX = x;
        app.dragY = y;
        SetCapture(window);
        break;
    }
}

// The first dropped file only; its length is asked first so a long path is never cut.
void OnDropFiles(HDROP drop) {
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length > 0) {
        std::wstring path(length + 1, L'\0');
        UINT copied = DragQueryFileW(drop, 0, path.data(), length + 1);
        path.resize(copied);
        if (!path.empty()) OpenPath(path);
    }
    DragFinish(drop);
}

LRESULT OwnSwitch(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    AppState& app = App();
    switch (msg) {
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        if (app.renderTarget) app.renderTarget->Resize(D2D1::SizeU(LOWORD(lParam), HIWORD(lParam)));
        LayoutCardEdit();
        if (!app.fit) ClampPan();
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
        return 1;
    case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != window) break;
        if (ChromeAutoHideDue()) {
            SetCursor(nullptr);
        } else if ((app.hoverZone >= 1 && app.hoverZone <= 7) || app.hoverZone >= 1000) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
        } else {
            SetCursor(LoadCursorW(nullptr, app.fit ? IDC_ARROW : IDC_SIZEALL));
        }
        return TRUE;
    case WM_COPYDATA:
        if (std::optional<std::wstring> path = AcceptHandOff(reinterpret_cast<COPYDATASTRUCT*>(lParam))) {
            app.navStartMs = NowMs();
            OpenPath(*path);
            ShowChrome();
            return TRUE;
        }
        break;
    case WM_CONTEXTMENU: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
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
        if (app.decodePoolStarted) {
            SizeU32 size = MonitorSize();
            app.decodePool.SetTargetSize(size.width, size.height);
            if (RefreshDisplayProfile()) ResetDecodedImages();
        }
        return 0;
    case WM_KEYDOWN: {
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        bool repeat = (lParam & (1 << 30)) != 0;
        int cmd = LookupShortcut(wParam, ctrl, shift, repeat);
        int target = CompareTargetIndex();
        if (target >= 0 && target < static_cast<int>(app.photos.size())) {
            cmd = ToggleStarCommand(cmd, app.photos[target].rating);
        }
        RunCmd(cmd);
        return 0;
    }
    case WM_TIMER:
        OnTimer(window, wParam);
        return 0;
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
        int zone = HitTestOverlay(x, y);
        if (zone == 0) ToggleZoomAt(x, y);
        else if (zone == 6) GoTo(app.current - 1);
        else if (zone == 7) GoTo(app.current + 1);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &pt);
        int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
            wheelRemainder = 0;
            ZoomBy(std::pow(1.2, delta / 120.0), pt.x, pt.y);
        } else {
            int steps = TakeWheelSteps(wheelRemainder, delta);
            for (; steps < 0; ++steps) GoTo(app.current - 1);
            for (; steps > 0; --steps) GoTo(app.current + 1);
        }
        return 0;
    }
    case WM_XBUTTONDOWN:
        GoTo(HIWORD(wParam) == XBUTTON1 ? app.current - 1 : app.current + 1);
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DPICHANGED: {
        app.dpiScale = HIWORD(wParam) / 96.0f;
        CreateIconTextFormats();
        app.stripBitmaps.clear();
        if (app.decodePoolStarted) app.decodePool.SetThumbSize(RoundToPixels(FilmstripThumbHeight()));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DECODED:
        OnDecoded(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_START_GPU:
        OnStartGpu(window);
        return 0;
    case WM_THUMB_READY:
        if (app.chromeAlpha > 0 && !stripRepaintPending) {
            stripRepaintPending = true;
            SetTimer(window, TIMER_STRIP_REPAINT, 80, nullptr);
        }
        return 0;
    case WM_FOLDER_CHANGED:
        SetTimer(window, TIMER_FOLDER_REFRESH, 400, nullptr);
        return 0;
    case WM_PROBE:
        UpdateWindow(window);
        PostThreadMessageW(static_cast<DWORD>(wParam), WM_PROBE, 0, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

double LastSignificantMoveMs() { return lastSignificantMoveMs; }
bool IsDirect2DOn() { return direct2DOn; }

LRESULT CALLBACK MainWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (msg == WM_PASTE_DONE) {
        TheEditStore().FinishPendingSave(true);
        return 0;
    }
    if (SlideshowFilterMessage(msg, wParam, lParam, result)) return result;
    if (HandleChromeMessage(window, msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_IMPORT_RESULT:
        OnImportScanDone(wParam, lParam);
        return 0;
    case WM_TOAST: {
        std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
        ShowToast(text ? *text : std::wstring());
        App().toastEndMs = NowMs() + (wParam ? 600000.0 : 4000.0);
        return 0;
    }
    case WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        return TRUE;
    case WM_SIMILAR_PROGRESS:
        OnSimilarProgress();
        return 0;
    case WM_LIBRARY_CHANGED:
        OnLibraryIndexChanged();
        RequestLibraryScan();
        return 0;
    case WM_FILES_MOVED:
        OnTrackerMoves(reinterpret_cast<MovedFiles*>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == TIMER_TILE_FADE) {
            OnTileFadeTimer(TIMER_TILE_FADE);
            return 0;
        }
        break;
    case WM_CTLCOLOREDIT:
        return CardEditColors(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    if (UiPreHandleMessage(msg, wParam, lParam, result)) return result;
    if (LibraryHandleMessage(msg, wParam, lParam, result)) return result;
    if (EditPanelHandleMessage(msg, wParam, lParam, result)) return result;
    if (msg == WM_LIBRARY_THUMB_READY) return 0;
    return OwnSwitch(window, msg, wParam, lParam);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"Velisk";
    return RegisterClassExW(&wc) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
    return CreateWindowExW(0, L"Velisk", L"Quillmere", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                           CW_USEDEFAULT, 1280, 800, nullptr, nullptr, instance, nullptr);
}
