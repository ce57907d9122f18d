/*
 * Shared Direct2D drawing for the overlay's small marks: label colours and the ribbon, stars,
 * hearts, polygons, a black vertical fade and rating badge text. The shapes go through
 * DrawClosedPath, which builds one closed path geometry from a point list and fills or strokes it.
 * The point lists come from pure geometry functions so they can be checked without a target.
 * Drawing calls read the current surface from CurrentUiSurface, recolour its shared white brush
 * and do nothing when the surface has no target. The fade keeps two gradient brushes in a static
 * cache tied to the device generation and the target.
 */
#include "ui/hud_draw.h"

#include <wrl/client.h>

#include <cmath>
#include <numbers>
#include <span>

#include "i18n/translate.h"
#include "ui/draw.h"

using Microsoft::WRL::ComPtr;

namespace {

struct LabelRow {
    const wchar_t* english;
    const wchar_t* chinese;
    // Straight colour with alpha 1; DrawLabelRibbon replaces the alpha with its opacity.
    D2D1_COLOR_F color;
};

constexpr LabelRow kLabelRows[] = {
    {L"red", L"\x7EA2", {0.93f, 0.30f, 0.27f, 1}},     // 红
    {L"yellow", L"\x9EC4", {0.96f, 0.80f, 0.25f, 1}},  // 黄
    {L"green", L"\x7EFF", {0.36f, 0.75f, 0.38f, 1}},   // 绿
    {L"blue", L"\x84DD", {0.30f, 0.56f, 0.95f, 1}},    // 蓝
    {L"purple", L"\x7D2B", {0.66f, 0.42f, 0.88f, 1}},  // 紫
};

// A closed, filled or outlined path through the points; nothing when the
// geometry cannot be made.
void DrawClosedPath(ID2D1RenderTarget* target, ID2D1Brush* brush, std::span<const D2D1_POINT_2F> points, bool filled,
                    float strokeWidth) {
    // points must hold at least one point, since the first is read unconditionally; every caller
    // passes three or more.
    ComPtr<ID2D1Factory> factory;
    target->GetFactory(&factory);
    ComPtr<ID2D1PathGeometry> path;
    if (!factory || FAILED(factory->CreatePathGeometry(&path))) return;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(path->Open(&sink))) return;
    sink->BeginFigure(points[0], filled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW);
    // AddLines takes every point after the first, and EndFigure closes the last back to the first,
    // so no point needs repeating.
    sink->AddLines(points.data() + 1, static_cast<UINT32>(points.size() - 1));
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    if (FAILED(sink->Close())) return;
    if (filled) target->FillGeometry(path.Get(), brush);
    else target->DrawGeometry(path.Get(), brush, strokeWidth);
}

// The two gradient brushes of FillVerticalFade, made again for a new device or target.
struct FadeBrushes {
    // Lazily made: the first fade of each direction creates its brush, which is then reused for
    // every rectangle.
    ComPtr<ID2D1LinearGradientBrush> darkTop, darkBottom;
    // A change in either generation or target pointer throws both brushes away, since brushes
    // belong to the target that made them.
    uint32_t generation = 0;
    ID2D1RenderTarget* target = nullptr;
};

ComPtr<ID2D1LinearGradientBrush> MakeFadeBrush(ID2D1RenderTarget* target, float startAlpha, float endAlpha) {
    // The gradient runs from startAlpha to endAlpha of opaque black; callers only use 1 to 0 or 0
    // to 1 and scale the result with the brush opacity.
    D2D1_GRADIENT_STOP stops[] = {{0, D2D1::ColorF(0, 0, 0, startAlpha)}, {1, D2D1::ColorF(0, 0, 0, endAlpha)}};
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, &collection)))
        return nullptr;
    ComPtr<ID2D1LinearGradientBrush> brush;
    // The brush is laid out along the unit vertical 0..1; FillVerticalFade moves the end points
    // onto each rectangle.
    target->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(D2D1::Point2F(), D2D1::Point2F(0, 1)),
                                      collection.Get(), &brush);
    return brush;
}

}  // namespace

bool LabelColor(const std::wstring& label, D2D1_COLOR_F& color) {
    // Only ASCII letters are lowered; the Chinese names need no case folding.
    std::wstring lower = label;
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    // The first table row that matches wins, so "Red and green" gives red.
    for (const LabelRow& row : kLabelRows) {
        if (lower.find(row.english) != std::wstring::npos || lower.find(row.chinese) != std::wstring::npos) {
            color = row.color;
            return true;
        }
    }
    return false;
}

std::array<D2D1_POINT_2F, 5> LabelRibbonPoints(const D2D1_RECT_F& rect, float unit) {
    // All sizes are multiples of unit: with unit 1.5 the ribbon is 12 wide and 18 tall, set 24 in
    // from the right and 7.5 down from the top.
    float x0 = rect.right - 16 * unit;
    float y0 = rect.top + 5 * unit;
    // The last two points cut a notch 3 units up into the bottom edge, which gives the bookmark
    // its forked end.
    return {D2D1::Point2F(x0, y0), D2D1::Point2F(x0 + 8 * unit, y0), D2D1::Point2F(x0 + 8 * unit, y0 + 12 * unit),
            D2D1::Point2F(x0 + 4 * unit, y0 + 9 * unit), D2D1::Point2F(x0, y0 + 12 * unit)};
}

void DrawLabelRibbon(const D2D1_RECT_F& rect, const std::wstring& label, float opacity, float size) {
    D2D1_COLOR_F color = White(1);
    // The neutral label keeps the white set above; any other label must name a colour or nothing
    // is drawn.
    if (label != L"__neutral" && !LabelColor(label, color)) return;
    color.a = opacity;
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.whiteBrush) return;
    s.whiteBrush->SetColor(color);
    auto points = LabelRibbonPoints(rect, size * CurrentUiHost().scale);
    DrawClosedPath(s.target, s.whiteBrush, points, true, 0);
}

std::array<D2D1_POINT_2F, 10> StarOutlinePoints(float cx, float cy, float radius) {
    std::array<D2D1_POINT_2F, 10> points{};
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees starting at -90; with y pointing down on screen, i = 0 lands
        // straight above the centre at (cx, cy - radius).
        double angle = (i * 36.0 - 90.0) * std::numbers::pi / 180.0;
        // Even points are the tips, odd points the inner corners at 0.55 of the radius.
        double r = i % 2 == 0 ? radius : 0.55 * radius;
        points[static_cast<size_t>(i)] = D2D1::Point2F(static_cast<float>(cx + std::cos(angle) * r),
                                                       static_cast<float>(cy + std::sin(angle) * r));
    }
    return points;
}

void DrawStar(float cx, float cy, float radius, const D2D1_COLOR_F& color, bool filled) {
    UiSurface s = CurrentUiSurface();
    if (!s.target || !s.whiteBrush) return;
    s.whiteBrush->SetColor(color);
    auto points = StarOutlinePoints(cx, cy, radius);
    DrawClosedPath(s.target, s.whiteBrush, points, filled, Dp(1.2f));
}

std::array<D2D1_POINT_2F, kHeartPointCount> HeartOutlinePoints(float cx, float cy, float radius) {
    // The classic heart curve: x = 16 sin^3 t, y = 13 cos t - 5 cos 2t - 2 cos 3t - cos 4t
    // (y up), 32 wide; its lobes top out near y = 12 and its tip sits at y = -17,
    // so the middle of that span (y = -2.5) is put on the centre.
    std::array<D2D1_POINT_2F, kHeartPointCount> points{};
    // The curve's x runs from -16 to 16, so dividing the radius by 16 makes the heart exactly two
    // radii wide.
    const double unit = radius / 16.0;
    for (size_t i = 0; i < kHeartPointCount; ++i) {
        // t = 0 gives x = 0 and y = 13 - 5 - 2 - 1 = 5, the dip between the lobes, so the outline
        // starts there; t = pi gives y = -17, the tip.
        const double t = 2 * std::numbers::pi * static_cast<double>(i) / kHeartPointCount;
        const double s = std::sin(t);
        const double x = 16 * s * s * s;
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // Screen y is flipped and shifted by 2.5: the dip lands 7.5 units above cy and the tip
        // 14.5 units below it.
        points[i] = D2D1::Point2F(static_cast<float>(cx + x * unit), static_cast<float>(cy - (y + 2.5) * unit));
    }
    return points;
}

void FillHeart(ID2D1Brush* brush, float cx, float cy, float radius) {
    UiSurface s = CurrentUiSurface();
    // A zero or negative radius draws nothing rather than a degenerate or mirrored heart.
    if (!s.target || !brush || radius <= 0) return;
    auto points = HeartOutlinePoints(cx, cy, radius);
    DrawClosedPath(s.target, brush, points, true, 0);
}

void FillPolygon(std::span<const D2D1_POINT_2F> points, const D2D1_COLOR_F& color) {
    UiSurface s = CurrentUiSurface();
    // Fewer than three points cannot enclose an area, so nothing is drawn.
    if (!s.target || !s.whiteBrush || points.size() < 3) return;
    s.whiteBrush->SetColor(color);
    DrawClosedPath(s.target, s.whiteBrush, points, true, 0);
}

void FillVerticalFade(const D2D1_RECT_F& rect, float topAlpha, float bottomAlpha) {
    static FadeBrushes brushes;
    UiSurface s = CurrentUiSurface();
    if (!s.target) return;
    uint32_t generation = s.deviceGeneration;
    // The cache is reset before use whenever the device generation or target differs from the one
    // the brushes were made for.
    if (brushes.generation != generation || brushes.target != s.target) {
        brushes = FadeBrushes{};
        brushes.generation = generation;
        brushes.target = s.target;
    }
    // Equal alphas pick the darkTop brush.
    bool darkTop = topAlpha >= bottomAlpha;
    ComPtr<ID2D1LinearGradientBrush>& brush = darkTop ? brushes.darkTop : brushes.darkBottom;
    if (!brush) brush = darkTop ? MakeFadeBrush(s.target, 1, 0) : MakeFadeBrush(s.target, 0, 1);
    if (!brush) return;
    // The end points are set on every call because one brush serves rectangles at different
    // heights.
    brush->SetStartPoint(D2D1::Point2F(0, rect.top));
    brush->SetEndPoint(D2D1::Point2F(0, rect.bottom));
    // The larger alpha becomes the brush opacity: top 0.6 and bottom 0 draws 0.6 black at the top
    // fading to clear at the bottom.
    brush->SetOpacity(std::max(topAlpha, bottomAlpha));
    s.target->FillRectangle(rect, brush.Get());
}

std::wstring RatingBadgeText(int rating) {
    if (rating < 0) return Tr(L"已拒绝");
    std::wstring text;
    // Ratings above five are clamped, so 7 shows five filled marks; 0 shows five empty ones.
    int filled = std::min(rating, 5);
    for (int i = 0; i < 5; ++i) text += i < filled ? L'\x2605' : L'\x2606';
    return text;
}
