// The frameless window chrome: a dark frame with rounded corners whose client
// area reaches the window's top edge, the non-client hit tests that keep
// dragging, snapping, resizing and the window menu working, and the three
// caption buttons drawn by the program, which fade in when the pointer nears
// the top. In full screen all of it steps aside. UI thread only.
#pragma once

#include <windows.h>

#include "app/overlay_formats.h"

// Dark mode, rounded corners and the extended frame; once, right after creation.
void ApplyWindowFrame(HWND window);
// The chrome's pre-handler in the window procedure; true = handled, return result.
bool HandleChromeMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
// The edge-fade timer fired: the caption buttons follow the pointer.
void OnEdgeFadeTimer(HWND window);
// True when the cursor may be hidden (full screen, chrome gone, pointer at rest).
bool ChromeAutoHideDue();
// Draws the caption buttons; last in every Direct2D frame.
void PaintCaptionButtons(float width);
// One animation step of the caption fades; true while a value moves.
bool AdvanceCaptionFade(double elapsedMs);
// Width in pixels of the three buttons while windowed with caption, else 0;
// controls of the top bars stay left of it.
float CaptionButtonsWidth();
// The caption button (1..3) under a client point, else 0.
int HitTestCaptionButtons(POINT client, float clientWidth);
bool InCaptionBand(POINT client, float clientWidth);
// The top resize band's height in pixels at the window's DPI.
int FrameThickness(HWND window);
