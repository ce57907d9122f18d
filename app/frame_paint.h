// Painting one frame of the main window: the GDI first frame until Direct2D is on,
// then Direct2D in a fixed layer order.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

#include <string>
#include <vector>

void PaintFrame(HDC dc);
void PaintFrameGdiFallback(HDC dc);

// Where the GDI first frame puts the preview: fitted into the client area, never
// larger than the photo's full size, centred.
struct GdiPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool halftone = false;  // scaled by more than 2 pixels in either direction
};
GdiPlacement PlaceGdiFirstFrame(int clientWidth, int clientHeight, double fullWidth, int previewWidth,
                                int previewHeight);

// Interpolation for a photo drawn at ratio r = drawn width / bitmap width.
D2D1_INTERPOLATION_MODE PhotoInterpolation(double ratio, bool reducedMotion);

// Where the photo lands for a view of vw x vh whose left edge is at paneLeft,
// shown at zoom s about the displayed-image point (cx, cy), the photo being
// iw x ih displayed-image pixels.
D2D1_RECT_F PhotoDestination(double vw, double vh, double paneLeft, double s, double cx, double cy, double iw,
                             double ih);

// Opacity of the outgoing photo at crossfade progress p: opaque for the first
// half, then a smoothstep fade-out.
double CrossfadeOutOpacity(double p);
