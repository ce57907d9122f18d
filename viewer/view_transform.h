// Fit, zoom, pan, the view animation and full screen of the viewer: the view model
// of view_model.h applied to the process-wide viewer state and the main window.
// The frame painter reads AnimatedViewTransform each frame; the window procedure and
// the commands call the operations below.
#pragma once

#include <windows.h>

#include "viewer/view_model.h"

// The view: the client area, or the right pane in compare mode.
ViewSize ViewportSize();
// x of the right compare pane; 0 outside compare mode.
double RightPaneLeft();
// A client x measured from the right pane's left edge when it falls in that pane.
double PaneLocalX(double x);
// The view centre as a client point (the right pane's centre in compare mode).
POINT ViewCenter();
// The current photo's displayed size (after orientation); false when none is shown.
bool DisplayedImageSize(double& width, double& height);
double FitScale();
// The view the frame painter draws at this moment.
ViewTransform AnimatedViewTransform();

void BeginViewAnimation();
// Ends a running view animation at once (drag start, slideshow, deletion, ...).
void StopZoomAnimation();
void ClampPan();
void SetZoom(double zoom, double x, double y);
void ZoomBy(double factor, double x, double y);
// Fit <-> actual pixels about the client point.
void ToggleZoomAt(double x, double y);
// Animates back to fit and shows the zoom toast.
void ZoomToFit();
// Asks the decode pool for the full-resolution image when the zoom needs it.
void RequestSharpIfZoomed();

// Called by a flip to newIndex before the view is fitted: remembers the zoom when
// zoomed in (and forgets an older record otherwise).
void RecordKeepZoom(int newIndex);
// Opening a path or a slideshow forgets the record.
void ClearKeepZoom();
// Applies the remembered zoom once the new photo's size is known.
void KeepZoomAfterFlip();

// Borderless full screen over the window's monitor, and back to the saved placement.
void ToggleFullscreen(bool on);
// The show command a window leaving full screen gets from its saved one: hidden or
// minimised come back normal; SW_SHOWMAXIMIZED restores the maximised placement.
UINT ShowCommandAfterFullscreen(UINT saved);
void ToggleColorManagement();
