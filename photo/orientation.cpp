/*
 * Turns a decoded photo upright by mapping EXIF orientations and display quarter turns to WIC
 * transform options, each with a flag for whether width and height trade places, and applying one
 * to a DecodeChain. ApplyOrientation first copies the chain's source into an in-memory bitmap,
 * then tries WIC's flip-rotator, checked with a one-pixel read. When the rotator is created and
 * initialised but that read fails, TransformInMemory copies the 32-bit pixels out, turns them with
 * TransformPixels and wraps the result in a new bitmap. On any path that fails, the chain is left
 * holding the unrotated bitmap with its recorded size unchanged.
 */
#include "photo/orientation.h"

#include <new>

#include "photo/decode_steps.h"
#include "photo/row_copy.h"

using Microsoft::WRL::ComPtr;

namespace {

// WICBitmapTransformOptions is an enum, so the rotation and flip bits are ORed as ints and cast
// back to make one combined option.
constexpr WICBitmapTransformOptions Combine(WICBitmapTransformOptions a, WICBitmapTransformOptions b) {
    return static_cast<WICBitmapTransformOptions>(int(a) | int(b));
}

// The flip-rotator delivers pixels: a 1 x 1 read at the origin succeeds. Wine's
// rotator accepts every transform but fails every read except a vertical flip.
bool RotatorDelivers(IWICBitmapSource* rotator) {
    // Both the stride and the buffer size are 16 bytes, room for the single pixel of any format up
    // to 128 bits per pixel.
    BYTE probe[16] = {};
    WICRect rect{0, 0, 1, 1};
    return SUCCEEDED(rotator->CopyPixels(&rect, sizeof probe, sizeof probe, probe));
}

// The flip or rotation done on the pixels of the in-memory bitmap.
HRESULT TransformInMemory(DecodeChain& chain, IWICBitmap* bitmap, WICBitmapTransformOptions options,
                          bool swapsAxes) {
    WICPixelFormatGUID format{};
    UINT width = 0, height = 0;
    HRESULT hr = bitmap->GetPixelFormat(&format);
    if (SUCCEEDED(hr)) hr = bitmap->GetSize(&width, &height);
    if (FAILED(hr)) return hr;
    // TransformPixels moves exactly 4 bytes per pixel, so only these 32-bit formats are turned
    // here; any other gives E_NOTIMPL, and ApplyOrientation then keeps the photo unrotated.
    if (format != GUID_WICPixelFormat32bppPBGRA && format != GUID_WICPixelFormat32bppBGRA &&
        format != GUID_WICPixelFormat32bppBGR && format != GUID_WICPixelFormat32bppRGBA &&
        format != GUID_WICPixelFormat32bppPRGBA)
        return E_NOTIMPL;
    // No byte count means the buffer size cannot be represented, which is reported like a failed
    // allocation.
    std::optional<uint32_t> bytes = PixelBufferBytes(width, height);
    if (!bytes) return E_OUTOFMEMORY;
    std::vector<uint8_t> pixels;
    // Allocation failures become E_OUTOFMEMORY so no exception leaves this HRESULT-returning path.
    try {
        pixels.resize(*bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    WICRect rect{0, 0, INT(width), INT(height)};
    // Rows are read tightly packed (stride width * 4), the layout TransformPixels expects.
    hr = bitmap->CopyPixels(&rect, width * 4, *bytes, pixels.data());
    if (FAILED(hr)) return hr;
    uint32_t outWidth = 0, outHeight = 0;
    std::vector<uint8_t> turned;
    try {
        turned = TransformPixels(pixels, width, height, options, outWidth, outHeight);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // An empty result means TransformPixels rejected the size: a zero dimension or a buffer
    // shorter than width * height * 4.
    if (turned.empty()) return E_FAIL;
    // The untransformed copy is released before the new bitmap is created, lowering peak memory.
    pixels.clear();
    pixels.shrink_to_fit();
    ComPtr<IWICBitmap> result;
    hr = chain.factory->CreateBitmapFromMemory(outWidth, outHeight, format, outWidth * 4, UINT(turned.size()),
                                               turned.data(), &result);
    if (FAILED(hr)) return hr;
    // The source and the recorded size change together, and only after the new bitmap exists.
    chain.source = result;
    if (swapsAxes) std::swap(chain.width, chain.height);
    return S_OK;
}

}  // namespace

// Orientations 5 and 7 are expressed as a quarter turn followed by a horizontal flip, because the
// rotator rotates first and flips afterwards. Every orientation with a quarter turn (5 to 8)
// exchanges width and height, so those cases set swapsAxes.
OrientationStep OrientationTransform(int orientation) {
    switch (orientation) {
    case 2: return {WICBitmapTransformFlipHorizontal, false};
    case 3: return {WICBitmapTransformRotate180, false};
    case 4: return {WICBitmapTransformFlipVertical, false};
    case 5: return {Combine(WICBitmapTransformRotate90, WICBitmapTransformFlipHorizontal), true};
    case 6: return {WICBitmapTransformRotate90, true};
    case 7: return {Combine(WICBitmapTransformRotate270, WICBitmapTransformFlipHorizontal), true};
    case 8: return {WICBitmapTransformRotate270, true};
    default: return {};
    }
}

// Only odd quarter turns swap axes; 0 and out-of-range values give the default, which is no
// transform.
OrientationStep DisplayRotationTransform(int quarterTurns) {
    switch (quarterTurns) {
    case 1: return {WICBitmapTransformRotate90, true};
    case 2: return {WICBitmapTransformRotate180, false};
    case 3: return {WICBitmapTransformRotate270, true};
    default: return {};
    }
}

// Works backwards from each output pixel: the flips are undone first to find the position (rx, ry)
// in the rotated image, and the rotation is then undone to find the source pixel (sx, sy).
// Example: a 4 x 2 input rotated 90° gives a 2 x 4 output; output (0, 0) has rx = ry = 0, so sx =
// 0 and sy = 2 - 1 - 0 = 1, which is the bottom-left source pixel, as a clockwise turn requires.
std::vector<uint8_t> TransformPixels(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                     WICBitmapTransformOptions options, uint32_t& outWidth, uint32_t& outHeight) {
    outWidth = width;
    outHeight = height;
    // The product is taken in 64 bits so large sizes cannot wrap; on rejection outWidth and
    // outHeight keep the input size.
    if (uint64_t(width) * height * 4 > pixels.size() || width == 0 || height == 0) return {};
    // WIC's Rotate0, 90, 180 and 270 are the values 0 to 3, and the flip flags sit in higher bits,
    // so the low two bits give the rotation.
    const int rotation = int(options) & 3;  // quarter turns clockwise
    const bool flipH = (int(options) & WICBitmapTransformFlipHorizontal) != 0;
    const bool flipV = (int(options) & WICBitmapTransformFlipVertical) != 0;
    const bool swap = rotation == 1 || rotation == 3;
    const uint32_t w = swap ? height : width, h = swap ? width : height;
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t ry = flipV ? h - 1 - y : y;  // position in the rotated image
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t rx = flipH ? w - 1 - x : x;
            uint32_t sx = rx, sy = ry;
            switch (rotation) {
            case 1: sx = ry; sy = height - 1 - rx; break;
            case 2: sx = width - 1 - rx; sy = height - 1 - ry; break;
            case 3: sx = width - 1 - ry; sy = rx; break;
            default: break;
            }
            // Each pixel is copied as four opaque bytes, so channel order and alpha
            // premultiplication are unchanged.
            const uint8_t* from = &pixels[(size_t(sy) * width + sx) * 4];
            uint8_t* to = &out[(size_t(y) * w + x) * 4];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = from[3];
        }
    }
    outWidth = w;
    outHeight = h;
    return out;
}

// The only error returned is a failure to materialise the source. If the rotator cannot be created
// or initialised, the in-memory fallback is not tried and the photo stays unrotated.
HRESULT ApplyOrientation(DecodeChain& chain, WICBitmapTransformOptions options, bool swapsAxes) {
    ComPtr<IWICBitmap> bitmap;
    HRESULT hr = BitmapFromRows(chain.factory, chain.source.Get(), &bitmap);
    if (FAILED(hr)) return hr;
    ComPtr<IWICBitmapFlipRotator> rotator;
    if (SUCCEEDED(chain.factory->CreateBitmapFlipRotator(&rotator)) &&
        SUCCEEDED(rotator->Initialize(bitmap.Get(), options))) {
        if (RotatorDelivers(rotator.Get())) {
            chain.source = rotator;
            if (swapsAxes) std::swap(chain.width, chain.height);
            return S_OK;
        }
        if (SUCCEEDED(TransformInMemory(chain, bitmap.Get(), options, swapsAxes))) return S_OK;
    }
    // The materialised bitmap still replaces the source, so later steps read the in-memory copy;
    // width and height stay as they were.
    chain.source = bitmap;  // stays unrotated
    return S_OK;
}
