// A part of the window drawn once into a bitmap of its own and from then on
// copied, while the key of everything it shows stays the same. A panel beside
// a scrolling grid (the library's sidebar) is the same from frame to frame,
// yet rounded rows, chevrons and drawn icons are tessellated anew on every
// draw, which a software rasterizer pays for in whole milliseconds.
// The painter draws in client pixels as it would on the window; the layer sets
// the surface and a translation for it, so the painter keeps whatever transform
// it finds (ResetTransform would undo the translation). UI thread only.
#pragma once

#include <d2d1.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>

#include "base/state_key.h"

class CachedLayer {
public:
    // Draws the rectangle (client pixels, whole pixels) from the layer, first
    // painting it anew over the background when the key differs from the last
    // painting's or the device changed. False when no layer could be made; the
    // caller then paints directly.
    bool Draw(const StateKey& key, const D2D1_RECT_F& rect, const D2D1_COLOR_F& background,
              const std::function<void()>& paint);
    // Forgets the bitmap (the device's resources are being dropped).
    void Drop();
    // How often the layer was painted anew, for tests.
    uint64_t Paints() const { return paints_; }

private:
    Microsoft::WRL::ComPtr<ID2D1BitmapRenderTarget> layer_;
    ID2D1RenderTarget* owner_ = nullptr;  // the target the layer was made from
    uint32_t generation_ = 0;
    D2D1_SIZE_U pixels_{};
    D2D1_POINT_2F origin_{};
    StateKey key_;
    bool valid_ = false;
    uint64_t paints_ = 0;
};
