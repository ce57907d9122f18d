// Turning a decoded photo upright: the WIC transform for each EXIF orientation
// and display rotation, and applying one transform to the decoding chain. Where
// the platform's flip-rotator accepts a transform but cannot deliver its pixels,
// the flip or rotation is done here on the in-memory bitmap instead.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

// The current end of a decode: its source and the size recorded for it.
struct DecodeChain {
    IWICImagingFactory* factory = nullptr;
    Microsoft::WRL::ComPtr<IWICBitmapSource> source;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct OrientationStep {
    WICBitmapTransformOptions options = WICBitmapTransformRotate0;
    bool swapsAxes = false;
};

// EXIF orientation 1..8; 1 (and anything else) is no transform.
OrientationStep OrientationTransform(int orientation);
// 1, 2 or 3 clockwise quarter turns; anything else is no transform.
OrientationStep DisplayRotationTransform(int quarterTurns);

// Applies one transform to 4-byte pixels (rows of width * 4 bytes): rotation
// clockwise first, then the flips, as WIC's flip-rotator does. Empty when the
// input is smaller than width * height * 4.
std::vector<uint8_t> TransformPixels(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                     WICBitmapTransformOptions options, uint32_t& outWidth, uint32_t& outHeight);

// Materialises the chain's source in memory and puts the transform after it.
// Fails only when the source cannot be materialised (its HRESULT); without a
// usable flip-rotator the pixels are transformed here, and when even that is
// impossible the photo stays unrotated and S_OK is returned.
HRESULT ApplyOrientation(DecodeChain& chain, WICBitmapTransformOptions options, bool swapsAxes);
