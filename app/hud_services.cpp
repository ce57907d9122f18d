/*
 * Shared helpers of the main window's UI thread: pixel scaling, repaint requests, easing, hit
 * tests, and one 15 ms animation timer that several fades share. Callers arm the timer through
 * StartAnimationTimer, ShowChrome or ShowToast, and each tick runs OnAnimationTimer.
 * OnAnimationTimer advances every fade by the elapsed time and reports whether anything still
 * moves.
 */
#include "app/hud_services.h"

#include <algorithm>
#include <cstdio>

#include "app/clock.h"
#include "app/i18n/message_format.h"
#include "app/messages.h"
#include "app/window_chrome.h"
#include "app/ui/ui_overlay.h"
#include "edit/panel/edit_panel.h"
#include "library/window/library_window.h"
#include "system/updater.h"
#include "viewer/app_state.h"
#include "viewer/navigation.h"
#include "viewer/view_transform.h"

float Dp(float dip) { return dip * App().dpiScale; }

void InvalidateMain() {
    // Repaints without erasing the background, and does nothing before the window exists.
    if (App().hwnd) InvalidateRect(App().hwnd, nullptr, FALSE);
}

double EaseInOutCubic(double t) {
    // The curve is symmetric around 0.5: 0.25 gives 0.0625 and 0.75 gives 0.9375.
    t = std::clamp(t, 0.0, 1.0);
    if (t < 0.5) return 4 * t * t * t;
    double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

bool RectContains(float left, float top, float right, float bottom, int x, int y) {
    return left <= x && x < right && top <= y && y < bottom;
}

void StartAnimationTimer() {
    AppState& app = App();
    // A zero lastTickMs marks a stopped timer, so the first step counts from now rather than from
    // an old tick.
    if (app.lastTickMs == 0) app.lastTickMs = NowMs();
    if (app.hwnd) SetTimer(app.hwnd, TIMER_ANIMATION, 15, nullptr);
}

namespace {
// Moves value toward target by at most step; true when it moved.
bool Approach(double& value, double target, double step) {
    if (value == target) return false;
    value = value < target ? std::min(target, value + step) : std::max(target, value - step);
    return true;
}
}  // namespace

bool OnAnimationTimer() {
    AppState& app = App();
    double now = NowMs();
    double dt = app.lastTickMs == 0 ? 16.0 : now - app.lastTickMs;
    app.lastTickMs = now;
    // A full 0..1 fade lasts 250 ms, so a 16 ms tick moves 0.064. With reduced motion the step
    // becomes 64 and every fade ends in one tick.
    double slow = Viewer().reducedMotion ? 0.001 : 1.0;
    double step = dt / (slow * 250.0);
    bool busy = false;
    busy |= Approach(app.chromeAlpha, app.chromeTarget, step);
    if (app.animT < 1) {
        app.animT = std::min(1.0, app.animT + step);
        busy = true;
    }
    busy |= Approach(app.infoPanelT, app.infoPanel ? 1.0 : 0.0, step);
    // The toast keeps the timer alive for its 250 ms fade-out after its end time.
    if (now < app.toastEndMs + 250) busy = true;
    if (Viewer().crossfadeBitmap && CrossfadeProgress() < 1) busy = true;
    bool others = false;
    // The |= form always calls each tick function, so every subsystem advances even when an
    // earlier one already reported activity.
    others |= AdvanceCaptionFade(dt);
    others |= LibraryAnimTick(dt);
    others |= EditPanelAnimTick(dt);
    others |= IsUiAnimating();
    others |= IsUpdatedToastAnimating();
    return busy || others;
}

void ShowChrome() {
    AppState& app = App();
    app.lastActivityMs = NowMs();
    if (app.chromeTarget != 1) {
        app.chromeTarget = 1;
        if (app.lastTickMs == 0) app.lastTickMs = NowMs();
        if (app.hwnd) SetTimer(app.hwnd, TIMER_ANIMATION, 15, nullptr);
    }
    if (app.hwnd) SetTimer(app.hwnd, TIMER_CHROME_IDLE, 250, nullptr);
}

void ShowToast(const std::wstring& text) {
    AppState& app = App();
    app.toastText = text;
    app.toastKind = -1;
    app.toastEndMs = NowMs() + 900;
    if (app.lastTickMs == 0) app.lastTickMs = NowMs();
    if (app.hwnd) SetTimer(app.hwnd, TIMER_ANIMATION, 15, nullptr);
}

void ShowZoomToast() {
    const AppState& app = App();
    char digits[32];
    // The %.0f format rounds the percentage, so a fit scale of 0.354 shows 35.
    std::snprintf(digits, sizeof(digits), "%.0f", (app.fit ? FitScale() : app.zoom) * 100);
    // The digits are plain ASCII, so widening each char gives the same text.
    std::wstring percent(digits, digits + std::char_traits<char>::length(digits));
    ShowToast(app.fit ? TrF(L"适合屏幕 {0}%", percent) : percent + L"%");
}

// The toast is drawn by the heads-up display, which is not built yet.
void PaintToast(double, double) {}
