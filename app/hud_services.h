// Small services every screen uses: DIPs to pixels, repaint requests, easing, the
// one animation timer, the overlay chrome's fade and the toast line.
#pragma once

#include <string>

float Dp(float dip);
void InvalidateMain();
double EaseInOutCubic(double t);
bool RectContains(float left, float top, float right, float bottom, int x, int y);
// (Re)arms the 15 ms animation timer; its first step counts from now.
void StartAnimationTimer();
// One animation step; false when nothing is left to animate.
bool OnAnimationTimer();
// Fades the chrome in and restarts its idle count.
void ShowChrome();
// Shows a toast line for 900 ms, then fades it out.
void ShowToast(const std::wstring& text);
// Toast of the shown zoom: "适合屏幕 35%" when fitted, else "200%".
void ShowZoomToast();
void PaintToast(double width, double height);
