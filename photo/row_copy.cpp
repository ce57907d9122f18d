/*
 * Builds a WIC in-memory bitmap by pulling the source's pixels with one CopyPixels call per row.
 * BitmapFromRows reads the source's size and format and checks that the format has 32 bits per
 * pixel and that PixelBufferBytes accepts the size; otherwise it hands the whole job to
 * CreateBitmapFromSource. It then creates an empty bitmap of the same format, locks all of it for
 * writing and lets CopyRows fill the locked buffer.
 */
#include "photo/row_copy.h"

#include <wrl/client.h>

#include "photo/decode_steps.h"

using Microsoft::WRL::ComPtr;

HRESULT CopyRows(IWICBitmapSource* source, uint32_t width, uint32_t height, uint32_t stride, uint32_t bufferSize,
                 BYTE* buffer) {
    if (!source || !buffer) return E_POINTER;
    // An empty area succeeds at once, before the size check below, where height - 1 would wrap for
    // a height of 0.
    if (width == 0 || height == 0) return S_OK;
    // Width 100, height 3 and stride 416 need 416 * 2 + 400 = 1232 bytes: the last row starts two
    // strides in and holds one full row, counted in 64 bits so that it cannot wrap.
    if (width > INT32_MAX || height > INT32_MAX || stride / 4 < width ||
        uint64_t(stride) * (height - 1) + uint64_t(width) * 4 > bufferSize)
        return E_INVALIDARG;
    const UINT rowBytes = width * 4;
    for (uint32_t y = 0; y < height; ++y) {
        WICRect row{0, INT(y), INT(width), 1};
        // Each call asks for a rectangle one row high and writes it at that row's offset, since
        // the lock's stride may exceed rowBytes.
        HRESULT hr = source->CopyPixels(&row, rowBytes, rowBytes, buffer + size_t(y) * stride);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT BitmapFromRows(IWICImagingFactory* factory, IWICBitmapSource* source, IWICBitmap** bitmap) {
    if (!factory || !source || !bitmap) return E_POINTER;
    *bitmap = nullptr;
    UINT width = 0, height = 0;
    WICPixelFormatGUID format{};
    HRESULT hr = source->GetSize(&width, &height);
    if (SUCCEEDED(hr)) hr = source->GetPixelFormat(&format);
    if (FAILED(hr)) return hr;
    // Only 32-bit formats are copied by rows here; others take the platform's own way.
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo> formatInfo;
    UINT bits = 0;
    // Any failing step in the format lookup also takes the platform's path, so an unknown format
    // is not an error here.
    if (FAILED(factory->CreateComponentInfo(format, &info)) || FAILED(info.As(&formatInfo)) ||
        FAILED(formatInfo->GetBitsPerPixel(&bits)) || bits != 32 || !PixelBufferBytes(width, height))
        return factory->CreateBitmapFromSource(source, WICBitmapCacheOnLoad, bitmap);

    ComPtr<IWICBitmap> result;
    hr = factory->CreateBitmap(width, height, format, WICBitmapCacheOnLoad, &result);
    if (FAILED(hr)) return hr;
    {
        // The lock lives only in this block, so it is released before the bitmap leaves through
        // Detach.
        ComPtr<IWICBitmapLock> lock;
        WICRect whole{0, 0, INT(width), INT(height)};
        UINT stride = 0, bufferSize = 0;
        BYTE* buffer = nullptr;
        hr = result->Lock(&whole, WICBitmapLockWrite, &lock);
        if (SUCCEEDED(hr)) hr = lock->GetStride(&stride);
        if (SUCCEEDED(hr)) hr = lock->GetDataPointer(&bufferSize, &buffer);
        if (SUCCEEDED(hr)) hr = CopyRows(source, width, height, stride, bufferSize, buffer);
        // On failure the new bitmap is released with result and *bitmap stays null.
        if (FAILED(hr)) return hr;
    }
    *bitmap = result.Detach();
    return S_OK;
}
