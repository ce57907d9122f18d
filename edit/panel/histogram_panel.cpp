// The adjust tab's histogram: taking the worker's results, sending requests
// when the recipe changed, the fade and the drawing. See histogram_panel.h.
#include "edit/panel/histogram_panel.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ui/draw.h"
#include "base/clock.h"
#include "edit/engine/histogram_worker.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/filters_tab.h"
#include "edit/panel/histogram_heights.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

using Microsoft::WRL::ComPtr;

namespace {

// Red, green and blue, in the order of the heights; the alpha set here is replaced with 0.55 × u
// when drawn.
constexpr D2D1_COLOR_F kChannelColors[3] = {
    {1.0f, 0.3f, 0.27f, 1}, {0.25f, 0.86f, 0.38f, 1}, {0.22f, 0.52f, 1.0f, 1}};

}  // namespace

// Blends histFrom towards histTo by the fade progress, so with no fade running (histFadeStart
// below 0) or with reduced motion t is 1 and out is exactly histTo.
void AnimatedHistogram(float* out) {
    const EditSession& s = TheEditSession();
    const double t = HistogramFadeProgress(NowMs(), s.histFadeStart, Viewer().reducedMotion);
    BlendHistogramHeights(s.histFrom.data(), s.histTo.data(), t, out, kHistogramHeights);
}

// The result is matched to the buffer by pointer identity only: it is kept only when its source is
// the very address passed in.
bool AcceptHistogramResult(HistogramResult result, const void* buffer) {
    if (!buffer || result.source != buffer) return false;
    EditSession& s = TheEditSession();
    // The heights on screen now, mid-fade or not, become the new start, so a result arriving
    // during a fade continues from what is visible rather than jumping; this has to run before
    // histTo is overwritten, since it reads histTo.
    AnimatedHistogram(s.histFrom.data());
    const HistogramSet& set = result.final;
    // Each channel's 256 heights fill its own third of histTo: red at 0, green at 256, blue at
    // 512.
    for (int c = 0; c < 3; ++c)
        HistogramDisplayValues(set.bins[c].data(), set.pixelCount, s.histTo.data() + c * kHistogramLevels);
    s.histogram = std::move(result);
    s.histogramShown = true;
    s.histFadeStart = NowMs();
    StartAnimationTimer();
    return true;
}

void RefreshEditHistogram() {
    EditSession& s = TheEditSession();
    HistogramResult result;
    // A finished result is taken even off the adjust tab, and is compared against the address of
    // the current copy's bgra vector, the same address the request hands out, so a result for an
    // older copy is rejected.
    if (TakeHistogram(result)) AcceptHistogramResult(std::move(result), s.previewPixels ? &s.previewPixels->bgra : nullptr);
    // Only the adjust tab shows the histogram; coming back to it asks again
    // when the recipe changed meanwhile.
    if (s.closing || s.tab != 0) return;
    BuildPreviewPixels();
    if (!s.previewPixels) return;
    // One request per recipe: while the last request was for an equal recipe, nothing more is
    // sent.
    if (s.histogramRequested && s.histogramRecipe.SameAs(s.working)) return;
    // The worker shares the copy's bytes; the result names them as its source.
    std::shared_ptr<const std::vector<uint8_t>> pixels(s.previewPixels, &s.previewPixels->bgra);
    RequestHistogram(App().hwnd, std::move(pixels), static_cast<int>(s.previewPixels->width),
                     static_cast<int>(s.previewPixels->height), s.working);
    // Recorded after the request so the check above skips repeats until the working recipe
    // differs.
    s.histogramRecipe = s.working;
    s.histogramRequested = true;
}

void CancelEditHistogram() { CancelHistogram(); }

// Writes kHistogramPathPoints points; level i sits at i/255 of the width, so level 0 is on the
// left edge and level 255 on the right, and a height of 1 reaches the top. For a 255-wide rect
// each level is one pixel apart.
void HistogramPathPoints(const float* values, const D2D1_RECT_F& r, D2D1_POINT_2F* out) {
    const float width = r.right - r.left, height = r.bottom - r.top;
    out[0] = D2D1::Point2F(r.left, r.bottom);
    for (int i = 0; i < kHistogramLevels; ++i)
        out[i + 1] = D2D1::Point2F(r.left + i * width / 255, r.bottom - height * values[i]);
    out[kHistogramPathPoints - 1] = D2D1::Point2F(r.right, r.bottom);
}

// The geometry comes from the current surface's own factory; fewer than two points, no target, or
// any failed step gives null.
ComPtr<ID2D1PathGeometry> BuildPointPath(std::span<const D2D1_POINT_2F> points, bool filled) {
    ID2D1RenderTarget* target = CurrentUiSurface().target;
    if (!target || points.size() < 2) return nullptr;
    ComPtr<ID2D1Factory> factory;
    target->GetFactory(&factory);
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    if (!factory || FAILED(factory->CreatePathGeometry(&path)) || FAILED(path->Open(&sink))) return nullptr;
    sink->BeginFigure(points[0], filled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW);
    sink->AddLines(points.data() + 1, static_cast<UINT32>(points.size() - 1));
    sink->EndFigure(filled ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
    if (FAILED(sink->Close())) return nullptr;
    return path;
}

ComPtr<ID2D1PathGeometry> BuildHistogramPath(const float* values, const D2D1_RECT_F& rect) {
    D2D1_POINT_2F points[kHistogramPathPoints];
    HistogramPathPoints(values, rect, points);
    return BuildPointPath(points, true);
}

// u scales every opacity; the rounded background is drawn even before the first histogram arrives.
void DrawHistogramPanel(const D2D1_RECT_F& box, float u) {
    const UiSurface surface = CurrentUiSurface();
    ID2D1RenderTarget* target = surface.target;
    ID2D1SolidColorBrush* brush = surface.uiBrush;
    if (!target || !brush) return;
    brush->SetColor(D2D1::ColorF(0, 0, 0, 0.28f * u));
    target->FillRoundedRectangle(D2D1::RoundedRect(box, Dp(8), Dp(8)), brush);
    const EditSession& s = TheEditSession();
    if (!s.histogramShown) return;
    float heights[kHistogramHeights];
    AnimatedHistogram(heights);
    const D2D1_RECT_F area{box.left + Dp(6), box.top + Dp(8), box.right - Dp(6), box.bottom - Dp(4)};
    // Additive blending lets the overlaps of the three areas add up towards
    // white; only a device context can blend that way.
    ID2D1DeviceContext* context = surface.context;
    // Without a device context the areas are drawn with ordinary blending.
    if (context) context->SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_ADD);
    for (int c = 0; c < 3; ++c) {
        ComPtr<ID2D1PathGeometry> path = BuildHistogramPath(heights + c * kHistogramLevels, area);
        // A channel whose path cannot be built is skipped; the others still draw.
        if (!path) continue;
        D2D1_COLOR_F color = kChannelColors[c];
        color.a = 0.55f * u;
        brush->SetColor(color);
        target->FillGeometry(path.Get(), brush);
    }
    // Restores normal blending so later drawing on the surface is not additive.
    if (context) context->SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_SOURCE_OVER);
}
