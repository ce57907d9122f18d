/*
 * Lays out and paints the bottom filmstrip: the current photo's thumbnail centred, then neighbours
 * placed outward to the right and left until the edge or 25 photos per side. Thumbnail widths
 * follow each decoded thumbnail's aspect ratio; bitmaps are created lazily from the decode pool
 * and cached per index in stripBitmaps. Each new bitmap's creation time is recorded in a map,
 * which PaintFilmstrip prunes after 250 ms and reads for the fade-in. Marks are drawn over each
 * thumbnail in order: reject veil and cross, colour ribbon, heart, stars, then the selection
 * frame.
 */
#include "app/filmstrip.h"

#include <algorithm>
#include <map>

#include "base/clock.h"
#include "ui/hud_draw.h"
#include "viewer/hud_services.h"
#include "ui/draw.h"
#include "photo/catalog.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"

namespace {

constexpr D2D1_COLOR_F kStarGold{1, 0.82f, 0.3f, 1};
constexpr D2D1_COLOR_F kHeart{1, 0.33f, 0.4f, 1};
// The cap on neighbours per side, whatever the width.
constexpr int kMaxSide = 25;

// When each thumbnail bitmap was created, for its fade-in; entries live 250 ms.
std::map<ID2D1Bitmap*, double>& StripFadeStart() {
    // Keyed by raw bitmap pointer. The cached ComPtr in stripBitmaps keeps the bitmap alive while
    // its entry lasts, and PaintFilmstrip removes entries older than 250 ms.
    static std::map<ID2D1Bitmap*, double> starts;
    return starts;
}

bool UsableThumb(const Image& thumb) {
    // The byte count is computed in 64 bits so that width times height times 4 cannot wrap before
    // it is compared with the buffer size.
    uint64_t bytes = static_cast<uint64_t>(thumb.width) * thumb.height * 4;
    return thumb.ok && thumb.width > 0 && thumb.height > 0 && thumb.pixels.size() >= bytes;
}

// The thumbnail's bitmap, created from the pool's strip cache on first use.
ID2D1Bitmap* StripBitmap(int index, double now) {
    AppState& app = App();
    ComPtr<ID2D1Bitmap>& slot = app.stripBitmaps[index];
    // A cached bitmap is returned at once, so the decode pool is asked only until creation
    // succeeds.
    if (slot) return slot.Get();
    UiSurface s = CurrentUiSurface();
    if (!s.target) return nullptr;
    ImagePtr thumb = app.decodePool.GetThumb(index);
    if (!thumb || !UsableThumb(*thumb)) return nullptr;  // asked again on the next paint
    D2D1_BITMAP_PROPERTIES props = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
    if (FAILED(s.target->CreateBitmap(D2D1::SizeU(thumb->width, thumb->height), thumb->pixels.data(),
                                      4 * thumb->width, props, &slot))) {
        // A failed creation clears the slot so the next paint tries again.
        slot.Reset();
        return nullptr;
    }
    // Under reduced motion no start time is recorded, so StripFadeIn treats the bitmap as fully
    // in.
    if (!Viewer().reducedMotion) {
        StripFadeStart()[slot.Get()] = now;
        // Pushing stripFadeEndMs out keeps the animation timer repainting until the newest fade
        // has finished.
        app.animation.stripFadeEndMs = now + 250;
        StartAnimationTimer();
    }
    return slot.Get();
}

void FillRect(const D2D1_RECT_F& rect, const D2D1_COLOR_F& color) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.whiteBrush) return;
    s.whiteBrush->SetColor(color);
    s.target->FillRectangle(rect, s.whiteBrush);
}

D2D1_RECT_F ToRect(const ZoneRect& r) { return D2D1::RectF(r.left, r.top, r.right, r.bottom); }

}  // namespace

float FilmstripHeight() { return Dp(100); }
float FilmstripThumbHeight() { return Dp(60); }

float ThumbWidthFor(const Image* thumb, float scale) {
    // t is the 60 DIP thumbnail height in pixels. At scale 1, a 4000 by 3000 thumbnail gives 80, a
    // 6000 by 1000 panorama clamps to 120, and a 1000 by 3000 portrait clamps to 30.
    float t = 60 * scale;
    float w = 1.5f * t;
    // Only ok and a positive height are checked here, not the pixel buffer.
    if (thumb && thumb->ok && thumb->height > 0) {
        w = t * static_cast<float>(thumb->width) / static_cast<float>(thumb->height);
    }
    return std::clamp(w, 0.5f * t, 2 * t);
}

float FilmstripThumbWidth(int index) {
    ImagePtr thumb = App().decodePool.GetThumb(index);
    return ThumbWidthFor(thumb.get(), App().dpiScale);
}

std::vector<ZoneRect> LayoutFilmstrip(double width, double height, int current, int count, float scale,
                                      const std::function<float(int)>& thumbWidth) {
    std::vector<ZoneRect> rects;
    if (current < 0 || current >= count) return rects;
    auto dp = [scale](float v) { return v * scale; };
    const float W = static_cast<float>(width);
    // The thumbnails sit 4 DIP below the middle of the 100 DIP band. With height 800 at scale 1,
    // top is 724 and bottom is 784.
    const float top = static_cast<float>(height) - dp(100) + (dp(100) - dp(60)) / 2 + dp(4);
    const float bottom = top + dp(60);
    const float gap = dp(6);

    float wc = thumbWidth(current);
    float left = W / 2 - wc / 2;
    rects.push_back({current, left, top, left + wc, bottom});

    float x = left + wc + gap;
    // A neighbour is placed while its left edge is still inside the width, so the last one may run
    // past the right edge.
    for (int i = current + 1; i < count && i <= current + kMaxSide && x < W; ++i) {
        float w = thumbWidth(i);
        rects.push_back({i, x, top, x + w, bottom});
        x += w + gap;
    }
    float r = left - gap;
    // The left side stops once the running right edge reaches 0, so the last thumbnail placed may
    // start at a negative x.
    for (int j = current - 1; j >= 0 && j >= current - kMaxSide && r > 0; --j) {
        float w = thumbWidth(j);
        rects.push_back({j, r - w, top, r, bottom});
        r -= w + gap;
    }
    return rects;
}

std::vector<ZoneRect> FilmstripRects(double width, double height) {
    const AppState& app = App();
    return LayoutFilmstrip(width, height, app.list.current, static_cast<int>(app.list.photos.size()), app.dpiScale,
                           [](int i) { return FilmstripThumbWidth(i); });
}

StripSelection FilmstripSelection() { return {App().list.current, CompareLeftIndex()}; }

float FilmstripThumbOpacity(int index, const StripSelection& selected, OverlayZone hoverZone) {
    // The hover test compares zones, so a hovered thumbnail is fully opaque even when not
    // selected.
    if (selected.Has(index) || hoverZone == StripPhotoZone(index)) return 1.0f;
    return 0.62f;
}

float StripFadeIn(double now, double start) {
    if (start < 0) return 1.0f;
    // The fade rises linearly over 250 ms and clamps to 1 afterwards.
    return static_cast<float>(std::clamp((now - start) / 250.0, 0.0, 1.0));
}

StripStars LayoutStripStars(const ZoneRect& r, int rating, float scale) {
    auto dp = [scale](float v) { return v * scale; };
    StripStars stars;
    if (rating < 1) return stars;
    // Ratings above 5 show 5 stars.
    stars.count = std::min(rating, 5);
    stars.band = D2D1::RectF(r.left, r.bottom - dp(17), r.right, r.bottom);
    // Each star cell is at most 11 DIP. On an 80 DIP thumbnail with 3 stars it is 11, giving
    // radius 4.95 and centres at 8.5, 19.5 and 30.5 DIP from the left edge.
    float cell = std::min((r.right - r.left - dp(6)) / static_cast<float>(stars.count), dp(11));
    stars.radius = std::min(0.45f * cell, dp(5));
    for (int k = 0; k < stars.count; ++k) {
        stars.centres[static_cast<size_t>(k)] =
            D2D1::Point2F(r.left + dp(3) + (static_cast<float>(k) + 0.5f) * cell, r.bottom - dp(8));
    }
    return stars;
}

std::array<D2D1_POINT_2F, 4> RejectCross(const ZoneRect& r, float scale) {
    float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = 7 * scale;
    // Points 0 and 1 form one diagonal and points 2 and 3 the other.
    return {D2D1::Point2F(cx - d, cy - d), D2D1::Point2F(cx + d, cy + d), D2D1::Point2F(cx - d, cy + d),
            D2D1::Point2F(cx + d, cy - d)};
}

void PaintFilmstrip(double width, double height, float c) {
    AppState& app = App();
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // A dark gradient over the bottom 150 DIP, taller than the strip itself, reaching 70 percent
    // of c.
    FillVerticalFade(D2D1::RectF(0, H - Dp(150), W, H), 0, 0.7f * c);

    const double now = NowMs();
    auto& starts = StripFadeStart();
    // Expired fade records are removed before drawing, so lookups below find only bitmaps still
    // fading in.
    for (auto it = starts.begin(); it != starts.end();) {
        it = now - it->second > 250 ? starts.erase(it) : std::next(it);
    }
    const StripSelection selected = FilmstripSelection();

    for (const ZoneRect& zr : FilmstripRects(width, height)) {
        const int i = zr.id;
        const D2D1_RECT_F R = ToRect(zr);
        ID2D1Bitmap* bitmap = StripBitmap(i, now);
        auto start = bitmap ? starts.find(bitmap) : starts.end();
        float f = StripFadeIn(now, start == starts.end() ? -1.0 : start->second);
        // A faint placeholder shows behind a bitmap that is fading in and disappears as the bitmap
        // reaches full opacity.
        if (f < 1) FillRect(R, White((1 - f) * 0.08f * c));
        float o = FilmstripThumbOpacity(i, selected, app.animation.hoverZone);
        UiSurface s = CurrentUiSurface();
        if (bitmap && s.target) {
            s.target->DrawBitmap(bitmap, R, o * c * f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
        } else {
            // Without a bitmap, a placeholder box at the full placeholder strength stands in.
            FillRect(R, White(0.08f * c));
        }
        // The index check guards against a photo list that no longer matches the laid-out
        // rectangles.
        if (i >= 0 && i < static_cast<int>(app.list.photos.size())) {
            const PhotoEntry& entry = app.list.photos[static_cast<size_t>(i)];
            // A negative rating marks a rejected photo: it gets a dark veil and a reddish cross.
            if (entry.rating < 0) {
                FillRect(R, D2D1::ColorF(0, 0, 0, 0.55f * c));
                if (s.target && s.whiteBrush) {
                    s.whiteBrush->SetColor(D2D1::ColorF(1, 0.45f, 0.4f, 0.95f * c));
                    auto x = RejectCross(zr, app.dpiScale);
                    s.target->DrawLine(x[0], x[1], s.whiteBrush, Dp(2));
                    s.target->DrawLine(x[2], x[3], s.whiteBrush, Dp(2));
                }
            }
            DrawLabelRibbon(R, entry.label, c, 1);
            if (TheCatalog().IsFavorite(entry.path)) {
                DrawTextLine(L"\x2764", app.stripLabelFormat.Get(),
                             D2D1::RectF(R.left + Dp(2), R.top + Dp(2), R.left + Dp(16), R.top + Dp(16)), c, kHeart);
            }
            StripStars stars = LayoutStripStars(zr, entry.rating, app.dpiScale);
            if (stars.count > 0) {
                FillRect(stars.band, D2D1::ColorF(0, 0, 0, 0.45f * c));
                for (int k = 0; k < stars.count; ++k) {
                    const D2D1_POINT_2F& p = stars.centres[static_cast<size_t>(k)];
                    D2D1_COLOR_F gold = kStarGold;
                    gold.a = c;
                    DrawStar(p.x, p.y, stars.radius, gold, true);
                }
            }
        }
        if (selected.Has(i) && s.target && s.whiteBrush) {
            s.whiteBrush->SetColor(White(0.95f * c));
            // The selection frame lies 3 DIP outside the thumbnail on every side.
            D2D1_RECT_F frame = D2D1::RectF(R.left - Dp(3), R.top - Dp(3), R.right + Dp(3), R.bottom + Dp(3));
            s.target->DrawRoundedRectangle(D2D1::RoundedRect(frame, Dp(3), Dp(3)), s.whiteBrush, Dp(2));
        }
    }
}
