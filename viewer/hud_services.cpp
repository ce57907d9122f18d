#include "viewer/hud_services.h"

#include <algorithm>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/hud_draw.h"
#include "ui/text_fit.h"
#include "ui/text_formats.h"
#include "ui/ui_overlay.h"
#include "base/clock.h"
#include "base/easing.h"
#include "base/messages.h"
#include "base/number_format.h"
#include "system/updater.h"
#include "viewer/app_state.h"
#include "viewer/marks.h"
#include "viewer/navigation.h"
#include "viewer/view_transform.h"

// Setting a running timer again restarts its interval: a wheel or a key that
// repeats faster than the interval would hold the animation still while it
// lasts. So a running timer is left alone.
void StartAnimationTimer() {
    AppState& app = App();
    if (app.animation.lastTickMs == 0) app.animation.lastTickMs = NowMs();
    if (app.hwnd && !app.animation.timerArmed)
        app.animation.timerArmed = SetTimer(app.hwnd, TIMER_ANIMATION, 15, nullptr) != 0;
}

void StopAnimationTimer() {
    AppState& app = App();
    if (app.hwnd) KillTimer(app.hwnd, TIMER_ANIMATION);
    app.animation.timerArmed = false;
    app.animation.lastTickMs = 0;  // the next run starts with an assumed step
}

namespace {

// Moves value toward target by at most step; true when it moved.
bool Approach(double& value, double target, double step) {
    if (value == target) return false;
    value = value < target ? std::min(target, value + step) : std::max(target, value - step);
    return true;
}

}  // namespace

AnimationStepResult StepAnimations(AnimationValues& v, double& animT, const AnimationInputs& in, double now) {
    AnimationStepResult result;
    result.dt = v.lastTickMs == 0 ? 16.0 : now - v.lastTickMs;
    v.lastTickMs = now;
    // With reduced motion every fade completes within one step.
    double slow = in.reducedMotion ? 0.001 : 1.0;
    double step = result.dt / (slow * 250.0);
    bool busy = false;
    busy |= Approach(v.chromeAlpha, v.chromeTarget, step);
    if (animT < 1) {
        animT = std::min(1.0, animT + step);
        busy = true;
    }
    busy |= Approach(v.infoPanelT, v.infoPanel ? 1.0 : 0.0, step);
    if (now < v.toastEndMs + 250) busy = true;
    if (now < v.stripFadeEndMs && v.chromeAlpha > 0) busy = true;
    if (in.crossfadeRunning) busy = true;
    double hoverStep = result.dt / (slow * 150.0);
    for (OverlayZone zone : kFadingZones) {
        double& fade = v.hoverFade[zone];  // created at 0 on first use, then never again
        busy |= Approach(fade, zone == v.hoverZone ? 1.0 : 0.0, hoverStep);
    }
    result.busy = busy;
    return result;
}

AnimationStepResult StepViewerAnimations(double nowMs) {
    AppState& app = App();
    AnimationInputs inputs;
    inputs.reducedMotion = Viewer().reducedMotion;
    inputs.crossfadeRunning = Viewer().crossfadeBitmap && CrossfadeProgress() < 1;
    return StepAnimations(app.animation, app.view.animT, inputs, nowMs);
}

void ShowChrome() {
    AppState& app = App();
    app.lastActivityMs = NowMs();
    if (app.animation.chromeTarget != 1) {
        app.animation.chromeTarget = 1;
        StartAnimationTimer();
    }
    if (app.hwnd) SetTimer(app.hwnd, TIMER_CHROME_IDLE, 250, nullptr);
}

namespace {

void ShowToastFor(const std::wstring& text, double ms) {
    AppState& app = App();
    app.toastText = text;
    app.toastStars = -1;
    app.animation.toastEndMs = NowMs() + ms;
    StartAnimationTimer();
}

}  // namespace

void ShowToast(const std::wstring& text) { ShowToastFor(text, kToastMs); }

void ShowFailureToast(const std::wstring& text) { ShowToastFor(text, kFailureToastMs); }

void ShowRatingToast(int rating) {
    ShowToast(RatingText(rating));
    if (rating > 0) App().toastStars = std::min(rating, 5);
}

std::wstring ZoomToastText(bool fit, double fitScale, double zoom) {
    const std::wstring percent = WideFixedText((fit ? fitScale : zoom) * 100.0, 0);
    if (fit) return TrF(L"适合屏幕 {0}%", percent);
    return percent + L"%";
}

void ShowZoomToast() {
    const AppState& app = App();
    ShowToast(ZoomToastText(app.view.fit, app.view.fit ? FitScale() : 1.0, app.view.zoom));
}

float ToastOpacity(double nowMs, double endMs) {
    if (nowMs < endMs) return 1.0f;
    if (nowMs > endMs + 250) return 0.0f;
    return static_cast<float>(1.0 - EaseInOutCubic((nowMs - endMs) / 250.0));
}

float ToastTextRoom(double width, float scale) { return std::max(0.0f, static_cast<float>(width) - 80.0f * scale); }

ToastLayout ToastGeometry(double width, double height, int stars, const ToastTextSize& text, float scale) {
    auto dp = [scale](double v) { return static_cast<float>(v * scale); };
    const bool wrapped = stars < 1 && text.lines > 1;
    // A window narrower than 80 DIP leaves no room for text; the card then
    // shrinks to its padding rather than turning inside out.
    float content = stars >= 1 ? dp(90) : std::max(0.0f, std::min(text.width, ToastTextRoom(width, scale)));
    float cardWidth = content + 2 * dp(18);
    float cardHeight = dp(40);
    if (wrapped) cardHeight += text.height * static_cast<float>(text.lines - 1) / static_cast<float>(text.lines);
    float left = static_cast<float>(width / 2) - cardWidth / 2;
    // 24 DIP above the filmstrip band.
    float bottom = static_cast<float>(height) - dp(100) - dp(24);
    float top = bottom - cardHeight;
    ToastLayout layout{};
    layout.card = D2D1::RectF(left, top, left + cardWidth, bottom);
    layout.text = D2D1::RectF(left + dp(8), top, left + cardWidth - dp(8), bottom);
    for (int i = 0; i < 5; ++i) {
        layout.starCentres[static_cast<size_t>(i)] =
            D2D1::Point2F(left + dp(18) + dp(18.0 * i + 9), top + dp(20) + dp(0.7));
    }
    return layout;
}

void PaintToast(double width, double height) {
    const AppState& app = App();
    double now = NowMs();
    if (app.toastText.empty() || now > app.animation.toastEndMs + 250) return;
    float e = ToastOpacity(now, app.animation.toastEndMs);
    bool starToast = app.toastStars >= 1;
    // Slot 10 is what the text is drawn in; kept measurements make each frame
    // of a toast's 3 s cost a lookup rather than a layout.
    constexpr int kToastSlot = 10;
    ToastTextSize size;
    WrappedText wrapped;
    const float room = ToastTextRoom(width, app.dpiScale);
    if (!starToast) {
        size.width = MeasureTextNeed(app.toastText, kToastSlot).width;
        // Too wide for one line: wrapped, or cut with "…" (on one line too when
        // its first run is all that fits), never left running past the card.
        // The wrapped text is the drawn one; toastText stays as it was said.
        if (size.width > room) {
            wrapped = WrapTextInLines(app.toastText, kToastSlot, room, kToastMaxLines);
            if (wrapped.need.lines >= 1) size = {wrapped.need.width, wrapped.need.lines, wrapped.need.height};
        }
    }
    ToastLayout layout = ToastGeometry(width, height, app.toastStars, size, app.dpiScale);
    DrawPanel(layout.card, Dp(12), e);
    if (!starToast) {
        if (wrapped.need.lines >= 1)
            DrawWrappedTextLine(wrapped.text, GetTextFormat(kToastSlot), layout.text, room, e, White(1));
        else
            DrawTextLine(app.toastText, GetTextFormat(kToastSlot), layout.text, e, White(1));
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const D2D1_POINT_2F& c = layout.starCentres[static_cast<size_t>(i)];
        bool lit = i < app.toastStars;
        DrawStar(c.x, c.y, Dp(7), White(lit ? e : 0.45f * e), lit);
    }
}
