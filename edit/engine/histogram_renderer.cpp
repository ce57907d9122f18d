/*
 * Renders a reduced photo through a recipe's effect graph on a private off-screen Direct2D context
 * and copies the result back to memory as BGRA rows. The context is made on the first render and
 * kept. The uploaded source bitmap is reused while the pixel pointer and size match, and the
 * target and read-back bitmaps are reused while the output size matches. ReleaseHistogramDevice
 * tears everything down, after which RenderForHistogram builds it all again.
 */
#include "edit/engine/histogram_renderer.h"

#include <d3d11.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "edit/engine/offscreen_device.h"
#include "edit/engine/recipe.h"

using Microsoft::WRL::ComPtr;

HistogramRenderer::~HistogramRenderer() { ReleaseHistogramDevice(*this); }

bool CreateHistogramDevice(HistogramRenderer& renderer) {
    if (renderer.context) return true;
    ComPtr<ID3D11Device> device;
    HRESULT hr = CreateOffscreenDevice(device);
    // The context keeps the Direct3D, DXGI and Direct2D devices alive; only it is kept.
    if (SUCCEEDED(hr)) hr = CreateOffscreenContext(device.Get(), renderer.context, &renderer.factory);
    // Whatever was set before the failure is released, so a later call retries from scratch.
    if (FAILED(hr)) {
        ReleaseHistogramDevice(renderer);
        return false;
    }
    return true;
}

void ReleaseHistogramDevice(HistogramRenderer& renderer) {
    // The cache's effects belong to the context: they go first.
    renderer.cache = EffectCache{};
    DropHistogramSource(renderer);
    renderer.target.Reset();
    renderer.readBack.Reset();
    renderer.outputWidth = renderer.outputHeight = 0;
    renderer.context.Reset();
    renderer.factory.Reset();
}

void DropHistogramSource(HistogramRenderer& renderer) {
    renderer.source.Reset();
    renderer.cachedPixels = nullptr;
    renderer.cachedWidth = renderer.cachedHeight = 0;
}

namespace {

bool UploadSource(HistogramRenderer& r, const uint8_t* pixels, uint32_t width, uint32_t height) {
    // The match is by pointer and size only: new pixels written into the same buffer are not
    // uploaded unless DropHistogramSource ran first.
    if (r.source && r.cachedPixels == pixels && r.cachedWidth == width && r.cachedHeight == height) return true;
    DropHistogramSource(r);
    const D2D1_BITMAP_PROPERTIES1 props = OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_NONE);
    if (FAILED(r.context->CreateBitmap({width, height}, pixels, width * 4, &props, &r.source))) return false;
    r.cachedPixels = pixels;
    r.cachedWidth = width;
    r.cachedHeight = height;
    return true;
}

bool PrepareTargets(HistogramRenderer& r, uint32_t width, uint32_t height) {
    if (r.target && r.outputWidth == width && r.outputHeight == height) return true;
    r.target.Reset();
    r.readBack.Reset();
    r.outputWidth = r.outputHeight = 0;
    const D2D1_BITMAP_PROPERTIES1 targetProps = OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_TARGET);
    // A bitmap the CPU can map cannot be drawn to, so drawing goes to target and is then copied
    // into readBack.
    const D2D1_BITMAP_PROPERTIES1 readProps =
        OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW);
    // Both bitmaps or neither: a half-made pair is reset and the size stays zero, so the next call
    // tries again.
    if (FAILED(r.context->CreateBitmap({width, height}, nullptr, 0, &targetProps, &r.target)) ||
        FAILED(r.context->CreateBitmap({width, height}, nullptr, 0, &readProps, &r.readBack))) {
        r.target.Reset();
        r.readBack.Reset();
        return false;
    }
    r.outputWidth = width;
    r.outputHeight = height;
    return true;
}

}  // namespace

bool RenderForHistogram(HistogramRenderer& renderer, const uint8_t* pixels, uint32_t width, uint32_t height,
                        const Recipe& recipe, std::vector<uint8_t>& out, uint32_t& outWidth, uint32_t& outHeight) {
    if (!pixels || width == 0 || height == 0 || !CreateHistogramDevice(renderer)) return false;
    if (!UploadSource(renderer, pixels, width, height)) return false;

    EffectGraphResult graph;
    if (!BuildEffectGraph(renderer.context.Get(), renderer.source.Get(), float(width), float(height), recipe,
                          renderer.cache, graph, 0, true, true, 1.0f))
        return false;
    // The small bias keeps a size computed a hair under a whole number, such as 479.9999, from
    // flooring to 479.
    const uint32_t w = std::max(1u, uint32_t(std::floor(graph.width + 0.01f)));
    const uint32_t h = std::max(1u, uint32_t(std::floor(graph.height + 0.01f)));
    if (!PrepareTargets(renderer, w, h)) return false;

    ID2D1DeviceContext* context = renderer.context.Get();
    context->SetTarget(renderer.target.Get());
    context->BeginDraw();
    // Opaque black under the drawing makes every output pixel opaque.
    context->Clear(D2D1::ColorF(0, 0, 0, 1));
    const bool drawn = DrawEffectResult(context, graph, D2D1::RectF(0, 0, graph.width, graph.height),
                                        D2D1_INTERPOLATION_MODE_LINEAR);
    const HRESULT hr = context->EndDraw();
    // The target is unbound before a release can drop it.
    context->SetTarget(nullptr);
    // A lost device cannot be reused; releasing everything makes the next call create a new one.
    if (hr == HRESULT(D2DERR_RECREATE_TARGET)) ReleaseHistogramDevice(renderer);
    if (FAILED(hr) || !drawn) return false;

    const D2D1_POINT_2U origin = {0, 0};
    const D2D1_RECT_U all = {0, 0, w, h};
    if (FAILED(renderer.readBack->CopyFromBitmap(&origin, renderer.target.Get(), &all))) return false;
    D2D1_MAPPED_RECT mapped = {};
    if (FAILED(renderer.readBack->Map(D2D1_MAP_OPTIONS_READ, &mapped))) return false;
    // The mapped pitch can exceed w * 4, so rows are copied one by one into tightly packed output.
    out.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(out.data() + size_t(y) * w * 4, mapped.bits + size_t(y) * mapped.pitch, size_t(w) * 4);
    renderer.readBack->Unmap();
    outWidth = w;
    outHeight = h;
    return true;
}
