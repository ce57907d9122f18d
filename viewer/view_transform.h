// Fit, zoom, pan, the view animation and full screen.
#pragma once

#include <windows.h>

void ToggleFullscreen(bool on);
void ZoomBy(double factor, double x, double y);
void ToggleZoomAt(double x, double y);
void ClampPan();
POINT ViewCenter();
void StopZoomAnimation();
void KeepZoomAfterFlip();
void RequestSharpIfZoomed();
SIZE ClientSize();
// Scale that fits the displayed photo in the view, never above 1.
double FitScale();
