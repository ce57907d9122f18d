// The live histogram at the head of the adjust tab: the panel asks the
// histogram worker for the edited photo's histograms whenever the working
// recipe changes, keeps the latest result (the curve editor draws and picks
// from it too) and fades each new one in over 150 ms. Drawing on the main
// window's surface; UI thread only. The tools' entry points are in
// edit_tools.h; these are what the curve editor and the tests share.
#pragma once

#include <d2d1_1.h>
#include <wrl/client.h>

#include <span>

#include "edit/engine/histogram_counts.h"

// The red, green and blue heights (256 each, in that order) to show now.
void AnimatedHistogram(float* out);

// Keeps a result taken from the worker when it was computed from buffer (the
// panel's current reduced copy): the fade restarts from the heights on
// screen now towards the result's. False, and nothing changes, for a result
// of another buffer (the photo changed meanwhile).
bool AcceptHistogramResult(HistogramResult result, const void* buffer);

// The points of a histogram's filled area: from the bottom-left corner along
// the 256 heights to the bottom-right corner.
void HistogramPathPoints(const float* values, const D2D1_RECT_F& rect, D2D1_POINT_2F* out);
constexpr int kHistogramPathPoints = 258;

// A path geometry through the points on the current surface's factory: a
// closed filled figure, or an open hollow one; null when it cannot be made.
Microsoft::WRL::ComPtr<ID2D1PathGeometry> BuildPointPath(std::span<const D2D1_POINT_2F> points, bool filled);
Microsoft::WRL::ComPtr<ID2D1PathGeometry> BuildHistogramPath(const float* values, const D2D1_RECT_F& rect);
