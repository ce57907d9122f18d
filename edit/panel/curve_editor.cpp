// The tone-curve editor: drawing, presses, drags, the pickers and the channel
// menu. See curve_editor.h.
#include "edit/panel/curve_editor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "i18n/translate.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/adjust_tab.h"
#include "edit/panel/curve_edits.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/histogram_heights.h"
#include "edit/panel/histogram_panel.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

using Microsoft::WRL::ComPtr;

namespace {

// Shares the drag code, so s.dragCode equal to kGraphCode means a curve point is being dragged.
constexpr int kGraphCode = kDragCurvePoint;
constexpr int kChannelCode = 710;
// The four picker buttons take codes 720 to 723, one per button.
constexpr int kPickerCode = 720;
// Gives 128 equal segments across the graph's width.
constexpr int kCurveSamples = 129;

struct ChannelStyle {
    const wchar_t* label;
    D2D1_COLOR_F color;
};
// Indexed by curve channel: 0 is the master curve, and 1 to 3 are the colour curves. Labels pass
// through Tr before display.
constexpr ChannelStyle kChannels[kCurveCount] = {
    {L"RGB", {1, 1, 1, 1}},
    {L"红", {1, 0.3f, 0.27f, 1}},
    {L"绿", {0.25f, 0.86f, 0.38f, 1}},
    {L"蓝", {0.22f, 0.52f, 1.0f, 1}},
};

D2D1_COLOR_F WithAlpha(D2D1_COLOR_F c, float a) {
    c.a = a;
    return c;
}

// Wraps one shared solid brush. Each call recolours it through With before drawing, so no colour
// carries over between calls.
struct Brush {
    ID2D1RenderTarget* target = nullptr;
    ID2D1SolidColorBrush* brush = nullptr;

    // Drawing functions return early unless both the target and the brush exist.
    bool Ok() const { return target && brush; }
    ID2D1SolidColorBrush* With(const D2D1_COLOR_F& c) const {
        brush->SetColor(c);
        return brush;
    }
    void Line(float x0, float y0, float x1, float y1, float width, const D2D1_COLOR_F& c) const {
        target->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), With(c), width);
    }
    void Disc(float x, float y, float r, const D2D1_COLOR_F& c) const {
        target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), r, r), With(c));
    }
    void Ring(float x, float y, float r, float width, const D2D1_COLOR_F& c) const {
        target->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), r, r), With(c), width);
    }
    void Rounded(const D2D1_RECT_F& r, float radius, const D2D1_COLOR_F& c) const {
        target->FillRoundedRectangle(D2D1::RoundedRect(r, radius, radius), With(c));
    }
};

Brush CurrentBrush() {
    const UiSurface s = CurrentUiSurface();
    return Brush{s.target, s.uiBrush};
}

// Clamps so that an out-of-range curveChannel still selects a curve in 0..kCurveCount-1.
int Channel(const EditSession& s) { return std::clamp(s.curveChannel, 0, kCurveCount - 1); }

// Sizes the pill from the label's measured width. Channels other than 0 get a colour dot, which
// shifts the label 11 dp right. Hover lifts the fill from 0.1 to 0.16 white. Returns the pill's
// right edge.
float DrawChannelSelector(const Brush& b, float left, float top, float opacity) {
    const EditSession& s = TheEditSession();
    const int channel = Channel(s);
    const std::wstring label = Tr(kChannels[channel].label);
    float x = left + Dp(8);
    const float cy = top + Dp(11);
    const float dotX = x + Dp(3.5f);
    if (channel != 0) x += Dp(11);
    const float labelLeft = x;
    const float labelRight = labelLeft + MeasureSlotTextWidth(label, 21);
    const float right = labelRight + Dp(6) + Dp(16);
    const D2D1_RECT_F pill{left, top, right, top + Dp(22)};
    b.Rounded(pill, Dp(5), White((0.1f + 0.06f * EasedHover(kChannelCode)) * opacity));
    if (channel != 0) b.Disc(dotX, cy, Dp(3.5f), WithAlpha(kChannels[channel].color, opacity));
    DrawTextInRect(label, 21, D2D1::RectF(labelLeft, top, labelRight, top + Dp(22)), opacity, White(1));
    DrawSectionChevron(D2D1::Point2F(right - Dp(12), cy), true, opacity);
    RegisterHitRegion(kChannelCode, pill, true);
    return right;
}

void DrawPickerButtons(const Brush& b, float right, float top, float opacity) {
    const EditSession& s = TheEditSession();
    for (int k = 0; k < 4; ++k) {
        // Buttons are 26 dp wide on a 30 dp pitch, right-aligned so the fourth (k = 3) ends at
        // right. The active pickMode, which is k + 1, is drawn blue.
        const float r = right - (3 - k) * Dp(30);
        const D2D1_RECT_F button{r - Dp(26), top, r, top + Dp(22)};
        const float hover = EasedHover(kPickerCode + k);
        const D2D1_COLOR_F fill = s.pickMode == k + 1
                                      ? D2D1::ColorF(0.04f + 0.06f * hover, 0.52f + 0.06f * hover, 1.0f, 1.0f)
                                      : White((0.1f + 0.06f * hover) * opacity);
        b.Rounded(button, Dp(5), fill);
        const float cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        // The three eyedroppers carry greys 0, 0.5 and 1 for the black, grey and white pickers.
        // The fourth button shows the add-a-point icon.
        if (k < 3) DrawPickerIcon(cx - Dp(0.4f), cy + Dp(0.4f), k * 0.5f, opacity);
        else DrawAddPointIcon(cx, cy, opacity);
        RegisterHitRegion(kPickerCode + k, button, true);
    }
}

void StrokeCurve(const Brush& b, const ToneCurve& curve, const D2D1_RECT_F& area, const D2D1_COLOR_F& color,
                 float width) {
    // A failed path build draws nothing.
    if (ComPtr<ID2D1PathGeometry> path = BuildCurvePath(curve, area)) b.target->DrawGeometry(path.Get(), b.With(color), width);
}

void PushCurveChange() {
    PushRecipeUndo();
    InvalidateMain();
}

}  // namespace

ComPtr<ID2D1PathGeometry> BuildCurvePath(const ToneCurve& curve, const D2D1_RECT_F& r) {
    float samples[kCurveSamples];
    curve.Sample(samples, kCurveSamples);
    const float width = r.right - r.left, height = r.bottom - r.top;
    D2D1_POINT_2F points[kCurveSamples];
    // x steps evenly across the width and y rises from the bottom edge. For example, sample 64
    // sits at mid-width, and a sample value of 1 reaches the top.
    for (int i = 0; i < kCurveSamples; ++i)
        points[i] = D2D1::Point2F(r.left + i * width / (kCurveSamples - 1), r.bottom - samples[i] * height);
    return BuildPointPath(points, false);
}

void CurveBackgroundBins(int channel, float* out) {
    const EditSession& s = TheEditSession();
    const HistogramSet& set = s.histogram.beforeCurve;
    // Channel 0 (or less) shows the luma bins. Colour channel c reads bins[c-1], so channel 1
    // reads bins[0].
    if (channel <= 0) {
        std::copy(set.bins[kHistogramLuma].begin(), set.bins[kHistogramLuma].end(), out);
        return;
    }
    RebinThroughCurve(set.bins[channel - 1].data(), s.working.curves[0], out);
}

void DrawCurveHistogram(const D2D1_RECT_F& graph, float opacity, bool sectionOff) {
    const Brush b = CurrentBrush();
    if (!b.Ok()) return;
    EditSession& s = TheEditSession();
    const int channel = Channel(s);
    const float dim = sectionOff ? 0.5f : 1.0f;
    b.Rounded(graph, Dp(8), D2D1::ColorF(0, 0, 0, 0.28f * opacity));
    const D2D1_RECT_F a{graph.left + Dp(8), graph.top + Dp(8), graph.right - Dp(8), graph.bottom - Dp(8)};
    // The mouse handlers hit-test against this stored rectangle, so the graph must be drawn before
    // presses on it are handled.
    s.curveArea = a;

    // The histogram appears only while histograms are shown and the before-curve set is valid.
    // Otherwise the graph shows only the grid and curves.
    if (s.histogramShown && s.histogram.beforeCurve.valid) {
        float bins[kHistogramLevels], heights[kHistogramLevels];
        CurveBackgroundBins(channel, bins);
        HistogramDisplayValues(bins, s.histogram.beforeCurve.pixelCount, heights);
        if (ComPtr<ID2D1PathGeometry> path = BuildHistogramPath(heights, a)) {
            const D2D1_COLOR_F fill = channel == 0 ? White(0.1f * opacity)
                                                   : WithAlpha(kChannels[channel].color, 0.18f * opacity);
            b.target->FillGeometry(path.Get(), b.With(fill));
        }
    }

    const float w = a.right - a.left, h = a.bottom - a.top;
    // Five lines each way mark the quarters, edges included.
    for (int i = 0; i <= 4; ++i) {
        b.Line(a.left + i * w / 4, a.top, a.left + i * w / 4, a.bottom, Dp(1), White(0.08f * opacity));
        b.Line(a.left, a.top + i * h / 4, a.right, a.top + i * h / 4, Dp(1), White(0.08f * opacity));
    }

    // The curves, and the diagonal under them, are clipped to the curve area
    // widened by half the widest stroke: a stroke along an edge stays whole,
    // but nothing is drawn past the end points into the frame's rounded
    // corners (a stroked path can overshoot its last point there).
    const float half = Dp(1);
    b.target->PushAxisAlignedClip(D2D1::RectF(a.left - half, a.top - half, a.right + half, a.bottom + half),
                                  D2D1_ANTIALIAS_MODE_ALIASED);
    b.Line(a.left, a.bottom, a.right, a.top, Dp(1), White(0.15f * opacity));
    for (int c = 0; c < kCurveCount; ++c) {
        // Other channels' curves are drawn faintly, and only if they differ from the identity. The
        // selected channel is drawn last, on top.
        if (c == channel || s.working.curves[c].IsIdentity()) continue;
        StrokeCurve(b, s.working.curves[c], a, WithAlpha(kChannels[c].color, 0.35f * opacity * dim), Dp(1.5f));
    }
    const ToneCurve& curve = s.working.curves[channel];
    StrokeCurve(b, curve, a, WithAlpha(kChannels[channel].color, 0.95f * opacity * dim), Dp(2));
    b.target->PopAxisAlignedClip();

    // A point dragged out of the graph has left the curve; no other point takes its highlight.
    const bool dragging = s.dragCode == kGraphCode && curve.count == s.curveAtPress.count;
    // The clamp keeps the loop inside the point arrays even if count is out of range.
    for (int i = 0; i < std::clamp(curve.count, 0, kMaxCurvePoints); ++i) {
        const D2D1_POINT_2F p = CurvePointOnScreen(curve, i, a);
        // The dragged point is drawn larger, with a 1.5 dp dark halo under every point.
        const float r = Dp(dragging && i == s.curvePoint ? 6.0f : 4.5f);
        b.Disc(p.x, p.y, r + Dp(1.5f), D2D1::ColorF(0, 0, 0, 0.5f * opacity));
        b.Disc(p.x, p.y, r, WithAlpha(kChannels[channel].color, opacity * dim));
    }
    // The hit region reaches 4 dp past the graph so presses just outside it still grab edge
    // points.
    RegisterHitRegion(kGraphCode,
                      D2D1::RectF(graph.left - Dp(4), graph.top - Dp(4), graph.right + Dp(4), graph.bottom + Dp(4)),
                      true);
}

float DrawCurveEditor(float left, float right, float top, float opacity, bool sectionOff) {
    const Brush b = CurrentBrush();
    if (!b.Ok()) return 0;
    DrawChannelSelector(b, left, top, opacity);
    DrawPickerButtons(b, right, top, opacity);
    const float graphTop = top + Dp(30);
    // The graph is square, as tall as it is wide. The return value is the editor's total height.
    const D2D1_RECT_F graph{left, graphTop, right, graphTop + (right - left)};
    DrawCurveHistogram(graph, opacity, sectionOff);
    return graph.bottom - top;
}

void DrawPickerIcon(float cx, float cy, float grey, float opacity) {
    const Brush b = CurrentBrush();
    if (!b.Ok()) return;
    const D2D1_COLOR_F white = White(0.9f * opacity);
    b.Line(cx - Dp(5.5f), cy + Dp(5.5f), cx - Dp(3.5f), cy + Dp(3.5f), Dp(1.2f), white);
    b.Line(cx - Dp(3.8f), cy + Dp(3.8f), cx + Dp(1.2f), cy - Dp(1.2f), Dp(3), white);
    b.Line(cx - Dp(0.8f), cy - Dp(3.2f), cx + Dp(3.2f), cy + Dp(0.8f), Dp(1.4f), white);
    b.Disc(cx + Dp(3.3f), cy - Dp(3.3f), Dp(3), D2D1::ColorF(grey, grey, grey, 1));
    b.Ring(cx + Dp(3.3f), cy - Dp(3.3f), Dp(3), Dp(1.2f), white);
}

void DrawAddPointIcon(float cx, float cy, float opacity) {
    const Brush b = CurrentBrush();
    if (!b.Ok()) return;
    const D2D1_COLOR_F white = White(0.9f * opacity);
    b.Ring(cx, cy, Dp(4.5f), Dp(1.2f), white);
    b.Line(cx, cy - Dp(2.5f), cx, cy - Dp(7.5f), Dp(1.2f), white);
    b.Line(cx, cy + Dp(2.5f), cx, cy + Dp(7.5f), Dp(1.2f), white);
    b.Line(cx - Dp(2.5f), cy, cx - Dp(7.5f), cy, Dp(1.2f), white);
    b.Line(cx + Dp(2.5f), cy, cx + Dp(7.5f), cy, Dp(1.2f), white);
    b.Disc(cx, cy, Dp(1), white);
}

void CurveMouseDown(int x, int y, bool doubleClick) {
    EditSession& s = TheEditSession();
    const int channel = Channel(s);
    // The snapshot comes first, so a reset or a whole drag undoes in one step.
    TakeUndoSnapshot();
    ToneCurve& curve = s.working.curves[channel];
    if (doubleClick) {
        // A double click resets only the selected channel, to a default ToneCurve.
        curve = ToneCurve{};
        PushCurveChange();
        return;
    }
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    // Grabs an existing point within 10 dp. Otherwise it adds one, snapping to the curve within 12
    // dp. If the add is refused, the press does nothing.
    int index = NearestCurvePoint(curve, s.curveArea, px, py, Dp(10));
    if (index < 0) index = AddCurvePointAtClick(curve, s.curveArea, px, py, Dp(12));
    if (index < 0) return;
    // Editing the curve turns its section back on.
    s.working.sectionOff[kCurveSection] = false;
    s.dragCode = kGraphCode;
    s.curvePoint = index;
    // DraggedCurve recomputes every move from this copy and the press position. So a point removed
    // by dragging outside comes back if the pointer returns within reach.
    s.curveAtPress = curve;
    s.pressX = x;
    s.pressY = y;
    CaptureMainMouse();
    InvalidateMain();
}

void DragCurvePoint(int x, int y) {
    EditSession& s = TheEditSession();
    if (s.curvePoint < 0 || s.curvePoint >= s.curveAtPress.count) return;
    s.working.curves[Channel(s)] =
        DraggedCurve(s.curveAtPress, s.curvePoint, s.curveArea, D2D1::Point2F(static_cast<float>(s.pressX), static_cast<float>(s.pressY)),
                     D2D1::Point2F(static_cast<float>(x), static_cast<float>(y)), Dp(20));
    InvalidateMain();
}

void ShowChanMenu(const D2D1_RECT_F& anchor) {
    const EditSession& s = TheEditSession();
    std::vector<CardMenuItem> items;
    for (int c = 0; c < kCurveCount; ++c) {
        CardMenuItem item;
        item.separator = false;
        item.label = Tr(kChannels[c].label);
        item.checked = c == Channel(s);
        if (c != 0) item.swatch = kChannels[c].color;
        // Each item captures its channel index and only switches the channel shown. It changes no
        // curve and pushes no undo.
        item.action = [c] {
            TheEditSession().curveChannel = c;
            InvalidateMain();
        };
        items.push_back(std::move(item));
    }
    // Opens the menu 4 dp below the anchor's bottom-left corner.
    ShowCardMenu(POINT{static_cast<LONG>(anchor.left), static_cast<LONG>(anchor.bottom + Dp(4))}, std::move(items));
}

bool SamplePreviewColor(int x, int y, float rgb[3]) {
    const EditSession& s = TheEditSession();
    const HistogramResult& h = s.histogram;
    const D2D1_RECT_F& p = s.previewRect;
    // Fails when histograms are hidden, when the before-curve picture is empty or has zero size,
    // or when MeanOfBlock fails. Each of these shows the same toast.
    if (!s.histogramShown || h.beforeCurvePixels.empty() || h.width == 0 || h.height == 0 ||
        !MeanOfBlock(h.beforeCurvePixels.data(), h.beforeCurvePixels.size(), h.width, h.height,
                     PictureIndexAt(x - p.left, p.right - p.left, h.width),
                     PictureIndexAt(y - p.top, p.bottom - p.top, h.height), rgb)) {
        ShowToast(Tr(L"还在计算，稍后再点"));
        return false;
    }
    return true;
}

void PickCurvePoint(int x, int y) {
    EditSession& s = TheEditSession();
    float rgb[3];
    // Only pickMode 1 to 3 act here. A failed sample returns before the undo snapshot.
    if (s.pickMode < 1 || s.pickMode > 3 || !SamplePreviewColor(x, y, rgb)) return;
    TakeUndoSnapshot();
    s.working.sectionOff[kCurveSection] = false;
    const float luma = CurveLuma(rgb[0], rgb[1], rgb[2]);
    // The black and white pickers move the master curve using the sample's luma. The grey picker
    // adjusts the three colour curves.
    if (s.pickMode == 1) SetBlackPoint(s.working.curves[0], luma);
    else if (s.pickMode == 3) SetWhitePoint(s.working.curves[0], luma);
    else SetGreyPoint(s.working.curves, rgb[0], rgb[1], rgb[2]);
    PushCurveChange();
}

void AddCurvePointFromPreview(int x, int y) {
    EditSession& s = TheEditSession();
    float rgb[3];
    if (!SamplePreviewColor(x, y, rgb)) return;
    const int channel = Channel(s);
    // Colour curves receive the master curve's output. So a colour channel's point goes at the
    // master-curve value of that channel's component, and channel 1 uses rgb[0].
    const float at = channel == 0 ? CurveLuma(rgb[0], rgb[1], rgb[2]) : s.working.curves[0].Eval(rgb[channel - 1]);
    TakeUndoSnapshot();
    ToneCurve& curve = s.working.curves[channel];
    // Adds the point at the curve's own value there, so the curve's shape does not change until
    // the point is dragged.
    if (curve.AddPoint(at, curve.Eval(at))) {
        PushCurveChange();
        return;
    }
    // A refusal with room left means the point was too close to an existing one. Otherwise the
    // curve is full. The undo snapshot has been taken either way.
    ShowToast(Tr(curve.count < kMaxCurvePoints ? L"这里离已有的控制点太近，没有加" : L"这条曲线的控制点已经满了"));
}

void PickFromPreview(int x, int y) {
    // Mode 4 adds a point. Any other mode goes to PickCurvePoint, which ignores modes outside 1 to
    // 3.
    if (TheEditSession().pickMode == 4) AddCurvePointFromPreview(x, y);
    else PickCurvePoint(x, y);
}
