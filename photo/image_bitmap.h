// Decoded pixels as a Direct2D bitmap the device context can draw.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <wrl/client.h>

#include <cstdint>

#include "photo/image.h"

// A bitmap of premultiplied BGRA pixels, top-down without padding, at 96 DPI;
// out is released first and holds the bitmap when the call succeeds.
HRESULT CreatePixelBitmap(ID2D1DeviceContext* context, uint32_t width, uint32_t height, const uint8_t* bgra,
                          Microsoft::WRL::ComPtr<ID2D1Bitmap1>& out);
// The same for a decoded photo's pixels.
inline HRESULT CreateImageBitmap(ID2D1DeviceContext* context, const Image& image,
                                 Microsoft::WRL::ComPtr<ID2D1Bitmap1>& out) {
    return CreatePixelBitmap(context, image.width, image.height, image.pixels.data(), out);
}
