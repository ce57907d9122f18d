/*
 * Holds the viewer's process-wide singletons and the Direct2D resources tied to the window's
 * device. CreateRenderTarget builds the window target, its device context and two solid brushes,
 * and decides whether rendering is software; DiscardDeviceResources drops everything made from
 * that device and bumps the device generation so holders of the old generation can tell their
 * resources are stale. PhotoList operations keep the decode pool's path list and current index in
 * step with the viewer's list.
 */
#include "viewer/app_state.h"

#include "base/scoped_win.h"
#include <utility>
#include "photo/color_management.h"
#include "photo/photo_list.h"
#include "viewer/compare.h"
#include "viewer/slideshow.h"
#include "viewer/view_transform.h"
#include "viewer/timing_log.h"
#include "viewer/viewer_hooks.h"

AppState& App() {
    static AppState state;
    return state;
}

void PhotoList::Open(std::vector<PhotoEntry> list, int index, DecodePool& pool) {
    photos = std::move(list);
    current = index;
    pool.SetList(PhotoListPaths(photos), current);
}

void PhotoList::Replace(std::vector<PhotoEntry> list, int index, DecodePool& pool,
                        const std::set<std::wstring>& changedPaths) {
    photos = std::move(list);
    current = index;
    pool.UpdateList(PhotoListPaths(photos), current, changedPaths);
}

void PhotoList::Redecode(const std::set<std::wstring>& changedPaths, DecodePool& pool) {
    pool.UpdateList(PhotoListPaths(photos), current, changedPaths);
}

void PhotoList::MoveTo(int index, DecodePool& pool) {
    current = index;
    pool.SetCurrent(index);
}

ViewerExtras& Viewer() {
    static ViewerExtras extras;
    return extras;
}

ViewerHooks& TheViewerHooks() {
    static ViewerHooks hooks;
    return hooks;
}

bool IsSoftwareRenderer(bool hardwareSupported, bool defaultSupported) {
    if (!defaultSupported) return false;  // unknown: keep the full-quality path
    // For example, hardware unsupported with the default type supported counts as software; both
    // unsupported counts as not software.
    return !hardwareSupported;
}

HRESULT CreateRenderTarget() {
    AppState& app = App();
    // An existing target is kept, so this is cheap to call on every paint; after
    // DiscardDeviceResources it is null and a new one is made.
    if (app.renderTarget) return S_OK;
    if (!app.d2dFactory || !app.hwnd) return E_FAIL;
    RECT rc{};
    GetClientRect(app.hwnd, &rc);
    D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
    D2D1_HWND_RENDER_TARGET_PROPERTIES hwndProps = D2D1::HwndRenderTargetProperties(
        app.hwnd, D2D1::SizeU(static_cast<UINT32>(rc.right), static_cast<UINT32>(rc.bottom)));
    ComPtr<ID2D1HwndRenderTarget> target;
    HRESULT hr = app.d2dFactory->CreateHwndRenderTarget(props, hwndProps, &target);
    if (FAILED(hr)) return hr;
    app.renderTarget = target;
    // The result of As is not checked, so deviceContext can be null while renderTarget is set.
    app.renderTarget.As(&app.deviceContext);
    app.maxBitmapSize = app.renderTarget->GetMaximumBitmapSize();

    D2D1_RENDER_TARGET_PROPERTIES hardware = D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_HARDWARE);
    D2D1_RENDER_TARGET_PROPERTIES any = D2D1::RenderTargetProperties();
    app.softwareRender = IsSoftwareRenderer(app.renderTarget->IsSupported(hardware) != FALSE,
                                            app.renderTarget->IsSupported(any) != FALSE);
    // Reduced motion is switched on for software rendering or a remote desktop session and
    // recomputed with each new target.
    Viewer().reducedMotion = app.softwareRender || GetSystemMetrics(SM_REMOTESESSION) != 0;
    LogEvent("software_render", app.softwareRender ? 1.0 : 0.0, false);

    // The old brushes belong to the previous target and cannot be used on the new one.
    app.whiteBrush.Reset();
    app.uiBrush.Reset();
    app.renderTarget->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &app.whiteBrush);
    app.renderTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &app.uiBrush);
    return S_OK;
}

void DiscardDeviceResources() {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    ResetSlideFrames();
    TheViewerHooks().dropTileBitmaps();
    ReleaseCompareLeftBitmap();
    viewer.deviceLost = true;
    ++viewer.deviceGeneration;
    app.stripBitmaps.clear();
    viewer.crossfadeBitmap.Reset();
    app.whiteBrush.Reset();
    app.uiBrush.Reset();
    app.shown.bitmap.Reset();
    app.deviceContext.Reset();
    app.renderTarget.Reset();
}

bool RefreshDisplayProfile() {
    AppState& app = App();
    std::wstring path;
    // A failed GetDC or GetICMProfileW leaves the path empty, and an empty path is compared like
    // any other.
    if (ScopedGetDc dc{app.hwnd}) {
        wchar_t buffer[520] = {};
        DWORD size = 520;
        if (GetICMProfileW(dc.get(), &size, buffer)) path.assign(buffer);
    }
    ViewerExtras& viewer = Viewer();
    // An unchanged path means no reload and a false return, so callers can skip redecoding.
    if (path == viewer.displayProfilePath) return false;
    viewer.displayProfilePath = path;
    LoadDisplayProfile(path);
    return true;
}

void ResetDecodedImages() {
    AppState& app = App();
    app.decodePool.DropDecoded();
    app.stripBitmaps.clear();
    // Clearing the full-resolution flag and the failed index lets a sharp decode be requested
    // again.
    app.shown.shownIsFull = false;
    Viewer().fullFailedIndex = -1;
    RequestSharpIfZoomed();
}

SizeU32 MonitorSize() {
    HMONITOR monitor = MonitorFromWindow(App().hwnd, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{sizeof(MONITORINFO)};
    // Falls back to the primary screen's metrics when the window has no monitor or its info cannot
    // be read.
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        return {static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN))};
    }
    return {static_cast<uint32_t>(info.rcMonitor.right - info.rcMonitor.left),
            static_cast<uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top)};
}
