// Services of the viewer's overlay that every screen of the main window uses:
// the one animation timer, the overlay chrome's fade and the toast line. UI
// thread only; workers reach the toast through WM_TOAST. The chrome and
// animation values live in AppState::animation; the arithmetic behind the
// animation step and the toast is in pure functions below, testable without a
// window or a device.
#pragma once

#include <d2d1_1.h>

#include <array>
#include <map>
#include <string>

#include "viewer/overlay_zone.h"
// Arms the 15 ms animation timer unless it runs already; a first step counts from now.
void StartAnimationTimer();
// Stops it; the next start counts its first step as 16 ms.
void StopAnimationTimer();
// Fades the chrome in and restarts its idle count.
void ShowChrome();
// Shows a toast line for 900 ms, then fades it out over 250 ms.
void ShowToast(const std::wstring& text);
// A failure's toast: kept 3 s, long enough to read what failed and why.
void ShowFailureToast(const std::wstring& text);
// Toast of a rating change: five star shapes for 1..5, a text for 0 and rejected.
void ShowRatingToast(int rating);
// Toast of the current zoom: "适合屏幕 35%" while fitted, else "200%".
void ShowZoomToast();
void PaintToast(double width, double height);

// --- Pure seams ---

// The values one animation step reads and moves: the chrome's fade, the info
// panel's slide, the toast's and the filmstrip's fade ends and the hover fades.
struct AnimationValues {
    double lastTickMs = 0;
    bool timerArmed = false;  // TIMER_ANIMATION is running
    double chromeAlpha = 1, chromeTarget = 1;
    double infoPanelT = 0;
    bool infoPanel = false;
    double toastEndMs = 0;
    double stripFadeEndMs = 0;
    OverlayZone hoverZone = OverlayZone::Photo;
    std::map<OverlayZone, double> hoverFade;  // the buttons and arrows, 0..1
};
// What a step reads from elsewhere without moving it.
struct AnimationInputs {
    bool reducedMotion = false;
    bool crossfadeRunning = false;
};
struct AnimationStepResult {
    double dt = 0;      // milliseconds since the previous step (16 for the first)
    bool busy = false;  // something moved or is still fading
};
// Steps 1..10 of a tick: moves the fades and the view animation's animT toward
// their targets (250 ms, hover fades 150 ms, all at once with reduced motion)
// and updates lastTickMs.
AnimationStepResult StepAnimations(AnimationValues& values, double& animT, const AnimationInputs& inputs,
                                   double nowMs);
// One step of the viewer's own animations on AppState at nowMs.
AnimationStepResult StepViewerAnimations(double nowMs);

// How long a toast stays fully shown, in milliseconds.
inline constexpr double kToastMs = 900;
inline constexpr double kFailureToastMs = 3000;
// Toast opacity at nowMs: 1 until endMs, then easing out over 250 ms; 0 after.
float ToastOpacity(double nowMs, double endMs);
// A text toast's text as the painter measured it: one line, or wrapped onto
// up to kToastMaxLines lines when one line would be wider than the room.
inline constexpr int kToastMaxLines = 3;
struct ToastTextSize {
    float width = 0;  // pixels: the one line, or the widest wrapped line
    int lines = 1;
    float height = 0;  // pixels of all the wrapped lines; unused for one line
};
// Room for a text toast's text: the client width less 80 DIP, never negative.
float ToastTextRoom(double width, float scale);
struct ToastLayout {
    D2D1_RECT_F card;
    D2D1_RECT_F text;                          // text toast: inset 8 DIP left and right
    std::array<D2D1_POINT_2F, 5> starCentres;  // star toast
};
// Card of a toast in a client of width x height (ignoring the text for a star
// toast, stars >= 1). One line keeps the 40 DIP card; each further line adds
// one line's height above it, the bottom edge staying 24 DIP above the
// filmstrip band.
ToastLayout ToastGeometry(double width, double height, int stars, const ToastTextSize& text, float scale);
// "适合屏幕 {0}%" with the rounded percentage while fitted, else "200%".
std::wstring ZoomToastText(bool fit, double fitScale, double zoom);
