/*
 * Implements the drawing primitives and their pure geometry on whatever surface CurrentUiSurface
 * returns: a redirected surface when one is set, otherwise the one the hooks supply. Each drawing
 * call fetches the surface afresh and returns without drawing when the target or the brush it
 * needs is null. It then recolours one of the two shared brushes and issues Direct2D calls, so a
 * brush's colour never carries from one call to the next. All text passes through DrawClippedText,
 * which picks the heart-shape path, the sprite cache or plain DrawText. The frosted backdrop tries
 * a blurred copy of the device context and falls back to a tinted fill.
 */
#include "ui/draw.h"

#include <d2d1effects.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/hud_draw.h"
#include "ui/text_formats.h"
#include "ui/text_sprites.h"
#include "ui/ui_hooks.h"
#include "base/clock.h"
#include "base/easing.h"

using Microsoft::WRL::ComPtr;

namespace {

// {1FEB6D69-2FE6-4AC9-8C58-1D7F93E7A6A5}, declared here so no GUID library is needed.
constexpr GUID kGaussianBlurEffect{0x1feb6d69, 0x2fe6, 0x4ac9, {0x8c, 0x58, 0x1d, 0x7f, 0x93, 0xe7, 0xa6, 0xa5}};

// A function-local static, so it exists before any caller reaches it; an empty optional means the
// hooks' surface is used.
std::optional<UiSurface>& Redirected() {
    static std::optional<UiSurface> surface;
    return surface;
}

// Replaces the alpha rather than scaling it; callers that want the colour's own alpha kept
// multiply it in themselves, as DrawTextInRect does.
D2D1_COLOR_F WithAlpha(D2D1_COLOR_F color, float alpha) {
    color.a = alpha;
    return color;
}

D2D1_ROUNDED_RECT Rounded(const D2D1_RECT_F& rect, float radius) { return {rect, radius, radius}; }

constexpr wchar_t kHeartCharacter = L'\x2764';

// One-line text with hearts in it: the UI faces of the Chinese UIs have no
// heart and the fallback finds none, so each heart is laid out as the font has
// it (its advance keeps every measurement of the text as it was) but drawn
// invisibly, and a heart shape in the text's brush is filled over its cell.
// The cell is found by measuring the text before it, not by hit-testing,
// which some DirectWrite implementations lack. False when the layout cannot
// be made or wraps; the caller then draws the text plainly.
bool DrawTextWithHeartShapes(ID2D1RenderTarget* target, const std::wstring& text, IDWriteTextFormat* format,
                             const D2D1_RECT_F& rect, ID2D1Brush* brush) {
    IDWriteFactory* factory = CurrentUiHost().dwriteFactory;
    // Without a factory no layout can be made, so the caller falls back to plain DrawText, which
    // leaves the heart to font fallback.
    if (!factory) return false;
    ComPtr<IDWriteTextLayout> layout;
    // The layout gets the rectangle's width and height as its maximum size, so it wraps exactly
    // where DrawText would in the same rectangle.
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format,
                                         rect.right - rect.left, rect.bottom - rect.top, &layout)))
        return false;
    DWRITE_TEXT_METRICS metrics{};
    // Hearts are placed below by measuring the text before them as one line, so a wrapped layout
    // would put them in the wrong cells.
    if (FAILED(layout->GetMetrics(&metrics)) || metrics.lineCount != 1) return false;
    ComPtr<ID2D1SolidColorBrush> invisible;
    // A fully transparent drawing effect hides the glyph but keeps its advance, so every other
    // character stays where the font puts it.
    if (FAILED(target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 0), &invisible))) return false;
    // Searching again from i + 1 finds adjacent hearts one by one; each heart is a single UTF-16
    // unit, hence the range length of 1.
    for (size_t i = text.find(kHeartCharacter); i != std::wstring::npos; i = text.find(kHeartCharacter, i + 1))
        layout->SetDrawingEffect(invisible.Get(), {static_cast<UINT32>(i), 1});
    target->DrawTextLayout(D2D1::Point2F(rect.left, rect.top), layout.Get(), brush, D2D1_DRAW_TEXT_OPTIONS_CLIP);
    // The heart is sized from the font size: a 20-pixel font gives radius 7.2, a shape about 14.4
    // pixels wide, centred at 52 % of the line box's height.
    const float radius = 0.36f * format->GetFontSize();
    const float cy = rect.top + metrics.top + metrics.height * 0.52f;
    for (size_t i = text.find(kHeartCharacter); i != std::wstring::npos; i = text.find(kHeartCharacter, i + 1)) {
        // The cell is the difference of two prefix widths: if "ab" measures 14 and "ab" plus the
        // heart measures 30, the cell is 16 wide and the heart is centred 8 past 14. A cell
        // narrower than the heart's diameter centres it at before + radius, so the shape starts at
        // the cell's left edge; metrics.left adds the layout's alignment offset.
        const float before = i == 0 ? 0 : MeasureTextWidth(text.substr(0, i), format);
        const float cell = MeasureTextWidth(text.substr(0, i + 1), format) - before;
        FillHeart(brush, rect.left + metrics.left + before + std::max(cell, 2 * radius) / 2, cy, radius);
    }
    return true;
}

}  // namespace

// One hooks object for the process, created on first use.
UiHooks& TheUiHooks() {
    static UiHooks hooks;
    return hooks;
}

// Read on every call, so a changed scale or factory takes effect on the next draw without notice.
UiHost CurrentUiHost() { return TheUiHooks().host(); }

// At scale 1.5, Dp(14) gives 21 pixels.
float Dp(float dip) { return dip * CurrentUiHost().scale; }

void InvalidateMain() {
    // FALSE leaves the background unerased, since every paint redraws the whole client area
    // itself.
    if (HWND window = CurrentUiHost().window) InvalidateRect(window, nullptr, FALSE);
}

SIZE ClientSize() {
    RECT rc{};
    if (HWND window = CurrentUiHost().window) GetClientRect(window, &rc);
    // Each side is clamped to 1 so callers never divide by zero or build empty bitmaps; with no
    // window the answer is 1 × 1.
    return {std::max<LONG>(rc.right - rc.left, 1), std::max<LONG>(rc.bottom - rc.top, 1)};
}

bool RectContains(float left, float top, float right, float bottom, int x, int y) {
    // Half-open on the right and bottom, so a point on an edge shared by two adjacent rectangles
    // hits only one of them.
    return left <= x && x < right && top <= y && y < bottom;
}

UiSurface CurrentUiSurface() {
    // A redirection, when set, always wins over the hooks' surface.
    if (Redirected()) return *Redirected();
    return TheUiHooks().surface();
}

void RedirectUiSurface(const UiSurface* surface) {
    // The surface is copied into the static, so the caller's object may go away; null drops the
    // redirection.
    if (surface) Redirected() = *surface;
    else Redirected().reset();
}

// Records any redirection already in place, so nested scopes each restore their own predecessor
// when destroyed.
ScopedUiSurface::ScopedUiSurface(const UiSurface& surface) : hadRedirect_(Redirected().has_value()) {
    if (hadRedirect_) previous_ = *Redirected();
    Redirected() = surface;
}

// Restores the saved redirection, or clears it when there was none before.
ScopedUiSurface::~ScopedUiSurface() { RedirectUiSurface(hadRedirect_ ? &previous_ : nullptr); }

float FadeProgressAt(double nowMs, double startMs, bool closing, bool reducedMotion) {
    // t rises linearly over 250 ms and is clamped, so it is 0 before the start and 1 from 250 ms
    // on; reduced motion jumps straight to 1. Closing runs the same curve from 1 back to 0.
    double t = reducedMotion ? 1.0 : std::clamp((nowMs - startMs) / 250.0, 0.0, 1.0);
    return static_cast<float>(EaseInOutCubic(closing ? 1.0 - t : t));
}

float FadeProgress(double startMs, bool closing) {
    return FadeProgressAt(NowMs(), startMs, closing, CurrentUiHost().reducedMotion);
}

D2D1_MATRIX_3X2_F CardScaleTransform(const D2D1_RECT_F& card, float progress) {
    // The scale runs from 0.96 at progress 0 to 1 at progress 1, and the translation keeps the
    // centre fixed: for a centre at (200, 100) and progress 0, s is 0.96 and the offset is (8, 4).
    float s = 0.96f + 0.04f * progress;
    float cx = (card.left + card.right) / 2;
    float cy = (card.top + card.bottom) / 2;
    return D2D1::Matrix3x2F(s, 0, 0, s, cx - s * cx, cy - s * cy);
}

D2D1_COLOR_F ButtonFillColor(bool primary, bool hovered, float opacity, bool enabled) {
    // Hover lifts the colour only when enabled; disabled buttons draw at 40 % alpha. The primary
    // fill is the accent blue plus any lift, the secondary one a 10 % white wash.
    float lift = hovered && enabled ? 0.06f : 0.0f;
    float dim = enabled ? 1.0f : 0.4f;
    if (primary) return {0.04f + lift, 0.52f + lift, 1.0f, opacity * dim};
    return White((0.10f + lift) * opacity * dim);
}

CheckMarkGeometry CheckIndicatorGeometry(const D2D1_RECT_F& rect, bool circle, float scale) {
    float w = rect.right - rect.left;
    CheckMarkGeometry g{};
    // A circle gets half its width as radius, which makes it round; a box gets 28 % of its width,
    // capped at 5 DIP.
    g.radius = circle ? w * 0.5f : std::min(w * 0.28f, 5.0f * scale);
    // A check mark designed in a 20-unit box, stretched to the indicator.
    float k = scale > 0 ? w / (20.0f * scale) : 0;
    auto u = [&](float n) { return n * scale * k; };
    float cy = (rect.top + rect.bottom) / 2;
    g.points = {D2D1::Point2F(rect.left + u(5), cy), D2D1::Point2F(rect.left + u(9), cy + u(4)),
                D2D1::Point2F(rect.left + u(15.5f), cy - u(4.5f))};
    // The stroke is never thinner than 0.8 times 2 DIP, however small the box.
    g.strokeWidth = 2.0f * scale * std::max(0.8f, k);
    return g;
}

PixelRegion FrostedSourceRegion(const D2D1_RECT_F& rect, float sigma, float clientWidth, float clientHeight) {
    // Three sigmas cover the pixels a Gaussian blur reads; for the rectangle (10, 10, 110, 60) and
    // sigma 8, m is 24 and the region is (0, 0, 134, 84) in a large enough client.
    float m = sigma * 3;
    PixelRegion r;
    // The casts truncate toward zero after the clamp, so the edges are whole pixels inside the
    // client area.
    r.left = static_cast<int>(std::max(rect.left - m, 0.0f));
    r.top = static_cast<int>(std::max(rect.top - m, 0.0f));
    r.right = static_cast<int>(std::min(rect.right + m, clientWidth));
    r.bottom = static_cast<int>(std::min(rect.bottom + m, clientHeight));
    return r;
}

MessageParts SplitMessage(const std::wstring& text) {
    // Only the first line feed splits; any later ones stay in the body, and text without one has
    // an empty body.
    size_t feed = text.find(L'\n');
    if (feed == std::wstring::npos) return {text, {}};
    return {text.substr(0, feed), text.substr(feed + 1)};
}

CenteredMessageLayout LayoutCenteredMessage(const D2D1_RECT_F& rect, bool hasBody, float bodyHeight, float scale) {
    float cy = (rect.top + rect.bottom) / 2;
    // The block is the 28-DIP title plus, with a body, an 8-DIP gap and the body. Example: a
    // 200-pixel rectangle at scale 1 with a 40-pixel body gives block 76 and t = 62, the title at
    // 62–90 and the body at 98–142, inset 24 on each side.
    float block = hasBody ? 8 * scale + bodyHeight : 0;
    float t = cy - (28 * scale + block) / 2;
    CenteredMessageLayout layout{};
    layout.title = D2D1::RectF(rect.left, t, rect.right, t + 28 * scale);
    if (hasBody) {
        layout.body = D2D1::RectF(rect.left + 24 * scale, t + 36 * scale, rect.right - 24 * scale,
                                  t + 36 * scale + bodyHeight + 4 * scale);
    }
    return layout;
}

void DrawClippedText(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect,
                     ID2D1Brush* brush) {
    // Copied once, so the target and the sprite cache's owner and generation all come from the
    // same surface.
    const UiSurface surface = CurrentUiSurface();
    ID2D1RenderTarget* target = surface.target;
    // Returns before the clip is pushed, so every push below is matched by the pop at the end.
    if (!target || !format || !brush || rect.right <= rect.left || rect.bottom <= rect.top) return;
    target->PushAxisAlignedClip(rect, D2D1_ANTIALIAS_MODE_ALIASED);
    // Text with a heart bypasses the sprite cache and goes straight to the heart-shape path.
    if (text.find(kHeartCharacter) != std::wstring::npos) {
        if (!DrawTextWithHeartShapes(target, text, format, rect, brush))
            target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, rect, brush,
                             D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
    } else if (!DrawTextFromSprite(target, surface.resourceOwner, surface.deviceGeneration, text, format, rect,
                                   brush)) {
        target->DrawText(text.c_str(), static_cast<UINT32>(text.size()), format, rect, brush,
                         D2D1_DRAW_TEXT_OPTIONS_CLIP, DWRITE_MEASURING_MODE_NATURAL);
    }
    target->PopAxisAlignedClip();
}

void DrawTextInRect(const std::wstring& text, int slot, const D2D1_RECT_F& rect, float opacity,
                    const D2D1_COLOR_F& color) {
    // Empty text returns early; the colour's own alpha is kept and multiplied by the opacity.
    if (text.empty()) return;
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    s.uiBrush->SetColor(WithAlpha(color, color.a * opacity));
    DrawClippedText(text, GetTextFormat(slot), rect, s.uiBrush);
}

void DrawTextLine(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect, float opacity,
                  const D2D1_COLOR_F& color) {
    if (!format) return;
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.whiteBrush) return;
    // Uses the white brush rather than the UI brush, so a caller may hold the UI brush's colour
    // across a text draw.
    s.whiteBrush->SetColor(D2D1::ColorF(color.r, color.g, color.b, color.a * opacity));
    DrawClippedText(text, format, rect, s.whiteBrush);
}

void DrawWrappedTextLine(const std::wstring& text, IDWriteTextFormat* format, const D2D1_RECT_F& rect,
                         float wrapWidth, float opacity, const D2D1_COLOR_F& color) {
    UiSurface s = CurrentUiSurface();
    IDWriteFactory* factory = CurrentUiHost().dwriteFactory;
    if (!format || !factory || !s.target || !s.whiteBrush || text.empty()) return;
    // An empty or inverted rectangle or a non-positive wrap width draws nothing.
    if (rect.right <= rect.left || rect.bottom <= rect.top || wrapWidth <= 0) return;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, wrapWidth,
                                         rect.bottom - rect.top, &layout)))
        return;
    layout->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
    s.whiteBrush->SetColor(D2D1::ColorF(color.r, color.g, color.b, color.a * opacity));
    // Centres the wrapWidth-wide block in the rectangle: a rectangle from 0 to 300 with wrapWidth
    // 200 puts the origin at x = 50.
    const D2D1_POINT_2F origin = D2D1::Point2F((rect.left + rect.right - wrapWidth) / 2, rect.top);
    s.target->PushAxisAlignedClip(rect, D2D1_ANTIALIAS_MODE_ALIASED);
    s.target->DrawTextLayout(origin, layout.Get(), s.whiteBrush, D2D1_DRAW_TEXT_OPTIONS_CLIP);
    s.target->PopAxisAlignedClip();
}

// Needed after DrawCardBackdrop, which leaves the card's scale transform on the target.
void ResetTransform() {
    if (ID2D1RenderTarget* target = CurrentUiSurface().target) target->SetTransform(D2D1::Matrix3x2F::Identity());
}

void DrawCardBackdrop(double width, double height, const D2D1_RECT_F& card, float progress) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    // The dimming covers the whole window at half the progress and is drawn before the transform
    // is set, so it does not scale.
    s.uiBrush->SetColor(D2D1::ColorF(0, 0, 0, 0.5f * progress));
    s.target->FillRectangle(D2D1::RectF(0, 0, static_cast<float>(width), static_cast<float>(height)), s.uiBrush);
    // Set before the panel so the card and everything the caller draws afterwards shrink about the
    // card's centre during the fade.
    s.target->SetTransform(CardScaleTransform(card, progress));
    s.uiBrush->SetColor(WithAlpha(kPanelDark, progress));
    s.target->FillRoundedRectangle(Rounded(card, Dp(14)), s.uiBrush);
    s.uiBrush->SetColor(White(0.08f * progress));
    s.target->DrawRoundedRectangle(Rounded(card, Dp(14)), s.uiBrush, Dp(1));
}

void DrawButton(const D2D1_RECT_F& rect, const std::wstring& label, bool primary, bool hovered, float opacity,
                bool enabled) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    s.uiBrush->SetColor(ButtonFillColor(primary, hovered, opacity, enabled));
    s.target->FillRoundedRectangle(Rounded(rect, Dp(8)), s.uiBrush);
    // Text slot 6 for the label; a disabled label draws at 40 % of the opacity.
    DrawTextLine(label, GetTextFormat(6), rect, opacity * (enabled ? 1.0f : 0.4f), White(1));
}

void DrawCheckIndicator(const D2D1_RECT_F& rect, bool checked, float opacity, bool circle) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    CheckMarkGeometry g = CheckIndicatorGeometry(rect, circle, CurrentUiHost().scale);
    // Unchecked draws only a 45 % white outline; checked fills accent blue, then a white dot for a
    // circle or the two-stroke mark for a box.
    if (!checked) {
        s.uiBrush->SetColor(White(0.45f * opacity));
        s.target->DrawRoundedRectangle(Rounded(rect, g.radius), s.uiBrush, Dp(1.5f));
        return;
    }
    s.uiBrush->SetColor(WithAlpha(kAccentBlue, opacity));
    s.target->FillRoundedRectangle(Rounded(rect, g.radius), s.uiBrush);
    s.uiBrush->SetColor(White(opacity));
    float w = rect.right - rect.left;
    if (circle) {
        D2D1_POINT_2F centre = D2D1::Point2F((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        // The dot's radius is 20 % of the width, so its diameter is 40 % of the indicator.
        s.target->FillEllipse(D2D1::Ellipse(centre, w * 0.2f, w * 0.2f), s.uiBrush);
        return;
    }
    s.target->DrawLine(g.points[0], g.points[1], s.uiBrush, g.strokeWidth);
    s.target->DrawLine(g.points[1], g.points[2], s.uiBrush, g.strokeWidth);
}

void DrawPanel(const D2D1_RECT_F& rect, float radius, float opacity) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    // Fill at 94 % of the opacity, then a 1-DIP 8 % white border.
    s.uiBrush->SetColor(WithAlpha(kPanelDark, 0.94f * opacity));
    s.target->FillRoundedRectangle(Rounded(rect, radius), s.uiBrush);
    s.uiBrush->SetColor(White(0.08f * opacity));
    s.target->DrawRoundedRectangle(Rounded(rect, radius), s.uiBrush, Dp(1));
}

void DrawHoverHighlight(const D2D1_RECT_F& rect, float opacity) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    s.uiBrush->SetColor(White(0.06f * opacity));
    s.target->FillRoundedRectangle(Rounded(rect, Dp(8)), s.uiBrush);
}

namespace {

// The blurred and tinted path; false when any step fails, before anything was drawn.
bool DrawFrosted(const UiSurface& s, const PixelRegion& region, const D2D1_RECT_F& rect, float radius,
                 const D2D1_COLOR_F& tint, float sigma, float opacity) {
    ID2D1DeviceContext* dc = s.context;
    // The copy matches the region pixel for pixel; 96 DPI makes one bitmap DIP one pixel.
    D2D1_SIZE_U size = D2D1::SizeU(static_cast<UINT32>(region.right - region.left),
                                   static_cast<UINT32>(region.bottom - region.top));
    D2D1_BITMAP_PROPERTIES1 props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_NONE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96.0f, 96.0f);
    ComPtr<ID2D1Bitmap1> copy;
    if (FAILED(dc->CreateBitmap(size, nullptr, 0, props, &copy))) return false;
    D2D1_POINT_2U origin = D2D1::Point2U(0, 0);
    D2D1_RECT_U source = D2D1::RectU(static_cast<UINT32>(region.left), static_cast<UINT32>(region.top),
                                     static_cast<UINT32>(region.right), static_cast<UINT32>(region.bottom));
    // Takes the pixels already drawn in the region, before anything of this backdrop is drawn.
    if (FAILED(copy->CopyFromRenderTarget(&origin, dc, &source))) return false;
    ComPtr<ID2D1Effect> blur;
    if (FAILED(dc->CreateEffect(kGaussianBlurEffect, &blur)) || !blur) return false;
    blur->SetInput(0, copy.Get());
    if (FAILED(blur->SetValue(D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, sigma))) return false;
    // A hard border keeps the blurred output to the bounds of the copied region.
    if (FAILED(blur->SetValue(D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD))) return false;
    ComPtr<ID2D1Factory> factory;
    dc->GetFactory(&factory);
    ComPtr<ID2D1RoundedRectangleGeometry> mask;
    // The rounded geometry becomes the layer's mask, so both the blurred image and the tint are
    // cut to the rounded shape.
    if (!factory || FAILED(factory->CreateRoundedRectangleGeometry(Rounded(rect, radius), &mask))) return false;
    ComPtr<ID2D1Image> output;
    blur->GetOutput(&output);
    if (!output) return false;
    // The layer applies the opacity to everything drawn inside it, the blur and the tint together.
    D2D1_LAYER_PARAMETERS1 layer = D2D1::LayerParameters1(D2D1::InfiniteRect(), mask.Get(),
                                                          D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                                          D2D1::IdentityMatrix(), opacity, nullptr,
                                                          D2D1_LAYER_OPTIONS1_NONE);
    dc->PushLayer(layer, nullptr);
    // Drawn back at the region's origin so the blurred pixels line up with the ones they were
    // copied from.
    D2D1_POINT_2F at = D2D1::Point2F(static_cast<float>(region.left), static_cast<float>(region.top));
    dc->DrawImage(output.Get(), &at, nullptr, D2D1_INTERPOLATION_MODE_LINEAR, D2D1_COMPOSITE_MODE_SOURCE_OVER);
    s.uiBrush->SetColor(tint);
    // The tint fills the whole rectangle, and the mask rounds its corners.
    dc->FillRectangle(rect, s.uiBrush);
    dc->PopLayer();
    return true;
}

}  // namespace

void DrawFrostedBackdrop(const D2D1_RECT_F& rect, float radius, const D2D1_COLOR_F& tint, float sigma,
                         float opacity) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.uiBrush) return;
    // A surface width or height of 0 means the main window's client size is used.
    float clientWidth = s.clientWidth, clientHeight = s.clientHeight;
    if (clientWidth <= 0 || clientHeight <= 0) {
        SIZE client = ClientSize();
        clientWidth = static_cast<float>(client.cx);
        clientHeight = static_cast<float>(client.cy);
    }
    PixelRegion region = FrostedSourceRegion(rect, sigma, clientWidth, clientHeight);
    // Blurring needs a device context, hardware rendering and a non-empty region; any failure
    // inside DrawFrosted falls through to the plain fill.
    if (s.context && !s.softwareRender && !region.Empty() &&
        DrawFrosted(s, region, rect, radius, tint, sigma, opacity))
        return;
    // The fallback replaces the tint's alpha with the opacity, whereas the blurred path draws the
    // tint as given inside a layer of that opacity.
    s.uiBrush->SetColor(WithAlpha(tint, opacity));
    s.target->FillRoundedRectangle(Rounded(rect, radius), s.uiBrush);
}

void DrawCenteredMessage(const D2D1_RECT_F& rect, const std::wstring& text, float opacity) {
    MessageParts parts = SplitMessage(text);
    bool hasBody = !parts.body.empty();
    // The body is measured 48 DIP narrower, matching the 24-DIP insets LayoutCenteredMessage gives
    // the body rectangle; title slot 14, body slot 13.
    float bodyHeight = hasBody ? MeasureSlotTextHeight(parts.body, 13, rect.right - rect.left - Dp(48)) : 0;
    CenteredMessageLayout layout = LayoutCenteredMessage(rect, hasBody, bodyHeight, CurrentUiHost().scale);
    DrawTextLine(parts.title, GetTextFormat(14), layout.title, opacity, White(1));
    if (hasBody) DrawTextInRect(parts.body, 13, layout.body, opacity, White(0.6f));
}
