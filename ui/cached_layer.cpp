/*
 * Keeps one offscreen bitmap target per CachedLayer and copies it onto the current UI surface,
 * painting it anew only when needed. Draw first makes the layer again when the resource owner,
 * device generation or pixel size changed. It then repaints when the layer is invalid or the key
 * or origin changed, sending the current UI surface into the layer while the painter runs, and
 * finally draws the bitmap on the target. Drop clears the layer and owner, so the next Draw starts
 * over.
 */
#include "ui/cached_layer.h"

#include <cmath>

#include "ui/draw.h"

using Microsoft::WRL::ComPtr;

bool CachedLayer::Draw(const StateKey& key, const D2D1_RECT_F& rect, const D2D1_COLOR_F& background,
                       const std::function<void()>& paint) {
    const UiSurface surface = CurrentUiSurface();
    ID2D1RenderTarget* target = surface.target;
    // No target, or a rectangle with no area, returns false and draws nothing.
    if (!target || !(rect.right > rect.left) || !(rect.bottom > rect.top)) return false;
    ID2D1RenderTarget* owner = surface.resourceOwner ? surface.resourceOwner : target;
    // Sizes round up: a rectangle 100.2 wide and 50 high gets a 101 by 50 pixel layer.
    const D2D1_SIZE_U pixels = D2D1::SizeU(static_cast<UINT32>(std::ceil(rect.right - rect.left)),
                                           static_cast<UINT32>(std::ceil(rect.bottom - rect.top)));
    // A layer from another device or of another size is made anew.
    if (owner != owner_ || surface.deviceGeneration != generation_ || pixels.width != pixels_.width ||
        pixels.height != pixels_.height) {
        // valid_ becomes false here, so the new layer is always painted below.
        Drop();
        const D2D1_SIZE_F size = D2D1::SizeF(static_cast<float>(pixels.width), static_cast<float>(pixels.height));
        if (FAILED(target->CreateCompatibleRenderTarget(
                size, pixels, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, &layer_)))
            return false;
        // These are recorded only after creation succeeded; a failure leaves the layer dropped, so
        // the next call tries again.
        owner_ = owner;
        generation_ = surface.deviceGeneration;
        pixels_ = pixels;
    }
    const D2D1_POINT_2F origin = D2D1::Point2F(rect.left, rect.top);
    // The origin counts because the content was painted under a translation from the old origin.
    if (!valid_ || !(key == key_) || origin.x != origin_.x || origin.y != origin_.y) {
        UiSurface redirected = surface;
        redirected.target = layer_.Get();
        redirected.context = nullptr;
        // The painter draws into the layer but creates its resources against the outer owner.
        redirected.resourceOwner = owner;
        ComPtr<ID2D1DeviceContext> context;
        if (SUCCEEDED(layer_->QueryInterface(IID_PPV_ARGS(&context)))) redirected.context = context.Get();
        layer_->BeginDraw();
        // The window's text antialias mode is copied, so cached text looks as it would drawn
        // directly.
        layer_->SetTextAntialiasMode(target->GetTextAntialiasMode());
        layer_->SetTransform(D2D1::Matrix3x2F::Translation(-rect.left, -rect.top));
        layer_->Clear(background);
        {
            ScopedUiSurface drawingHere(redirected);
            paint();
        }
        // A failed EndDraw drops the layer, and valid_ stays false.
        const HRESULT drawn = layer_->EndDraw();
        if (FAILED(drawn)) {
            Drop();
            return false;
        }
        key_ = key;
        origin_ = origin;
        valid_ = true;
        ++paints_;
    }
    ComPtr<ID2D1Bitmap> bitmap;
    if (FAILED(layer_->GetBitmap(&bitmap))) return false;
    // Drawn at the layer's whole-pixel size with nearest-neighbour sampling, so pixels copy one to
    // one.
    target->DrawBitmap(bitmap.Get(),
                       D2D1::RectF(rect.left, rect.top, rect.left + static_cast<float>(pixels_.width),
                                   rect.top + static_cast<float>(pixels_.height)),
                       1, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
    return true;
}

void CachedLayer::Drop() {
    layer_.Reset();
    owner_ = nullptr;
    valid_ = false;
    pixels_ = {};
}
