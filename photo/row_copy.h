// Pulling pixels out of a decoding chain one row per call. Wine's scaler reads
// the whole source rectangle a copy asks for in one go: a single copy of a
// 6000 x 4000 frame scaled to screen size converts all 24 megapixels into a
// temporary of about 96 MB before it scales a row. One row per call lets it
// convert only the source rows that row needs. Bands of several rows gain
// nothing there (every source row between a band's first and last is
// converted), and on Windows the scaler pulls rows incrementally either way.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>

// Copies width x height pixels of 32 bits from the source's top-left corner
// into the buffer, row by row; stops at the first failing row with its result.
HRESULT CopyRows(IWICBitmapSource* source, uint32_t width, uint32_t height, uint32_t stride, uint32_t bufferSize,
                 BYTE* buffer);

// An in-memory bitmap of the whole 32-bit source, filled row by row: what
// CreateBitmapFromSource makes, without its one whole-image copy.
HRESULT BitmapFromRows(IWICImagingFactory* factory, IWICBitmapSource* source, IWICBitmap** bitmap);
