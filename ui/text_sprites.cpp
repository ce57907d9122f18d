/*
 * Draws a text by copying a cached bitmap of it instead of laying it out on every frame.
 * DrawTextFromSprite accepts only a solid brush, a 96 DPI target with a pure translation, and a
 * box within the size limit. It looks the sprite up in an LRU cache keyed on text, format, box
 * size, quarter-pixel phase and colour. On a miss it renders one with RenderSprite, then copies it
 * pixel for pixel onto whole device pixels. PlaceTextSprite splits the box's position into a whole
 * pixel and a quarter-pixel phase. The cache is emptied when the owning target or device
 * generation changes, and it serves only the first thread that drew; false means nothing was
 * drawn.
 */
#include "ui/text_sprites.h"

#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/lru_cache.h"

using Microsoft::WRL::ComPtr;

namespace {

// A line of a panel is at most a few hundred by a few tens of pixels; a box
// larger than this is a centred message over a whole area, drawn seldom.
constexpr int kMaxSpritePixels = 640 * 96;
// The cache is bounded both by count and by bytes; each sprite is charged width × height × 4, so a
// 200 × 20 sprite counts 16000 bytes.
constexpr size_t kMaxSprites = 2048;
constexpr size_t kMaxSpriteBytes = 48u << 20;

// The quarter phases are part of the key because the glyphs are rasterised at that sub-pixel
// offset inside the bitmap.
struct SpriteKey {
    std::wstring text;
    IDWriteTextFormat* format = nullptr;  // kept alive by the entry, so the address is never reused meanwhile
    float width = 0, height = 0;          // the layout box: wrapping and alignment depend on it
    int quarterX = 0, quarterY = 0;
    uint32_t rgb = 0;  // the text's colour, opaque; its alpha is the draw's opacity
    bool operator==(const SpriteKey& o) const {
        return rgb == o.rgb && format == o.format && width == o.width && height == o.height && quarterX == o.quarterX &&
               quarterY == o.quarterY && text == o.text;
    }
};
// Width and height are hashed by their bit patterns; quarterX × 4 + quarterY is distinct for each
// pair of phases 0 to 3.
struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const {
        size_t h = std::hash<std::wstring>()(k.text);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(reinterpret_cast<size_t>(k.format));
        uint32_t w = 0, hh = 0;
        std::memcpy(&w, &k.width, sizeof(w));
        std::memcpy(&hh, &k.height, sizeof(hh));
        mix(w);
        mix(hh);
        mix(static_cast<size_t>(k.quarterX * 4 + k.quarterY));
        mix(k.rgb);
        return h;
    }
};
// Holding the format keeps the address in the matching key from being reused while the entry
// lives.
struct Sprite {
    ComPtr<IDWriteTextFormat> format;
    ComPtr<ID2D1Bitmap> bitmap;
};

struct SpriteCache {
    LruCache<SpriteKey, Sprite, SpriteKeyHash> sprites{kMaxSprites, kMaxSpriteBytes};
    ID2D1RenderTarget* target = nullptr;  // sprites belong to this target's device
    uint32_t generation = 0;
    // 0 means no thread has drawn yet.
    DWORD thread = 0;  // the interface thread; any other draws plainly
};
SpriteCache& Cache() {
    static SpriteCache cache;
    return cache;
}

// The compatible target has the same size in DIPs and in pixels, so at 96 DPI one bitmap pixel is
// one device pixel; premultiplied BGRA keeps the cleared background transparent.
ComPtr<ID2D1Bitmap> RenderSprite(ID2D1RenderTarget* target, const std::wstring& text, IDWriteTextFormat* format,
                                 const D2D1_RECT_F& rect, const TextSpritePlacement& at, D2D1_COLOR_F color) {
    ComPtr<ID2D1BitmapRenderTarget> sprite;
    const D2D1_SIZE_U pixels = D2D1::SizeU(static_cast<UINT32>(at.width), static_cast<UINT32>(at.height));
    if (FAILED(target->CreateCompatibleRenderTarget(
            D2D1::SizeF(static_cast<float>(at.width), static_cast<float>(at.height)), pixels,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
            D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, &sprite)))
        return nullptr;
    // The colour's alpha is applied later as draw opacity, so the text is baked fully opaque.
    color.a = 1;
    ComPtr<ID2D1SolidColorBrush> ink;
    if (FAILED(sprite->CreateSolidColorBrush(color, &ink))) return nullptr;
    sprite->BeginDraw();
    sprite->Clear(D2D1::ColorF(0, 0, 0, 0));
    // ClearType needs an opaque background to blend into; a sprite has none.
    sprite->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    // A phase of 3 offsets the layout box by 0.75 px inside the bitmap.
    const float x = at.quarterX / 4.0f, y = at.quarterY / 4.0f;
    sprite->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format,
                     D2D1::RectF(x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)), ink.Get(),
                     D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
    if (FAILED(sprite->EndDraw())) return nullptr;
    ComPtr<ID2D1Bitmap> bitmap;
    if (FAILED(sprite->GetBitmap(&bitmap))) return nullptr;
    return bitmap;
}

}  // namespace

// An empty, non-finite or wider-than-4096 box returns the default placement. Otherwise, for left
// 10.3 and width 50.2: quarterX = round(1.2) = 1, left = 10 and width = ceil(0.25 + 50.2) = 51.
// For left 10.9: round(3.6) = 4 carries one whole pixel, giving left 11 with phase 0.
TextSpritePlacement PlaceTextSprite(const D2D1_RECT_F& rect) {
    TextSpritePlacement at;
    const float w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!(w > 0) || !(h > 0) || !std::isfinite(rect.left) || !std::isfinite(rect.top) || w > 4096 || h > 4096)
        return at;
    const float fx = std::floor(rect.left), fy = std::floor(rect.top);
    at.quarterX = static_cast<int>(std::lround((rect.left - fx) * 4));
    at.quarterY = static_cast<int>(std::lround((rect.top - fy) * 4));
    at.left = static_cast<int>(fx) + at.quarterX / 4;
    at.top = static_cast<int>(fy) + at.quarterY / 4;
    at.quarterX %= 4;
    at.quarterY %= 4;
    at.width = static_cast<int>(std::ceil(at.quarterX / 4.0f + w));
    at.height = static_cast<int>(std::ceil(at.quarterY / 4.0f + h));
    // ok only up to 640 × 96 = 61440 pixels; larger boxes are drawn without a sprite.
    at.ok = static_cast<int64_t>(at.width) * at.height <= kMaxSpritePixels;
    return at;
}

bool DrawTextFromSprite(ID2D1RenderTarget* target, ID2D1RenderTarget* owner, uint32_t deviceGeneration,
                        const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect,
                        ID2D1Brush* brush) {
    if (!target || !format || !brush || text.empty()) return false;
    // Only a plain colour can be baked into the sprite; its alpha and the
    // brush's opacity become the opacity the sprite is drawn with.
    ComPtr<ID2D1SolidColorBrush> solid;
    if (FAILED(brush->QueryInterface(IID_PPV_ARGS(&solid)))) return false;
    const D2D1_COLOR_F color = solid->GetColor();
    const float opacity = color.a * solid->GetOpacity();
    // A fully transparent draw counts as done, with nothing to draw.
    if (opacity <= 0) return true;
    SpriteCache& cache = Cache();
    // The first caller's thread claims the cache; calls from any other thread return false.
    if (!cache.thread) cache.thread = GetCurrentThreadId();
    if (cache.thread != GetCurrentThreadId()) return false;
    float dpiX = 0, dpiY = 0;
    target->GetDpi(&dpiX, &dpiY);
    D2D1_MATRIX_3X2_F m{};
    target->GetTransform(&m);
    // Only at 96 DPI with no scale, rotation or skew do DIPs equal device pixels, leaving the
    // translation as the only offset.
    if (dpiX != 96 || dpiY != 96 || m._11 != 1 || m._22 != 1 || m._12 != 0 || m._21 != 0) return false;
    const D2D1_RECT_F device = D2D1::RectF(rect.left + m._31, rect.top + m._32, rect.right + m._31, rect.bottom + m._32);
    const TextSpritePlacement at = PlaceTextSprite(device);
    if (!at.ok) return false;
    // The sprites belong to the owner's device; without an owner the target itself is the owner,
    // and a new owner or device generation drops every bitmap made for the old one.
    if (!owner) owner = target;
    if (cache.target != owner || cache.generation != deviceGeneration) {
        cache.sprites.Clear();
        cache.target = owner;
        cache.generation = deviceGeneration;
    }
    // Colour is clamped and packed as 0xRRGGBB without alpha, so the same text drawn at different
    // opacities shares one sprite.
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const uint32_t rgb = channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
    // The key holds the box size and phase but not its whole-pixel position, so the same text
    // moved by whole pixels reuses the sprite.
    SpriteKey key{text, format, rect.right - rect.left, rect.bottom - rect.top, at.quarterX, at.quarterY, rgb};
    Sprite* sprite = cache.sprites.Find(key);
    if (!sprite) {
        ComPtr<ID2D1Bitmap> bitmap = RenderSprite(target, text, format, rect, at, color);
        if (!bitmap) return false;
        sprite = &cache.sprites.Insert(key, Sprite{format, bitmap}, static_cast<size_t>(at.width) * at.height * 4);
    }
    // The sprite is placed in device pixels; the translation is taken off again.
    const D2D1_RECT_F destination = D2D1::RectF(static_cast<float>(at.left) - m._31, static_cast<float>(at.top) - m._32,
                                                static_cast<float>(at.left + at.width) - m._31,
                                                static_cast<float>(at.top + at.height) - m._32);
    const D2D1_RECT_F source = D2D1::RectF(0, 0, static_cast<float>(at.width), static_cast<float>(at.height));
    // Nearest-neighbour sampling copies the bitmap unchanged, because source and destination have
    // the same pixel size and the destination sits on whole pixels.
    target->DrawBitmap(sprite->bitmap.Get(), destination, opacity, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                       source);
    return true;
}
