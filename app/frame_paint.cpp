#include "app/frame_paint.h"

#include <algorithm>
#include <cmath>

#include "app/clock.h"
#include "app/hud.h"
#include "app/hud_services.h"
#include "app/main_window.h"
#include "app/messages.h"
#include "app/ui/ui_overlay.h"
#include "app/window_chrome.h"
#include "edit/engine/edited_photo.h"
#include "edit/panel/edit_panel.h"
#include "library/window/library_window.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/navigation.h"
#include "viewer/slideshow.h"
#include "viewer/timing_log.h"
#include "viewer/view_transform.h"

namespace {

constexpr COLORREF kFrameColor = RGB(17, 17, 17);
constexpr float kFrameLevel = 17.0f / 255.0f;

HBRUSH FrameBrush() {
    static HBRUSH brush = CreateSolidBrush(kFrameColor);  // kept for the life of the process
    return brush;
}

bool EnvSwitch(const wchar_t* name) {
    return GetEnvironmentVariableW(name, nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

bool LogFrameTimes() {
    static const bool on = EnvSwitch(L"QE_LOG_FRAME");
    return on;
}

// EndDraw and its device-loss handling, shared by every screen.
bool FinishDraw() {
    AppState& app = App();
    double t = NowMs();
    HRESULT hr = app.renderTarget->EndDraw();
    if (LogFrameTimes()) LogEvent("frame_enddraw_ms", NowMs() - t, false);
    if (FAILED(hr)) LogEvent("enddraw_fail", static_cast<double>(static_cast<uint32_t>(hr)), false);
    if (hr == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        DiscardDeviceResources();
        InvalidateMain();
        return false;
    }
    return true;
}

// After a frame that showed the current photo: the start-up and navigation timings.
void LogShownFrame() {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    if (!viewer.photoDrawnLastFrame || app.current != app.shownIndex || viewer.placeholderShown) return;
    if (!app.firstPhotoShown) {
        app.firstPhotoShown = true;
        app.startupMs = NowMs() - app.startMs;
        LogEvent("startup", app.startupMs, false);
        app.navStartMs = -1;
        InvalidateMain();
    } else if (app.navStartMs >= 0) {
        app.lastNavMs = NowMs() - app.navStartMs;
        app.lastNavHit = app.navPreviewReady;
        LogEvent("nav", app.lastNavMs, app.lastNavHit);
        app.navStartMs = -1;
        InvalidateMain();
    }
}

}  // namespace

GdiPlacement PlaceGdiFirstFrame(int clientWidth, int clientHeight, double fullWidth, int previewWidth,
                                int previewHeight) {
    GdiPlacement place;
    double cw = std::max(clientWidth, 1);
    double ch = std::max(clientHeight, 1);
    if (fullWidth <= 0 || previewWidth <= 0 || previewHeight <= 0) return place;
    double displayHeight = previewHeight * fullWidth / previewWidth;
    double scale = std::min({cw / fullWidth, ch / displayHeight, 1.0});
    place.width = static_cast<int>(std::lround(fullWidth * scale));
    place.height = static_cast<int>(std::lround(displayHeight * scale));
    place.x = static_cast<int>((cw - place.width) / 2);
    place.y = static_cast<int>((ch - place.height) / 2);
    place.halftone = std::abs(place.width - previewWidth) > 2 || std::abs(place.height - previewHeight) > 2;
    return place;
}

D2D1_INTERPOLATION_MODE PhotoInterpolation(double ratio, bool reducedMotion) {
    if (ratio < 0.8 && !reducedMotion) return D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC;
    if (ratio <= 4) return D2D1_INTERPOLATION_MODE_LINEAR;
    return D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR;
}

double CrossfadeOutOpacity(double p) {
    double f = std::clamp((p - 0.5) * 2, 0.0, 1.0);
    return 1 - (3 - 2 * f) * f * f;
}

void PaintFrameGdiFallback(HDC dc) {
    AppState& app = App();
    RECT client{};
    GetClientRect(app.hwnd, &client);
    FillRect(dc, &client, FrameBrush());
    if (IsLibraryShown()) {
        PostMessageW(app.hwnd, WM_START_GPU, 0, 0);  // the library has nothing to show with GDI
        return;
    }
    if (app.current < 0) return;
    ImagePtr preview = app.decodePool.GetPreview(app.current);
    if (!preview || !preview->ok || preview->width == 0 || preview->height == 0) return;
    GdiPlacement place = PlaceGdiFirstFrame(client.right, client.bottom, preview->fullWidth,
                                            static_cast<int>(preview->width), static_cast<int>(preview->height));
    SetStretchBltMode(dc, place.halftone ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(preview->width);
    info.bmiHeader.biHeight = -static_cast<LONG>(preview->height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, static_cast<int>(preview->width),
                  static_cast<int>(preview->height), preview->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    if (!app.firstPhotoShown) {
        app.firstPhotoShown = true;
        app.startupMs = NowMs() - app.startMs;
        app.navStartMs = -1;
        app.image = app.screenImage = preview;
        LogEvent("startup", app.startupMs, false);
        PostMessageW(app.hwnd, WM_START_GPU, 0, 0);
    }
}

void PaintFrame(HDC dc) {
    if (!IsDirect2DOn()) {
        PaintFrameGdiFallback(dc);
        return;
    }
    if (FAILED(CreateRenderTarget())) return;
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    if (viewer.deviceLost) {
        viewer.deviceLost = false;
        ShowReadyImage();
    }
    SIZE client = ClientSize();
    float width = static_cast<float>(client.cx);
    float height = static_cast<float>(client.cy);
    app.renderTarget->BeginDraw();
    app.renderTarget->SetTransform(D2D1::Matrix3x2F::Identity());
    app.renderTarget->Clear(D2D1::ColorF(kFrameLevel, kFrameLevel, kFrameLevel, 1.0f));

    if (IsSlideshowRunning()) {
        PaintSlideshow(width, height);
        FinishDraw();
        return;
    }
    if (IsLibraryShown() || IsEditing()) {
        if (IsLibraryShown()) PaintLibrary(width, height);
        else DrawEditPanel(width, height);
        PaintToast(width, height);
        PaintUiOverlays(width, height);
        PaintCaptionButtons(width);
        FinishDraw();
        return;
    }

    // The viewer. Photo layers (crossfade, zoomed photo, messages, diagnostics)
    // are drawn here once the photo pipeline provides images.
    viewer.photoDrawnLastFrame = false;
    PaintCompare(width, height);
    PaintOverlays(width, height);
    PaintUiOverlays(width, height);
    PaintCaptionButtons(width);
    if (!FinishDraw()) return;
    LogShownFrame();
}

// The open dialog is not built yet: nothing is ever chosen.
std::wstring ShowOpenPhotoDialog() { return {}; }
