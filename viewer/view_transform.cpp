#include "viewer/view_transform.h"

#include "viewer/app_state.h"

// Zoom, pan and full screen are not built yet.
void ToggleFullscreen(bool) {}
void ZoomBy(double, double, double) {}
void ToggleZoomAt(double, double) {}
void ClampPan() {}
void StopZoomAnimation() {}
void KeepZoomAfterFlip() {}
void RequestSharpIfZoomed() {}
double FitScale() { return 1.0; }

SIZE ClientSize() {
    RECT rc{};
    if (App().hwnd) GetClientRect(App().hwnd, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

POINT ViewCenter() {
    SIZE size = ClientSize();
    return {size.cx / 2, size.cy / 2};
}
