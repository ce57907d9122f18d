/*
 * Paints one frame of the main window. PaintFrame either hands the device context to the GDI path
 * or opens a Direct2D draw and picks one screen: the slideshow, the library or edit panel, or the
 * viewer. The GDI path fills the window grey and stretches the current photo's decoded preview,
 * posting WM_START_GPU when Direct2D is needed. The viewer stacks the outgoing crossfade photo,
 * the current photo or a message, then diagnostics, compare, overlays and caption buttons. Every
 * Direct2D screen ends in FinishDraw, and only the viewer then logs start-up and navigation
 * timings, through LogShownFrame reading what PaintPhotoLayers recorded.
 */
#include "app/frame_paint.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "app/hud.h"
#include "base/easing.h"
#include "base/env_switch.h"
#include "viewer/hud_services.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "base/messages.h"
#include "base/scoped_win.h"
#include "ui/ui_overlay.h"
#include "app/window_chrome.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/edited_photo.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe.h"
#include "edit/panel/edit_panel.h"
#include "library/window/library_window.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/diagnostics_text.h"
#include "viewer/navigation.h"
#include "viewer/slideshow.h"
#include "viewer/timing_log.h"
#include "viewer/view_transform.h"

namespace {

// The GDI fill colour; kFrameLevel is the same grey as a 0..1 channel value for the Direct2D
// clear, so the GDI first frame and later Direct2D frames share one background.
constexpr COLORREF kFrameColor = RGB(17, 17, 17);
constexpr float kFrameLevel = 17.0f / 255.0f;

// Created on the first GDI frame and reused by every FillRect after it.
HBRUSH FrameBrush() {
    static HBRUSH brush = CreateSolidBrush(kFrameColor);  // kept for the life of the process
    return brush;
}

// The environment is read once on the first call and the answer cached, so the per-frame check
// costs nothing after that.
bool LogFrameTimes() {
    static const bool on = EnvironmentSwitch(L"QE_LOG_FRAME");
    return on;
}

// Frames drawn since start, Direct2D and GDI alike; the timing log reports the
// count so a benchmark can tell frames drawn for nothing.
uint64_t framesDrawn = 0;

// EndDraw and its device-loss handling, shared by every screen.
bool FinishDraw() {
    // Returns false only when Direct2D asks for the target to be recreated: device resources are
    // dropped and the window invalidated so the next paint rebuilds them. Any other failure is
    // only logged and reported as drawn. The frame is counted before EndDraw, so failed frames
    // count too.
    AppState& app = App();
    double t = NowMs();
    ++framesDrawn;
    HRESULT hr = app.renderTarget->EndDraw();
    if (LogFrameTimes()) LogEvent("frame_enddraw_ms", NowMs() - t, false);
    // The HRESULT is logged as its unsigned 32-bit value, so failure codes, negative when signed,
    // appear as positive numbers.
    if (FAILED(hr)) LogEvent("enddraw_fail", static_cast<double>(static_cast<uint32_t>(hr)), false);
    if (hr == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        DiscardDeviceResources();
        InvalidateMain();
        return false;
    }
    return true;
}

// The start-up timing, and what waited for the first photo may start now.
void MarkFirstPhotoShown() {
    AppState& app = App();
    app.firstPhotoShown = true;
    // Start-up time runs from app.startMs to this moment, whichever path (GDI or Direct2D) showed
    // the photo first.
    app.startupMs = NowMs() - app.startMs;
    // Clearing the navigation start keeps LogShownFrame from also logging this first showing as a
    // navigation.
    app.navStartMs = -1;
    LogEvent("startup", app.startupMs, false);
    LogEvent("frames", static_cast<double>(framesDrawn), false);
    ReleaseStartupWork();
    // The diagnostics display the start-up time, so they need one more frame to show the new
    // value.
    if (app.diagnostics) InvalidateMain();
}

// After a frame that showed the current photo: the start-up and navigation timings.
void LogShownFrame() {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    // A frame counts only if the photo layer drew a bitmap in it, that bitmap belongs to the
    // current list entry and it is not a placeholder; otherwise the timings wait for a later
    // frame.
    if (!viewer.photoDrawnLastFrame || app.list.current != app.shown.shownIndex || viewer.placeholderShown) return;
    if (!app.firstPhotoShown) {
        MarkFirstPhotoShown();
    } else if (app.navStartMs >= 0) {
        app.lastNavMs = NowMs() - app.navStartMs;
        app.lastNavHit = app.navPreviewReady;
        LogEvent("nav", app.lastNavMs, app.lastNavHit);
        LogEvent("frames", static_cast<double>(framesDrawn), false);
        app.navStartMs = -1;
        // Only the diagnostics show the time: without them nothing visible changed.
        if (app.diagnostics) InvalidateMain();
    }
}

bool LogAnimScale() {
    static const bool on = EnvironmentSwitch(L"QE_LOG_ANIM");
    return on;
}

// Draws a bitmap through the device context (which knows every interpolation
// mode), or through the plain render target when the context is missing.
void DrawPhotoBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F& rect, float opacity, D2D1_INTERPOLATION_MODE mode) {
    AppState& app = App();
    // The device context takes the mode as given; the plain render target knows only two, so
    // nearest neighbour stays and every other mode, cubic included, becomes linear.
    if (app.deviceContext) {
        app.deviceContext->DrawBitmap(bitmap, &rect, opacity, mode, nullptr, nullptr);
        return;
    }
    app.renderTarget->DrawBitmap(bitmap, rect, opacity,
                                 mode == D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR
                                     ? D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR
                                     : D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
}

// Compare mode shows the photo in the right pane only.
class RightPaneClip {
public:
    // Whether compare is active is read once here and kept in on_, so the destructor pops exactly
    // the clip the constructor pushed even if compare changes within the scope. Both uses in
    // PaintPhotoLayers end before EndDraw, which needs the clip stack empty.
    RightPaneClip(float width, float height) : on_(IsCompareActive()) {
        if (on_) {
            App().renderTarget->PushAxisAlignedClip(
                D2D1::RectF(static_cast<float>(RightPaneLeft()), 0, width, height), D2D1_ANTIALIAS_MODE_ALIASED);
        }
    }
    ~RightPaneClip() {
        if (on_) App().renderTarget->PopAxisAlignedClip();
    }
    // Copying is refused so one pushed clip can never be popped twice.
    RightPaneClip(const RightPaneClip&) = delete;
    RightPaneClip& operator=(const RightPaneClip&) = delete;

private:
    bool on_;
};

// The photo drawn in the last frame and its edits: when it fades out, it fades
// out as it was on screen, through a cache of its own.
struct DrawnPhoto {
    // Holding the ComPtr keeps the last drawn bitmap alive for the next crossfade even after the
    // viewer moves on.
    ComPtr<ID2D1Bitmap> bitmap;
    uint32_t width = 0, height = 0;
    bool edited = false;
    // Copied only when the photo was drawn with edits; otherwise it is left stale and edited being
    // false keeps it from being read.
    Recipe recipe;
};
DrawnPhoto& LastDrawnPhoto() {
    static DrawnPhoto drawn;
    return drawn;
}
EffectCache& OutgoingEffectCache() {
    // Used only for the outgoing photo during a crossfade, passed to DrawEditedPhotoWith.
    static EffectCache* cache = new EffectCache;  // kept to the end, as the viewer's own
    return *cache;
}

void PaintPhotoLayers(float width, float height) {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    // One progress value drives both layers: the outgoing photo's opacity through
    // CrossfadeOutOpacity and the incoming photo's opacity directly.
    const double progress = CrossfadeProgress();
    if (viewer.crossfadeBitmap) {
        RightPaneClip clip(width, height);
        const float out = static_cast<float>(CrossfadeOutOpacity(progress));
        const DrawnPhoto& last = LastDrawnPhoto();
        // The recipe is applied only when the remembered bitmap is the very object being faded
        // out, so edits never land on another image; if that check or DrawEditedPhotoWith fails,
        // the plain bitmap is drawn instead.
        const bool edited = last.edited && last.bitmap.Get() == viewer.crossfadeBitmap.Get() &&
                            DrawEditedPhotoWith(OutgoingEffectCache(), app.deviceContext.Get(), last.bitmap.Get(),
                                                last.width, last.height, &last.recipe, viewer.deviceGeneration,
                                                viewer.crossfadeRect, out, D2D1_INTERPOLATION_MODE_LINEAR);
        if (!edited) {
            DrawPhotoBitmap(viewer.crossfadeBitmap.Get(), viewer.crossfadeRect, out, D2D1_INTERPOLATION_MODE_LINEAR);
        }
    }
    // Cleared before the current photo is tried, so every path that draws no photo leaves it false
    // for LogShownFrame.
    viewer.photoDrawnLastFrame = false;

    double iw = 0, ih = 0;
    if (DisplayedImageSize(iw, ih) && app.shown.bitmap) {
        const ViewTransform view = AnimatedViewTransform();
        if (LogAnimScale() && app.view.animT < 1) LogEvent("anim_scale", view.zoom * 1000, false);
        const ViewSize viewport = ViewportSize();
        const D2D1_RECT_F rect = PhotoDestination(viewport.width, viewport.height, RightPaneLeft(), view.zoom,
                                                  view.centerX, view.centerY, iw, ih);
        RightPaneClip clip(width, height);
        // Drawn width over bitmap width: zoom 0.5, iw 4000 and a 1000-pixel bitmap give 0.5 × 4000
        // / 1000 = 2, linear. A zero bitmap width falls back to 1.0 instead of dividing by zero.
        const double ratio = app.shown.bitmapWidth ? view.zoom * iw / app.shown.bitmapWidth : 1.0;
        const D2D1_INTERPOLATION_MODE mode = PhotoInterpolation(ratio, viewer.reducedMotion);
        const float opacity = viewer.crossfadeBitmap ? static_cast<float>(progress) : 1.0f;
        const Recipe* recipe = CurrentPhotoRecipe(app.list.photos, app.shown.shownIndex, true);
        const bool edited = DrawEditedPhoto(app.deviceContext.Get(), app.shown.bitmap.Get(), app.shown.bitmapWidth,
                                            app.shown.bitmapHeight, recipe, viewer.deviceGeneration, rect, opacity,
                                            mode);
        if (!edited) DrawPhotoBitmap(app.shown.bitmap.Get(), rect, opacity, mode);
        // Recorded after drawing so the next crossfade can fade out exactly this bitmap and
        // recipe.
        DrawnPhoto& drawn = LastDrawnPhoto();
        drawn.bitmap = app.shown.bitmap;
        drawn.width = app.shown.bitmapWidth;
        drawn.height = app.shown.bitmapHeight;
        drawn.edited = edited;
        if (edited) drawn.recipe = *recipe;
        viewer.lastPhotoRect = rect;
        viewer.photoDrawnLastFrame = true;
        viewer.lastPhotoIndex = app.shown.shownIndex;
        return;
    }

    const D2D1_RECT_F whole = D2D1::RectF(0, 0, width, height);
    // A failed decode is reported before an empty folder; with neither, nothing is drawn.
    if (app.shown.image && !app.shown.image->ok) {
        DrawCenteredMessage(whole, std::wstring(Tr(L"这张图打不开")) + L"\n" + app.shown.image->error, 1.0f);
    } else if (app.list.photos.empty()) {
        DrawCenteredMessage(whole, Tr(L"这个文件夹里没有能打开的图片\n把图片拖进窗口试试"), 1.0f);
    }
    // Otherwise a decode is still running: nothing to draw yet.
}

void PaintDiagnostics(float width, float height) {
    AppState& app = App();
    if (!app.diagnostics || !app.dwriteFactory || !app.uiBrush) return;
    const std::wstring text = BuildDiagnosticsText();
    IDWriteTextFormat* format = GetTextFormat(12);
    if (text.empty() || !format) return;
    ComPtr<IDWriteTextLayout> layout;
    // The wrap width leaves 64 DIP of margin, but never drops below 1 so a very narrow window
    // still gets a valid layout.
    const float maxWidth = std::max(width - Dp(64), 1.0f);
    if (FAILED(app.dwriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, maxWidth,
                                                   height, &layout))) {
        return;
    }
    DWRITE_TEXT_METRICS metrics{};
    layout->GetMetrics(&metrics);
    const float pad = Dp(16);
    // With pad 16, text 300 × 100: panel (16, 16)–(348, 148), text drawn from (32, 32), leaving 16
    // DIP between text and panel on every side.
    DrawPanel(D2D1::RectF(pad, pad, metrics.widthIncludingTrailingWhitespace + pad + 2 * pad,
                          metrics.height + pad + 2 * pad),
              Dp(10), 1.0f);
    app.uiBrush->SetColor(White(0.9f));
    app.renderTarget->DrawTextLayout(D2D1::Point2F(2 * pad, 2 * pad), layout.Get(), app.uiBrush.Get());
}

}  // namespace

GdiPlacement PlaceGdiFirstFrame(int clientWidth, int clientHeight, double fullWidth, int previewWidth,
                                int previewHeight) {
    GdiPlacement place;
    // A zero or negative client size is treated as 1 pixel so the scale stays positive.
    double cw = std::max(clientWidth, 1);
    double ch = std::max(clientHeight, 1);
    // Without usable sizes the placement stays all zeros.
    if (fullWidth <= 0 || previewWidth <= 0 || previewHeight <= 0) return place;
    // The preview's aspect ratio stretched to the full width: preview 1000 × 750, fullWidth 4000
    // gives 750 × 4000 / 1000 = 3000.
    double displayHeight = previewHeight * fullWidth / previewWidth;
    // Client 1000 × 800 with that photo: min(0.25, 0.267, 1) = 0.25, so 1000 × 750 placed at (0,
    // 25); the scale never exceeds 1, so small photos stay at full size.
    double scale = std::min({cw / fullWidth, ch / displayHeight, 1.0});
    place.width = static_cast<int>(std::lround(fullWidth * scale));
    place.height = static_cast<int>(std::lround(displayHeight * scale));
    place.x = static_cast<int>((cw - place.width) / 2);
    place.y = static_cast<int>((ch - place.height) / 2);
    // That example draws the preview at its own size, so no halftone; a difference over 2 pixels
    // on either axis turns it on.
    place.halftone = std::abs(place.width - previewWidth) > 2 || std::abs(place.height - previewHeight) > 2;
    return place;
}

D2D1_INTERPOLATION_MODE PhotoInterpolation(double ratio, bool reducedMotion) {
    // Ratio 0.5 gives high-quality cubic, or linear when reduced motion is on; 2 gives linear; 5
    // gives nearest neighbour, so pixels stay sharp when zoomed far in.
    if (ratio < 0.8 && !reducedMotion) return D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC;
    if (ratio <= 4) return D2D1_INTERPOLATION_MODE_LINEAR;
    return D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR;
}

D2D1_RECT_F PhotoDestination(double vw, double vh, double paneLeft, double s, double cx, double cy, double iw,
                             double ih) {
    // The image point (cx, cy) lands at the viewport centre: vw 1000, vh 800, paneLeft 0, s 0.5,
    // cx 2000, cy 1500 give left 500 − 1000 = −500, top 400 − 750 = −350, and with iw 4000, ih
    // 3000 the rectangle ends at (1500, 1150).
    const double left = vw * 0.5 + paneLeft - s * cx;
    const double top = vh * 0.5 - s * cy;
    return D2D1::RectF(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + s * iw),
                       static_cast<float>(top + s * ih));
}

// p = 0.5 passes 0 to Smoothstep and p = 1 passes 1; the argument is negative before the midpoint.
double CrossfadeOutOpacity(double p) { return 1 - Smoothstep((p - 0.5) * 2); }

void PaintFrameGdiFallback(HDC dc) {
    AppState& app = App();
    RECT client{};
    GetClientRect(app.hwnd, &client);
    // The background is filled first, so even a frame that stops early shows the window grey.
    FillRect(dc, &client, FrameBrush());
    ++framesDrawn;
    if (IsLibraryShown()) {
        PostMessageW(app.hwnd, WM_START_GPU, 0, 0);  // the library has nothing to show with GDI
        return;
    }
    // No current photo leaves only the grey fill.
    if (app.list.current < 0) return;
    if (PhotoHasEdits(app.list.photos, app.list.current)) {
        // GDI cannot draw the edits, and the photo is never shown without them.
        PrepareEditedPhotoDrawing();
        PostMessageW(app.hwnd, WM_START_GPU, 0, 0);
        return;
    }
    // The decode pool's preview for the current photo; a missing, failed or empty preview leaves
    // only the grey.
    ImagePtr preview = app.decodePool.GetPreview(app.list.current);
    if (!preview || !preview->ok || preview->width == 0 || preview->height == 0) return;
    GdiPlacement place = PlaceGdiFirstFrame(client.right, client.bottom, preview->fullWidth,
                                            static_cast<int>(preview->width), static_cast<int>(preview->height));
    SetStretchBltMode(dc, place.halftone ? HALFTONE : COLORONCOLOR);
    // The brush origin is reset after choosing the stretch mode, as HALFTONE stretching requires.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(preview->width);
    // A negative height makes the DIB top-down, so the first row of pixels is the top of the
    // photo.
    info.bmiHeader.biHeight = -static_cast<LONG>(preview->height);
    info.bmiHeader.biPlanes = 1;
    // Pixels are read as 32 bits each, uncompressed, from preview->pixels, one row of
    // preview->width after another.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, static_cast<int>(preview->width),
                  static_cast<int>(preview->height), preview->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // Only the first GDI photo becomes the shown image, completes the start-up timing and asks for
    // Direct2D; later GDI frames only repaint.
    if (!app.firstPhotoShown) {
        app.shown.image = app.shown.screenImage = preview;
        MarkFirstPhotoShown();
        PostMessageW(app.hwnd, WM_START_GPU, 0, 0);
    }
}

void PaintFrame(HDC dc) {
    if (!IsDirect2DOn()) {
        PaintFrameGdiFallback(dc);
        return;
    }
    // If the render target cannot be created, the frame is skipped with nothing drawn.
    if (FAILED(CreateRenderTarget())) return;
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    if (viewer.deviceLost) {
        viewer.deviceLost = false;
        // After a device loss, ShowReadyImage runs once before the first frame on the new device.
        ShowReadyImage();
    }
    SIZE client = ClientSize();
    float width = static_cast<float>(client.cx);
    float height = static_cast<float>(client.cy);
    app.renderTarget->BeginDraw();
    // Resets any transform left on the target, such as the overlay translations.
    app.renderTarget->SetTransform(D2D1::Matrix3x2F::Identity());
    // The library covers the window itself; a clear is a pass over every pixel
    // for a software rasterizer, and the library's own would paint it over.
    if (!IsLibraryShown() || IsSlideshowRunning())
        app.renderTarget->Clear(D2D1::ColorF(kFrameLevel, kFrameLevel, kFrameLevel, 1.0f));

    // The slideshow is checked before the library, matching the clear above, which still runs when
    // a slideshow covers the library.
    if (IsSlideshowRunning()) {
        PaintSlideshow(width, height);
        FinishDraw();
        return;
    }
    // The library wins over the edit panel when both report shown; both screens then share the
    // toast, overlays and caption buttons.
    if (IsLibraryShown() || IsEditing()) {
        if (IsLibraryShown()) {
            const double t = NowMs();
            PaintLibrary(width, height);
            if (LogFrameTimes()) LogEvent("library_paint_ms", NowMs() - t, false);
        }
        else DrawEditPanel(width, height);
        PaintToast(width, height);
        PaintUiOverlays(width, height);
        PaintCaptionButtons(width);
        FinishDraw();
        return;
    }

    // The viewer: the outgoing photo, the current one, a message in place of a
    // photo, the diagnostics, then everything above the photo.
    PaintPhotoLayers(width, height);
    PaintDiagnostics(width, height);
    PaintCompare(width, height, FilmstripHeight());
    PaintOverlays(width, height);
    PaintUiOverlays(width, height);
    PaintCaptionButtons(width);
    // The timings are logged only for a frame that reached the screen; a frame lost with its
    // device is not counted as showing the photo.
    if (!FinishDraw()) return;
    LogShownFrame();
}
