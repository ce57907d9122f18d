// The brightness of a region of a photo, for self-tests that check what a
// decode or an edit did to the pixels.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <string>

#include "photo/image.h"

// Mean of (B + G + R) / 3 over the pixels of the rectangle x0..x1, y0..y1 (fractions
// of the width and height, upper bounds exclusive), or -1 when the image failed or
// the rectangle holds no pixel. Fractions outside 0..1 are clamped to the image.
double RegionBrightness(const Image& image, double x0, double y0, double x1, double y1);

// RegionBrightness of the photo decoded whole, at its own size, upright (exact mode).
double MeasureRegionBrightness(IWICImagingFactory* factory, const std::wstring& path, double x0,
                               double y0, double x1, double y1);
