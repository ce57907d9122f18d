// An off-screen Direct2D target over a WIC bitmap, read back pixel by pixel:
// what the painting tests draw on. Under Wine it needs a display (Xvfb).
#pragma once

#include <d2d1_1.h>
#include <wincodec.h>
#include <wrl/client.h>

#include "ui/draw.h"

struct OffscreenPixel {
    int b = -1, g = -1, r = -1, a = -1;  // all -1 when the bitmap could not be read
};

struct OffscreenTarget {
    Microsoft::WRL::ComPtr<IWICBitmap> bitmap;
    Microsoft::WRL::ComPtr<ID2D1RenderTarget> target;
    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;  // null where the target is no device context
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> uiBrush, whiteBrush;  // black and white
    UINT width = 0, height = 0;

    // Premultiplied BGRA at 96 DPI. False, with everything released, when the
    // platform gives no target; COM must be initialised on this thread.
    bool Create(UINT w, UINT h);
    void Reset();
    // The surface the UI kit draws on while redirected here.
    UiSurface Surface() const;
    OffscreenPixel Pixel(UINT x, UINT y) const;
    // Writes the bitmap as a PNG to the path named by the environment
    // variable, so a test's frame can be looked at; nothing when it is unset.
    void SavePngTo(const wchar_t* environmentVariable) const;
};
