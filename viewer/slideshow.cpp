/*
 * Runs the full-screen slideshow on top of the viewer. StartSlideshow saves the viewer's
 * fullscreen, info panel and chrome state into g_show, hides them and prepares the first slide;
 * from then on SlideshowFilterMessage sees each window message first, turning input into pause,
 * step and stop, and SlideshowTick fades the bar, pause badge and button hovers before advancing
 * the timeline. The timeline acts through g_host, which moves slides between staged, current and
 * previous. PaintSlideshow adds the two slides together and draws the bar and badge over them, and
 * StopSlideshow puts the saved state back.
 */
#include "viewer/slideshow.h"

#include <windowsx.h>

#include <array>
#include <span>

#include "base/clock.h"
#include "base/easing.h"
#include "viewer/hud_services.h"
#include "i18n/translate.h"
#include "base/messages.h"
#include "ui/draw.h"
#include "ui/hud_draw.h"
#include "ui/text_formats.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/media_control.h"
#include "viewer/navigation.h"
#include "viewer/slide_frames.h"
#include "viewer/slide_motion.h"
#include "viewer/slideshow_input.h"
#include "viewer/slideshow_timeline.h"
#include "viewer/view_transform.h"
#include "viewer/viewer_hooks.h"

namespace {

// How long after the last input the bar stays up and the cursor stays shown.
constexpr double kBarIdleMs = 2000.0;

// Everything one run needs; ResetState replaces it whole at start and at stop.
struct SlideshowState {
    SlideFrame currentSlide;
    SlideFrame previousSlide;
    SlideTimeline timeline;
    // Where stopping returns to: the library when set, otherwise the viewer.
    bool fromLibrary = false;
    // Viewer state saved at start and restored at stop.
    bool savedFullscreen = false, savedInfoPanel = false;
    double savedInfoPanelT = 0;
    double savedChromeAlpha = 0, savedChromeTarget = 0;
    double lastInputMs = 0;
    double barAlpha = 0;
    // Fade values 0..1: barAlpha for the bar, pauseBadge for the paused pill, hoverT for each
    // button.
    double pauseBadge = 0;
    std::array<double, 4> hoverT{};
    // barHover and barPressed hold a button 0..3 or -1; a click acts only when press and release
    // hit the same button.
    int barHover = -1;
    int barPressed = -1;
    // Set by a folder change that arrives during the run, and posted again after stopping.
    bool folderChanged = false;
    // Seed generator state, re-seeded from the tick count at each start.
    uint32_t rngState = 1;
    // Display refresh period, 60 Hz until the monitor is read.
    double frameIntervalMs = 1000.0 / 60.0;
};

SlideshowState g_show;
bool g_running = false;

// The timeline's effects on the slides, the decoder and the viewer.
class ViewerSlideHost : public SlideHost {
public:
    int32_t PhotoCount() const override { return static_cast<int32_t>(App().list.photos.size()); }
    int32_t CurrentIndex() const override { return App().list.current; }
    bool HasCurrentSlide() const override { return g_show.currentSlide.HasBitmap(); }
    bool PrepareCurrentSlide() override {
        return PrepareSlide(App().list.current, g_show.currentSlide, g_show.rngState);
    }
    // The next slide is built into staged_ and is not drawn until ShowStagedSlide.
    bool PrepareNextSlide(int32_t index) override { return PrepareSlide(index, staged_, g_show.rngState); }
    // Captures the interrupted crossfade at its present weight into previousSlide, so a new
    // crossfade can start from exactly what is on screen.
    bool FreezeCrossfade() override {
        const SIZE client = ClientSize();
        const SlideTimeline& t = g_show.timeline;
        // A zero-length crossfade counts as finished, which also avoids dividing by zero.
        const double weight = CrossfadeWeight(t.crossfadeMs > 0 ? t.crossfadeElapsed / t.crossfadeMs : 1.0);
        SlideFrame frozen;
        if (!CaptureComposite(g_show.previousSlide, g_show.currentSlide, weight, static_cast<float>(client.cx),
                              static_cast<float>(client.cy), frozen))
            return false;
        g_show.previousSlide = std::move(frozen);
        return true;
    }
    void ShowStagedSlide(bool frozen) override {
        // After a freeze previousSlide already holds the composite, so the current slide is
        // dropped instead of moved there.
        if (!frozen) g_show.previousSlide = std::move(g_show.currentSlide);
        g_show.currentSlide = std::move(staged_);
        // Release resets the moved-from frame to defaults.
        staged_.Release();
    }
    void DropStagedSlide() override { staged_.Release(); }
    void ReleasePreviousSlide() override { g_show.previousSlide.Release(); }
    void SetSlideClocks(double currentMs, double previousMs) override {
        g_show.currentSlide.clockMs = currentMs;
        // A composite has no motion, so its clock is left alone.
        if (!g_show.previousSlide.composite) g_show.previousSlide.clockMs = previousMs;
    }
    // The upcoming photo is decoded ahead through the decoder's compare slot.
    void DecodeAhead(int32_t index) override { App().decodePool.SetCompare(index); }
    void MakeCurrent(int32_t index) override { App().list.MoveTo(index, App().decodePool); }

private:
    SlideFrame staged_;
};

ViewerSlideHost g_host;

// Setting the timer again on the same window and id replaces any pending one.
void ArmSlideshowTimer(UINT ms) {
    if (HWND hwnd = App().hwnd) SetTimer(hwnd, TIMER_SLIDESHOW, ms, nullptr);
}

void NoteSlideshowInput() {
    // Input shows the bar and cursor and arms a timer for the moment they should hide again.
    g_show.lastInputMs = NowMs();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ArmSlideshowTimer(static_cast<UINT>(kBarIdleMs));
    InvalidateMain();
}

void ToggleSlideshowPause() {
    const double now = NowMs();
    TogglePauseTimeline(g_show.timeline, g_host, now);
    // Media playback follows the slideshow's pause state.
    if (g_show.timeline.paused) MediaPauseForSlideshow();
    else MediaResumeForSlideshow();
    g_show.lastInputMs = now;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ArmSlideshowTimer(static_cast<UINT>(kBarIdleMs));
    InvalidateMain();
}

void StepSlideshow(int step, bool manual) { StepTimeline(g_show.timeline, g_host, step, manual); }

// 1 within 2000 ms of the last input, 0 after.
double BarFadeTarget(double now) { return now - g_show.lastInputMs < kBarIdleMs ? 1.0 : 0.0; }

BarRect CurrentBarRect() {
    const SIZE client = ClientSize();
    return SlideshowBarRect(client.cx, client.cy, Dp(1));
}

void ResetState() {
    g_show = SlideshowState{};
    // The staged slide lives in g_host, outside g_show, so it has to be dropped separately.
    g_host.DropStagedSlide();
}

double MonitorFrameInterval(HWND hwnd) {
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return 1000.0 / 60.0;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // A frequency of 0 or 1 means the hardware default, so those fall back to 60 Hz; 144 Hz gives
    // about 6.94 ms.
    if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1)
        return 1000.0 / mode.dmDisplayFrequency;
    return 1000.0 / 60.0;
}

// A sharper preview of the shown photo arrived: the slide is made again from it
// and keeps its seed and clock, so the motion goes on without a jump.
void RefreshCurrentSlide() {
    AppState& app = App();
    ImagePtr image = app.decodePool.GetPreview(app.list.current);
    // Nothing to do while the decoder still holds the same preview the slide was made from.
    if (!image || !image->ok || image == g_show.currentSlide.image) return;
    SlideFrame sharper;
    // A throwaway seed state, so remaking a slide doesn't advance the run's generator.
    uint32_t unusedSeed = 0;
    if (!PrepareSlide(app.list.current, sharper, unusedSeed)) return;
    sharper.seed = g_show.currentSlide.seed;
    sharper.clockMs = g_show.currentSlide.clockMs;
    g_show.currentSlide = std::move(sharper);
}

}  // namespace

bool IsSlideshowRunning() { return g_running; }

bool SlideshowTakesFolderChange() {
    // During a run the folder change is held until stop; otherwise the caller handles it.
    if (!g_running) return false;
    g_show.folderChanged = true;
    return true;
}

bool IsSlideshowAnimating() {
    // False while minimised; otherwise true while any fade differs from its target or the timeline
    // still moves.
    if (!g_running || !App().hwnd || IsIconic(App().hwnd)) return false;
    const double now = NowMs();
    if (g_show.barAlpha != BarFadeTarget(now)) return true;
    if (g_show.pauseBadge != (g_show.timeline.paused ? 1.0 : 0.0)) return true;
    for (int i = 0; i < 4; ++i)
        if (g_show.hoverT[i] != (g_show.barHover == i ? 1.0 : 0.0)) return true;
    return TimelineMoves(g_show.timeline, g_show.currentSlide.HasBitmap());
}

double FrameIntervalMs() { return g_show.frameIntervalMs; }

void SlideshowTick() {
    if (!g_running) return;
    AppState& app = App();
    const double now = NowMs();
    // dt is zero when the clock hasn't passed the last tick, so fades never run backwards.
    const double dt = now > g_show.timeline.lastTickMs ? now - g_show.timeline.lastTickMs : 0.0;

    // While the bar is up the timer is re-armed for 1 ms past the idle limit: with 1500 ms of idle
    // it fires in 501 ms, on the tick that hides bar and cursor.
    if (app.hwnd) KillTimer(app.hwnd, TIMER_SLIDESHOW);
    const double idle = now - g_show.lastInputMs;
    if (idle < kBarIdleMs) ArmSlideshowTimer(static_cast<UINT>(kBarIdleMs - idle) + 1);

    // Bar and badge fade over 250 ms, hovers over 150 ms.
    g_show.barAlpha = FadeToward(g_show.barAlpha, BarFadeTarget(now), dt / 250.0);
    g_show.pauseBadge = FadeToward(g_show.pauseBadge, g_show.timeline.paused ? 1.0 : 0.0, dt / 250.0);
    // The comparison becomes 1 for the hovered button and 0 for the rest.
    for (int i = 0; i < 4; ++i) g_show.hoverT[i] = FadeToward(g_show.hoverT[i], g_show.barHover == i, dt / 150.0);

    AdvanceTimeline(g_show.timeline, g_host, now);

    if (idle >= kBarIdleMs) {
        POINT cursor;
        // The cursor is hidden only while it is over this window.
        if (GetCursorPos(&cursor) && WindowFromPoint(cursor) == app.hwnd) SetCursor(nullptr);
    }
    InvalidateMain();
}

void StartSlideshow(bool fromLibrary) {
    AppState& app = App();
    const PhotoList& list = app.list;
    // No start while already running, without a valid current photo, or while editing.
    if (g_running || list.photos.empty() || list.current < 0 || list.current >= static_cast<int>(list.photos.size()) ||
        TheViewerHooks().isEditing())
        return;
    LeaveCompareIfActive();
    ResetState();
    g_show.fromLibrary = fromLibrary;
    g_show.savedFullscreen = app.fullscreen;
    g_show.savedInfoPanel = app.animation.infoPanel;
    g_show.savedInfoPanelT = app.animation.infoPanelT;
    g_show.savedChromeAlpha = app.animation.chromeAlpha;
    g_show.savedChromeTarget = app.animation.chromeTarget;
    const double now = NowMs();
    // Both clocks start now, so the first tick has dt 0 and the bar shows for 2000 ms.
    g_show.timeline.lastTickMs = g_show.lastInputMs = now;
    // The truncated tick count gives each run a different seed sequence.
    g_show.rngState = static_cast<uint32_t>(GetTickCount64());
    if (app.hwnd) g_show.frameIntervalMs = MonitorFrameInterval(app.hwnd);

    // Set before the calls below so the SlideshowTick at the end doesn't return early.
    g_running = true;
    ViewerExtras& viewer = Viewer();
    viewer.crossfadeBitmap.Reset();
    ClearKeepZoom();
    app.dragging = false;
    if (GetCapture() == app.hwnd) ReleaseCapture();
    StopZoomAnimation();
    app.animation.infoPanel = false;
    app.animation.infoPanelT = 0;
    app.animation.chromeAlpha = app.animation.chromeTarget = 0;
    if (app.hwnd) KillTimer(app.hwnd, TIMER_CHROME_IDLE);
    StopAnimationTimer();
    // Keeps the display on until StopSlideshow clears the flag.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    // If the preview isn't decoded yet, the slide stays empty and HasCurrentSlide reports false to
    // the timeline.
    PrepareSlide(app.list.current, g_show.currentSlide, g_show.rngState);
    if (!app.fullscreen) ToggleFullscreen(true);
    NoteSlideshowInput();
    SlideshowTick();
    MediaCaptureForSlideshow();
}

void StopSlideshow() {
    if (!g_running) return;
    // Cleared first, so messages sent while restoring go to the viewer instead of back through
    // this filter.
    g_running = false;
    AppState& app = App();
    MediaRestoreAfterSlideshow();
    if (app.hwnd) KillTimer(app.hwnd, TIMER_SLIDESHOW);
    // -1 stops decoding ahead.
    app.decodePool.SetCompare(-1);
    SetThreadExecutionState(ES_CONTINUOUS);
    // The viewer takes over the photo the slideshow ended on.
    if (g_show.currentSlide.image) {
        SetCurrentImage(g_show.currentSlide.image, false);
        app.shown.screenImage = g_show.currentSlide.image;
    }
    ViewerExtras& viewer = Viewer();
    viewer.crossfadeBitmap.Reset();
    viewer.photoDrawnLastFrame = false;
    app.view.fit = true;
    app.animation.infoPanel = g_show.savedInfoPanel;
    app.animation.infoPanelT = g_show.savedInfoPanelT;
    app.animation.chromeAlpha = g_show.savedChromeAlpha;
    app.animation.chromeTarget = g_show.savedChromeTarget;

    // Copied out because ResetState wipes g_show.
    const bool fromLibrary = g_show.fromLibrary;
    const bool savedFullscreen = g_show.savedFullscreen;
    const bool folderChanged = g_show.folderChanged;
    ResetState();
    if (app.fullscreen != savedFullscreen) ToggleFullscreen(savedFullscreen);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (fromLibrary) {
        TheViewerHooks().returnToLibrary();
    } else {
        UpdateWindowTitle();
        ShowChrome();
        InvalidateMain();
    }
    // Posted rather than handled here, so the held folder change is processed once the viewer is
    // back.
    if (folderChanged && app.hwnd) PostMessageW(app.hwnd, WM_FOLDER_CHANGED, 0, 0);
}

// Drops the slide bitmaps and ends any crossfade; the current slide keeps its image, seed and
// clock, but HasCurrentSlide turns false.
void ResetSlideFrames() {
    g_show.currentSlide.bitmap.Reset();
    g_show.previousSlide.Release();
    g_show.timeline.crossfading = false;
    g_host.DropStagedSlide();
}

bool SlideshowFilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!g_running) return false;
    // Swallowed messages return 0 unless a case sets another result.
    result = 0;
    AppState& app = App();
    switch (ClassifySlideshowMessage(msg, wParam, lParam)) {
    case SlideshowInput::PassOn: return false;
    case SlideshowInput::StopAndPassOn:
        StopSlideshow();
        return false;
    case SlideshowInput::Swallow: return true;
    case SlideshowInput::OnlyInput: NoteSlideshowInput(); return true;
    case SlideshowInput::SetCursor:
        // Hidden after idle; a hand over a button, an arrow elsewhere.
        if (NowMs() - g_show.lastInputMs >= kBarIdleMs) SetCursor(nullptr);
        else SetCursor(LoadCursorW(nullptr, g_show.barHover >= 0 ? IDC_HAND : IDC_ARROW));
        result = TRUE;
        return true;
    case SlideshowInput::Key: {
        // Ticks before the key so it acts on an up-to-date timeline, and again after to take up
        // its effect.
        SlideshowTick();
        NoteSlideshowInput();
        // Bit 30 is set on auto-repeat, so a held key acts only once.
        if (!(lParam & (1 << 30))) {
            switch (wParam) {
            case VK_ESCAPE: StopSlideshow(); break;
            case VK_SPACE: ToggleSlideshowPause(); break;
            case VK_LEFT: StepSlideshow(-1, true); break;
            case VK_RIGHT: StepSlideshow(+1, true); break;
            default: break;
            }
        }
        SlideshowTick();
        return true;
    }
    case SlideshowInput::FolderChanged: return SlideshowTakesFolderChange();
    case SlideshowInput::MouseMove: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Only a real move counts as input, so a repeated move to the same position doesn't bring
        // the bar back; hover is still updated.
        if (x != app.mouseX || y != app.mouseY) {
            app.mouseX = x;
            app.mouseY = y;
            NoteSlideshowInput();
        }
        g_show.barHover = HitTestSlideshowBar(CurrentBarRect(), g_show.barAlpha, x, y, Dp(1));
        return true;
    }
    case SlideshowInput::LeftDown:
        g_show.barPressed =
            HitTestSlideshowBar(CurrentBarRect(), g_show.barAlpha, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), Dp(1));
        NoteSlideshowInput();
        return true;
    case SlideshowInput::LeftUp: {
        const int button =
            HitTestSlideshowBar(CurrentBarRect(), g_show.barAlpha, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), Dp(1));
        NoteSlideshowInput();
        // A button acts only when released over the one it was pressed on; button 3 stops.
        if (button >= 0 && button == g_show.barPressed) {
            if (button == 0) StepSlideshow(-1, true);
            else if (button == 2) StepSlideshow(+1, true);
            else if (button == 1) ToggleSlideshowPause();
            else StopSlideshow();
        }
        g_show.barPressed = -1;
        SlideshowTick();
        return true;
    }
    case SlideshowInput::Decoded:
        // Only a preview of the shown photo, with a slide already up, remakes it; every decode
        // still ticks.
        if (msg == WM_DECODED && static_cast<int>(wParam) == app.list.current &&
            DecodedKindOf(lParam) == DecodedKind::Preview && g_show.currentSlide.HasBitmap())
            RefreshCurrentSlide();
        SlideshowTick();
        return true;
    }
    return false;
}

void PaintSlideshow(float width, float height) {
    ID2D1DeviceContext* context = App().deviceContext.Get();
    if (!context) return;
    context->Clear(D2D1::ColorF(0, 0, 0, 1));
    const D2D1_PRIMITIVE_BLEND oldBlend = context->GetPrimitiveBlend();
    // Added up, the outgoing and incoming weights make exactly one picture.
    context->SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_ADD);
    const SlideTimeline& t = g_show.timeline;
    // Outside a crossfade s is 1, so the previous slide gets opacity 0 and Draw skips it.
    const double s = t.crossfading ? CrossfadeWeight(t.crossfadeMs > 0 ? t.crossfadeElapsed / t.crossfadeMs : 1.0) : 1.0;
    g_show.previousSlide.Draw(context, width, height, static_cast<float>(1 - s));
    g_show.currentSlide.Draw(context, width, height, static_cast<float>(s));
    // Draw leaves its own transform set; the bar below is drawn in window coordinates.
    context->SetTransform(D2D1::Matrix3x2F::Identity());
    context->SetPrimitiveBlend(oldBlend);

    const BarRect bar = SlideshowBarRect(width, height, Dp(1));
    const D2D1_RECT_F barRect = D2D1::RectF(static_cast<float>(bar.left), static_cast<float>(bar.top),
                                            static_cast<float>(bar.right), static_cast<float>(bar.bottom));
    // Eased alpha; at 0 no part of the bar is drawn.
    const float a = static_cast<float>(EaseInOutCubic(g_show.barAlpha));
    if (a > 0) {
        DrawFrostedBackdrop(barRect, Dp(26), D2D1::ColorF(0.16f, 0.16f, 0.17f, 0.88f), Dp(12), a);
        DrawPanel(barRect, Dp(26), 0.18f * a);
        // Button 1 has no fixed glyph; it is picked from the pause state below.
        static const wchar_t* const kGlyphs[4] = {L"\xE892", nullptr, L"\xE893", L"\xE8BB"};
        for (int i = 0; i < 4; ++i) {
            const BarRect b = SlideshowButtonRect(bar, i, Dp(1));
            const D2D1_RECT_F r = D2D1::RectF(static_cast<float>(b.left), static_cast<float>(b.top),
                                              static_cast<float>(b.right), static_cast<float>(b.bottom));
            const float hover = static_cast<float>(EaseInOutCubic(g_show.hoverT[i]));
            if (hover > 0 && App().uiBrush) {
                App().uiBrush->SetColor(White(hover * 0.12f * a));
                context->FillRoundedRectangle(D2D1::RoundedRect(r, Dp(18), Dp(18)), App().uiBrush.Get());
            }
            // Icons sit at 72 % opacity, rising to 100 % when fully hovered.
            const float opacity = (hover * 0.28f + 0.72f) * a;
            if (App().hasIconFont) {
                const wchar_t* glyph = i == 1 ? (t.paused ? L"\xE768" : L"\xE769") : kGlyphs[i];
                DrawTextLine(glyph, App().iconFormat.Get(), r, opacity, White(1));
                continue;
            }
            // Without the icon font its code points would be empty boxes, as on the top bar.
            const SlideControlShape shape =
                SlideshowControlShape(i, t.paused, (b.left + b.right) / 2, (b.top + b.bottom) / 2, Dp(1));
            for (int k = 0; k < shape.count; ++k) {
                const SlidePolygon& polygon = shape.polygons[static_cast<size_t>(k)];
                std::array<D2D1_POINT_2F, 12> points{};
                for (int j = 0; j < polygon.count; ++j) {
                    const SlidePoint& p = polygon.points[static_cast<size_t>(j)];
                    points[static_cast<size_t>(j)] = D2D1::Point2F(static_cast<float>(p.x), static_cast<float>(p.y));
                }
                FillPolygon(std::span<const D2D1_POINT_2F>(points.data(), static_cast<size_t>(polygon.count)),
                            White(opacity));
            }
        }
    }
    if (g_show.pauseBadge > 0) {
        const float b = static_cast<float>(EaseInOutCubic(g_show.pauseBadge));
        const std::wstring text = Tr(L"已暂停");
        // The measured text plus 16 DIP of padding on each side.
        const float w = MeasureSlotTextWidth(text, 6) + Dp(32);
        // The pill sits 48 DIP above the bar and is 32 DIP tall.
        const float top = static_cast<float>(bar.top) - Dp(48);
        const D2D1_RECT_F pill = D2D1::RectF((width - w) / 2, top, (width + w) / 2, top + Dp(32));
        DrawPanel(pill, Dp(16), b);
        DrawTextInRect(text, 6, D2D1::RectF(pill.left + Dp(16), pill.top, pill.right - Dp(16), pill.bottom), b,
                       White(1));
    }
}
