// The main window: its class, creation, and the window procedure that offers every
// message to the component handlers in a fixed order before handling the rest.
#pragma once

#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers the class "Velisk"; false on failure.
bool RegisterMainWindowClass(HINSTANCE instance);
// Creates the hidden 1280 × 800 main window.
HWND CreateMainWindow(HINSTANCE instance);

// One step of every animation of the main window: the viewer's fades, the
// caption buttons, the library, the edit panel, the UI kit and the updater's
// toast; false when nothing is left to animate.
bool OnAnimationTimer();

// NowMs of the last pointer move of more than 2 pixels (0 before any).
double LastSignificantMoveMs();
// True once WM_START_GPU has switched painting to Direct2D.
bool IsDirect2DOn();
