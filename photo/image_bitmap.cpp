/*
 * Wraps pixels in a Direct2D bitmap of premultiplied BGRA at 96 DPI, with a row pitch of width * 4
 * because rows carry no padding.
 */
#include "photo/image_bitmap.h"

HRESULT CreatePixelBitmap(ID2D1DeviceContext* context, uint32_t width, uint32_t height, const uint8_t* bgra,
                          Microsoft::WRL::ComPtr<ID2D1Bitmap1>& out) {
    const D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_NONE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
    return context->CreateBitmap(D2D1::SizeU(width, height), bgra, width * 4, &props, out.ReleaseAndGetAddressOf());
}
