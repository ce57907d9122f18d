/*
 * Tests the HUD's animation stepper and its toasts. StepAnimations advances the chrome, info
 * panel, crossfade and hover fades by the elapsed time, and its busy flag tells whether the
 * animation timer must keep running. ToastOpacity and ToastGeometry give a toast's fade and
 * layout, and ZoomToastText formats the zoom percentage. The toast and timer tests work on the
 * shared App() state and restore what they change.
 */
#include "viewer/hud_services.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "i18n/ui_language.h"
#include "base/messages.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

// The first step has no previous tick, so it uses 16 ms; chrome moves at 1/250 per ms, giving
// 16/250. The next step uses the clock difference, 1100 − 1000 = 100 ms, reaching 116/250 and
// still busy.
TEST(HudServices, FirstStepAssumes16MsAndLaterStepsUseTheClock) {
    AnimationValues v;
    v.chromeAlpha = 0;
    v.chromeTarget = 1;
    double animT = 1;
    AnimationStepResult first = StepAnimations(v, animT, {}, 1000);
    EXPECT_DOUBLE_EQ(first.dt, 16);
    EXPECT_DOUBLE_EQ(v.chromeAlpha, 16.0 / 250);
    EXPECT_DOUBLE_EQ(v.lastTickMs, 1000);
    AnimationStepResult second = StepAnimations(v, animT, {}, 1100);
    EXPECT_DOUBLE_EQ(second.dt, 100);
    EXPECT_DOUBLE_EQ(v.chromeAlpha, 116.0 / 250);
    EXPECT_TRUE(second.busy);
    // Seven hover entries exist after the first step, all at rest.
    EXPECT_EQ(v.hoverFade.size(), 7u);
}

// Each fade is clamped at its target: chrome 0.9 + 100/250 would pass 1 and stops at 1. The
// hovered zone rises to 1 and an unhovered one falls to 0. The step that lands them is still busy,
// and the next, with nothing left to move, is idle.
TEST(HudServices, FadesStopAtTheirTargetsAndTheStepGoesIdle) {
    AnimationValues v;
    v.lastTickMs = 1000;
    v.chromeAlpha = 0.9;
    v.chromeTarget = 1;
    v.infoPanel = true;
    v.infoPanelT = 0.95;
    double animT = 0.99;
    v.hoverZone = OverlayZone::FullscreenButton;
    v.hoverFade = {{OverlayZone::FullscreenButton, 0.9}, {OverlayZone::EditButton, 0.05}};
    EXPECT_TRUE(StepAnimations(v, animT, {}, 1100).busy);
    EXPECT_DOUBLE_EQ(v.chromeAlpha, 1);
    EXPECT_DOUBLE_EQ(v.infoPanelT, 1);
    EXPECT_DOUBLE_EQ(animT, 1);
    EXPECT_DOUBLE_EQ(v.hoverFade[OverlayZone::FullscreenButton], 1);
    EXPECT_DOUBLE_EQ(v.hoverFade[OverlayZone::EditButton], 0);
    EXPECT_FALSE(StepAnimations(v, animT, {}, 1115).busy);
}

// With reduced motion, a 1 ms step puts every fade at its target: chrome 0, the info panel 1,
// animT 1, the hovered zone 1 and any other zone 0.
TEST(HudServices, ReducedMotionFinishesEveryFadeInOneStep) {
    AnimationValues v;
    v.lastTickMs = 1000;
    v.chromeAlpha = 1;
    v.chromeTarget = 0;
    v.infoPanel = true;
    double animT = 0;
    v.hoverZone = OverlayZone::PreviousArrow;
    v.hoverFade = {{OverlayZone::ZoomButton, 1.0}};
    AnimationInputs reduced;
    reduced.reducedMotion = true;
    StepAnimations(v, animT, reduced, 1001);
    EXPECT_DOUBLE_EQ(v.chromeAlpha, 0);
    EXPECT_DOUBLE_EQ(v.infoPanelT, 1);
    EXPECT_DOUBLE_EQ(animT, 1);
    EXPECT_DOUBLE_EQ(v.hoverFade[OverlayZone::PreviousArrow], 1);
    EXPECT_DOUBLE_EQ(v.hoverFade[OverlayZone::ZoomButton], 0);
}

// At 1100 ms, a toast counts until 250 ms after its end. So an end of 900 (200 ms ago) is busy,
// and 840 (260 ms ago) is not. A strip fade keeps the timer only while the chrome is visible, and
// a running crossfade always does.
TEST(HudServices, ToastsStripAndCrossfadeKeepTheTimerRunning) {
    struct Case {
        const char* name;
        double toastEnd, stripEnd, chromeAlpha;
        bool crossfade, busy;
    } cases[] = {
        {"idle", 0, 0, 1, false, false},
        {"toast shown", 1500, 0, 1, false, true},
        {"toast fading", 900, 0, 1, false, true},
        {"toast gone", 840, 0, 1, false, false},
        {"strip fading", 0, 1200, 1, false, true},
        {"strip under hidden chrome", 0, 1200, 0, false, false},
        {"crossfade", 0, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        AnimationValues v;
        v.lastTickMs = 1000;
        v.toastEndMs = c.toastEnd;
        v.stripFadeEndMs = c.stripEnd;
        // Chrome at its target, every fading zone at rest and animT at 1 leave only the case's
        // field to decide busy.
        v.chromeAlpha = v.chromeTarget = c.chromeAlpha;
        for (OverlayZone zone : kFadingZones) v.hoverFade[zone] = 0;
        AnimationInputs inputs;
        inputs.crossfadeRunning = c.crossfade;
        double animT = 1;
        EXPECT_EQ(StepAnimations(v, animT, inputs, 1100).busy, c.busy) << c.name;
    }
}

// Opacity holds at 1 until the end, then falls over 250 ms. At 125 ms it is half, and at 50 ms (t
// = 0.2) it is 1 − 4·0.2³ = 0.968. It is 0 from 250 ms on.
TEST(HudServices, ToastOpacityHoldsThenEasesOut) {
    EXPECT_FLOAT_EQ(ToastOpacity(999, 1000), 1);
    EXPECT_FLOAT_EQ(ToastOpacity(1125, 1000), 0.5f);
    EXPECT_NEAR(ToastOpacity(1050, 1000), 1 - 0.032f, 1e-6);
    EXPECT_FLOAT_EQ(ToastOpacity(1250, 1000), 0);
    EXPECT_FLOAT_EQ(ToastOpacity(1300, 1000), 0);
}

TEST(HudServices, ToastCardSitsAboveTheFilmstripBand) {
    // Text toast at scale 1.5 in a 1000 x 800 client: 200 px of text.
    ToastLayout text = ToastGeometry(1000, 800, -1, {200}, 1.5f);
    // The card is the text width plus 36 DIP, centred: 200 + 36 × 1.5 = 254 px. It is 40 DIP tall
    // with its bottom 124 DIP above the client's bottom, and the text is inset 8 DIP (12 px) each
    // side.
    EXPECT_FLOAT_EQ(text.card.left, 500 - (200 + 54) / 2.0f);
    EXPECT_FLOAT_EQ(text.card.right, 500 + (200 + 54) / 2.0f);
    EXPECT_FLOAT_EQ(text.card.top, 800 - 164 * 1.5f);
    EXPECT_FLOAT_EQ(text.card.bottom, 800 - 124 * 1.5f);
    EXPECT_FLOAT_EQ(text.text.left, text.card.left + 12);
    EXPECT_FLOAT_EQ(text.text.right, text.card.right - 12);
    // In a window narrower than 80 DIP the card keeps its padding, never a negative width.
    ToastLayout tiny = ToastGeometry(50, 800, -1, {200}, 1);
    EXPECT_FLOAT_EQ(tiny.card.right - tiny.card.left, 36);
    EXPECT_LE(tiny.text.left, tiny.text.right);
    // Star toast: 90 DIP of content whatever the text; stars 18 DIP apart.
    ToastLayout stars = ToastGeometry(1000, 800, 3, {5000, 3, 57}, 1);
    EXPECT_FLOAT_EQ(stars.card.left, 500 - 63);
    EXPECT_FLOAT_EQ(stars.card.right, 500 + 63);
    EXPECT_FLOAT_EQ(stars.card.top, 800 - 164);
    EXPECT_FLOAT_EQ(stars.starCentres[0].x, 437 + 27);
    EXPECT_FLOAT_EQ(stars.starCentres[4].x, 437 + 18 + 81);
    EXPECT_FLOAT_EQ(stars.starCentres[2].y, 636 + 20.7f);
}

// A text wider than the room (the window less 80 DIP) wraps onto up to three
// lines: the card keeps its bottom edge and grows upward by a line's height
// per further line, as wide as its widest line; what fits stays one line.
TEST(HudServices, ToastCardGrowsUpwardForWrappedText) {
    // Card width is text width + 36 (200 → 236, and 944 → 980 at exactly the room of 1024 − 80).
    // Height is 40 plus 19 per extra line (59 for two, 78 for three). Text wider than the room on
    // a single line is cut to the room.
    struct Case {
        const char* name;
        double window;
        ToastTextSize text;
        float cardWidth, cardHeight;
    } cases[] = {
        {"short, 1280", 1280, {200}, 236, 40},
        {"short, 1024", 1024, {200}, 236, 40},
        {"exactly the room, 1024", 1024, {944}, 980, 40},
        {"long: two lines, 1280", 1280, {1150, 2, 38}, 1186, 59},
        {"long: two lines, 1024", 1024, {930, 2, 38}, 966, 59},
        {"over-long: three lines, 1280", 1280, {1199, 3, 57}, 1235, 78},
        {"over-long: three lines, 1024", 1024, {943, 3, 57}, 979, 78},
        {"one line that could not wrap is cut to the room", 1024, {5000}, 980, 40},
    };
    for (const Case& c : cases) {
        const ToastLayout l = ToastGeometry(c.window, 800, -1, c.text, 1);
        EXPECT_FLOAT_EQ(l.card.right - l.card.left, c.cardWidth) << c.name;
        EXPECT_FLOAT_EQ(l.card.left + l.card.right, static_cast<float>(c.window)) << c.name << ": centred";
        EXPECT_FLOAT_EQ(l.card.bottom, 800 - 124) << c.name;
        EXPECT_FLOAT_EQ(l.card.bottom - l.card.top, c.cardHeight) << c.name;
        EXPECT_FLOAT_EQ(l.text.left, l.card.left + 8) << c.name;
        EXPECT_FLOAT_EQ(l.text.right, l.card.right - 8) << c.name;
        EXPECT_FLOAT_EQ(l.text.top, l.card.top) << c.name;
        EXPECT_FLOAT_EQ(l.text.bottom, l.card.bottom) << c.name;
    }
    // The room is the window less 80 DIP: 1280 − 80 × 1.5 = 1160; a window narrower than that
    // gives 0, not a negative room.
    EXPECT_FLOAT_EQ(ToastTextRoom(1280, 1.5f), 1160);
    EXPECT_FLOAT_EQ(ToastTextRoom(50, 1), 0);
}

// With the fit flag, the fit scale is shown with its label; without it, the shown scale alone.
// Both round to the nearest percent: 0.35 → 35, 0.3449 → 34, 0.6667 → 67.
TEST(HudServices, ZoomToastRoundsThePercentage) {
    ScopedUiLanguage simplified(kUiSimplified);
    EXPECT_EQ(ZoomToastText(true, 0.35, 9), L"适合屏幕 35%");
    EXPECT_EQ(ZoomToastText(true, 0.3449, 9), L"适合屏幕 34%");
    EXPECT_EQ(ZoomToastText(false, 0.35, 2.0), L"200%");
    EXPECT_EQ(ZoomToastText(false, 0.35, 0.6667), L"67%");
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(ZoomToastText(true, 1.0, 9), L"Fit to Screen 100%");
}

#include "base/clock.h"
#include "viewer/app_state.h"

// Works on the global App() state, so the toast fields and tick time are saved first and restored
// after the cases.
TEST(HudServices, ToastsShowTheirTextOrStarsForTheirTime) {
    ScopedUiLanguage simplified(kUiSimplified);
    AppState& app = App();
    const std::wstring savedText = app.toastText;
    const int savedStars = app.toastStars;
    const double savedEnd = app.animation.toastEndMs, savedTick = app.animation.lastTickMs;
    struct Case {
        const char* name;
        void (*show)();
        int stars;
        const wchar_t* text;
        double ms;
    } cases[] = {
        {"rating 3", [] { ShowRatingToast(3); }, 3, L"★★★☆☆", 900},
        {"rating 7", [] { ShowRatingToast(7); }, 5, L"★★★★★", 900},
        {"rating cleared", [] { ShowRatingToast(0); }, -1, L"清除星级", 900},
        {"rejected", [] { ShowRatingToast(-1); }, -1, L"已拒绝", 900},
        // A plain toast after a star toast is a text toast again.
        {"plain after stars",
         [] {
             ShowRatingToast(4);
             ShowToast(L"x");
         },
         -1, L"x", 900},
        // A failure stays long enough to read what failed and why.
        {"failure", [] { ShowFailureToast(L"y"); }, -1, L"y", 3000},
    };
    for (const Case& c : cases) {
        // NowMs advances during the call, so the end time is checked between before + ms and after
        // + ms.
        double before = NowMs();
        c.show();
        EXPECT_EQ(app.toastStars, c.stars) << c.name;
        EXPECT_EQ(app.toastText, c.text) << c.name;
        EXPECT_GE(app.animation.toastEndMs, before + c.ms) << c.name;
        EXPECT_LE(app.animation.toastEndMs, NowMs() + c.ms) << c.name;
    }
    app.toastText = savedText;
    app.toastStars = savedStars;
    app.animation.toastEndMs = savedEnd;
    app.animation.lastTickMs = savedTick;
}

// A wheel or a key repeating faster than the animation timer's interval calls
// StartAnimationTimer before every tick; restarting the timer each time would
// keep the tick from ever coming, and the scroll or zoom would stand still
// until the input stopped.
TEST(HudServices, StartingTheRunningAnimationTimerAgainDoesNotPostponeItsTick) {
    // A message-only STATIC window receives WM_TIMER without ever being shown.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    AppState& app = App();
    const HWND savedWindow = app.hwnd;
    // The timer is set on App().hwnd, so it is pointed at the test window for the loop.
    app.hwnd = window;
    // Started again and again without a pause: only a timer left running can
    // reach its 15 ms tick before the deadline.
    bool ticked = false;
    const ULONGLONG deadline = GetTickCount64() + 3000;
    while (!ticked && GetTickCount64() < deadline) {
        StartAnimationTimer();
        MSG msg;
        // Only WM_TIMER messages for this window are drained; any with the animation timer's id
        // counts as the tick.
        while (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE))
            ticked |= msg.wParam == TIMER_ANIMATION;
    }
    EXPECT_TRUE(ticked) << "no animation tick while the timer was started over and over";
    EXPECT_TRUE(app.animation.timerArmed);
    // Stopping disarms the timer and resets lastTickMs to 0.
    StopAnimationTimer();
    EXPECT_FALSE(app.animation.timerArmed);
    EXPECT_DOUBLE_EQ(app.animation.lastTickMs, 0);
    // The real window handle is restored before the test window is destroyed.
    app.hwnd = savedWindow;
    DestroyWindow(window);
}
