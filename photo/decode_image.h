// Decoding one photo file into an Image: the cheapest good-enough source (embedded
// thumbnail or preview, reduced decode, full frame), fitted into a box, upright,
// colour-managed, with its metadata. Pure worker: safe on any thread with its own
// imaging factory.
#pragma once

#include <wincodec.h>

#include <cstdint>
#include <string>

#include "photo/image.h"

enum class DecodeMode { Full = 0, Preview = 1, Sharp = 2, Thumbnail = 3, Exact = 4 };

// Never enlarges; a box side of 0 means nothing is fitted. The result's ok tells success.
Image DecodeImage(IWICImagingFactory* factory, const std::wstring& path, uint32_t boxWidth,
                  uint32_t boxHeight, bool fullRequest, DecodeMode mode);
