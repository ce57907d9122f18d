/*
 * Implements the off-screen painting target: Create builds a WIC bitmap and a Direct2D render
 * target over it plus two solid brushes, Surface hands those to the UI kit, and Pixel and
 * SavePngTo read the drawn bitmap back. COM must already be initialised on the calling thread.
 * Every resource lives in ComPtr members, so Reset is the one place that releases them, and Create
 * calls it first.
 */
#include "support/offscreen_target.h"

using Microsoft::WRL::ComPtr;

bool OffscreenTarget::Create(UINT w, UINT h) {
    // Reset comes first so a repeated Create never keeps objects, or a size, from an earlier
    // target.
    Reset();
    ComPtr<IWICImagingFactory> wic;
    ComPtr<ID2D1Factory1> factory;
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96, 96);
    // Each step runs only if the previous one succeeded, and the first failure releases everything
    // already made.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) ||
        FAILED(wic->CreateBitmap(w, h, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand, &bitmap)) ||
        FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf())) ||
        FAILED(factory->CreateWicBitmapRenderTarget(bitmap.Get(), props, &target)) ||
        FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &uiBrush)) ||
        FAILED(target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &whiteBrush))) {
        Reset();
        return false;
    }
    // The result of As is not checked: a target that is no device context leaves context null, and
    // Create still succeeds.
    target.As(&context);
    width = w;
    height = h;
    return true;
}

void OffscreenTarget::Reset() {
    uiBrush.Reset();
    whiteBrush.Reset();
    context.Reset();
    target.Reset();
    bitmap.Reset();
    width = height = 0;
}

UiSurface OffscreenTarget::Surface() const {
    UiSurface surface;
    surface.target = target.Get();
    surface.context = context.Get();
    surface.uiBrush = uiBrush.Get();
    surface.whiteBrush = whiteBrush.Get();
    surface.clientWidth = static_cast<float>(width);
    surface.clientHeight = static_cast<float>(height);
    return surface;
}

OffscreenPixel OffscreenTarget::Pixel(UINT x, UINT y) const {
    // Out-of-range coordinates or a missing bitmap give the all -1 pixel.
    if (!bitmap || x >= width || y >= height) return {};
    // Each call locks the whole bitmap for reading; the lock is released when the ComPtr goes out
    // of scope on return.
    WICRect rect{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    ComPtr<IWICBitmapLock> lock;
    if (FAILED(bitmap->Lock(&rect, WICBitmapLockRead, &lock))) return {};
    UINT stride = 0, size = 0;
    BYTE* data = nullptr;
    if (FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&size, &data)) || !data) return {};
    // The row offset uses the reported stride rather than width × 4, and the bytes come back in
    // the bitmap's premultiplied B, G, R, A order.
    const BYTE* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void OffscreenTarget::SavePngTo(const wchar_t* environmentVariable) const {
    wchar_t path[MAX_PATH] = {};
    // GetEnvironmentVariableW returns 0 when the variable is unset, so nothing is written.
    if (!bitmap || GetEnvironmentVariableW(environmentVariable, path, MAX_PATH) == 0) return;
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    // Any failing step abandons the save silently; the frame must be committed before the encoder.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) ||
        FAILED(wic->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path, GENERIC_WRITE)) ||
        FAILED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()))
        return;
    encoder->Commit();
}
