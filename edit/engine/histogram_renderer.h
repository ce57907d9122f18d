// The histogram worker's own off-screen renderer: the panel's reduced copy of
// the photo drawn through the recipe's effect graph on a private Direct2D
// device and read back as BGRA bytes. Made lazily on the first render, kept
// across renders, owned by one thread at a time.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

#include "edit/engine/effect_graph.h"

struct Recipe;

struct HistogramRenderer {
    Microsoft::WRL::ComPtr<ID2D1Factory1> factory;
    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;
    EffectCache cache;
    // The pixels uploaded, kept while the pixel pointer and size stay.
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> source;
    // Render target and its CPU-readable copy, kept while the output size stays.
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> target;
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> readBack;
    const void* cachedPixels = nullptr;
    uint32_t cachedWidth = 0, cachedHeight = 0;
    uint32_t outputWidth = 0, outputHeight = 0;

    HistogramRenderer() = default;
    HistogramRenderer(const HistogramRenderer&) = delete;
    HistogramRenderer& operator=(const HistogramRenderer&) = delete;
    ~HistogramRenderer();
};

// Succeeds at once when the context exists; any failure leaves nothing made.
bool CreateHistogramDevice(HistogramRenderer& renderer);
// Releases the effects, bitmaps, context and factory; the next render starts anew.
void ReleaseHistogramDevice(HistogramRenderer& renderer);
// Forgets the uploaded pixels, so the next render uploads its pixels even at a
// pointer and size seen before (a caller that reuses one buffer for new pixels).
void DropHistogramSource(HistogramRenderer& renderer);

// Renders width x height premultiplied BGRA pixels (rows of width * 4 bytes)
// through recipe into out: outWidth x outHeight opaque pixels, rows of
// outWidth * 4 bytes. False on any failure; a lost device is released so the
// next render makes a new one.
bool RenderForHistogram(HistogramRenderer& renderer, const uint8_t* pixels, uint32_t width, uint32_t height,
                        const Recipe& recipe, std::vector<uint8_t>& out, uint32_t& outWidth, uint32_t& outHeight);
