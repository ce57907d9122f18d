// Small services every screen uses: DIPs to pixels, repaint requests, easing,
// the one-line text drawing, the one animation timer, the overlay chrome's fade
// and the toast line. UI thread only; workers reach the toast through WM_TOAST.
// The arithmetic behind the animation step and the toast is in pure functions
// below, testable without a window or a device.
#pragma once

#include <d2d1_1.h>
#include <dwrite.h>

#include <array>
#include <map>
#include <string>

#include "viewer/overlay_zone.h"

float Dp(float dip);
void InvalidateMain();
double EaseInOutCubic(double t);
// Left and top edges inside, right and bottom edges outside.
bool RectContains(float left, float top, float right, float bottom, int x, int y);
// One text in the format through the shared white brush, clipped to the
// rectangle; nothing for a null format.
void DrawTextLine(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect, float opacity,
                  const D2D1_COLOR_F& color);
// (Re)arms the 15 ms animation timer; its first step counts from now.
void StartAnimationTimer();
// One animation step; false when nothing is left to animate.
bool OnAnimationTimer();
// Fades the chrome in and restarts its idle count.
void ShowChrome();
// Shows a toast line for 900 ms, then fades it out over 250 ms.
void ShowToast(const std::wstring& text);
// Toast of a rating change: five star shapes for 1..5, a text for 0 and rejected.
void ShowRatingToast(int rating);
// Toast of the current zoom: "适合屏幕 35%" while fitted, else "200%".
void ShowZoomToast();
void PaintToast(double width, double height);

// --- Pure seams ---

// The values one animation step reads and moves, apart from the hover fades.
struct AnimationValues {
    double lastTickMs = 0;
    bool reducedMotion = false;
    double chromeAlpha = 1, chromeTarget = 1;
    double animT = 1;
    double infoPanelT = 0;
    bool infoPanel = false;
    double toastEndMs = 0;
    double stripFadeEndMs = 0;
    bool crossfadeRunning = false;
    OverlayZone hoverZone = OverlayZone::Photo;
};
struct AnimationStepResult {
    double dt = 0;      // milliseconds since the previous step (16 for the first)
    bool busy = false;  // something moved or is still fading
};
// Steps 1..10 of a tick: moves the fades toward their targets (250 ms, hover
// fades 150 ms, all at once with reduced motion) and updates lastTickMs.
AnimationStepResult StepAnimations(AnimationValues& values, std::map<OverlayZone, double>& hoverFade, double nowMs);

// Toast opacity at nowMs: 1 until endMs, then easing out over 250 ms; 0 after.
float ToastOpacity(double nowMs, double endMs);
struct ToastLayout {
    D2D1_RECT_F card;
    D2D1_RECT_F text;                         // text toast: inset 8 DIP left and right
    std::array<D2D1_POINT_2F, 5> starCentres;  // star toast
};
// Card of a toast in a client of width x height; textWidth is the text's
// one-line width (ignored for a star toast, stars >= 1).
ToastLayout ToastGeometry(double width, double height, int stars, float textWidth, float scale);
// "适合屏幕 {0}%" with the rounded percentage while fitted, else "200%".
std::wstring ZoomToastText(bool fit, double fitScale, double zoom);
