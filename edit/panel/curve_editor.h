// The tone-curve editor of the adjust tab's curve section: one channel's
// curve at a time over the histogram of the photo as it enters the curves,
// points added, moved and removed with the mouse, a channel reset by double
// click, and four pickers that set points from the photo. The curve arithmetic
// is ToneCurve's and curve_edits.h's; this is the drawing and the session.
// The entry points the panel calls are in edit_tools.h. UI thread only.
#pragma once

#include <d2d1_1.h>
#include <wrl/client.h>

#include "edit/engine/recipe.h"

// The curve sampled at 129 points as an open hollow path over the rectangle.
Microsoft::WRL::ComPtr<ID2D1PathGeometry> BuildCurvePath(const ToneCurve& curve, const D2D1_RECT_F& rect);
// The graph: background, histogram, grid, curves, points and its hit region.
void DrawCurveHistogram(const D2D1_RECT_F& graph, float opacity, bool sectionOff);
// The 256 counts the graph shows behind a channel: luma for the master
// curve, a colour re-binned through the master curve for the others.
void CurveBackgroundBins(int channel, float* out);

// The mean colour (straight 0..1) under a client point of the preview, from
// the picture the curves receive; false, with a toast, while there is none.
bool SamplePreviewColor(int x, int y, float rgb[3]);
// The black (1), grey (2) and white (3) point pickers on a press on the preview.
void PickCurvePoint(int x, int y);
// The add-a-point picker (4) on a press on the preview.
void AddCurvePointFromPreview(int x, int y);

void DrawPickerIcon(float cx, float cy, float grey, float opacity);
void DrawAddPointIcon(float cx, float cy, float opacity);
