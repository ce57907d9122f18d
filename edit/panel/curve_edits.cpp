// The curve editor's edits of the tone curves: see curve_edits.h.
#include "edit/panel/curve_edits.h"

#include <algorithm>
#include <cmath>

namespace {

// Point counts compared against a boundary written as a decimal: 0.01 + 0.02
// must include a point stored at 0.03.
constexpr float kEdgeTolerance = 1e-6f;

// Floored at 1 so a collapsed area never divides by zero.
float Width(const D2D1_RECT_F& a) { return std::max(a.right - a.left, 1.0f); }
float Height(const D2D1_RECT_F& a) { return std::max(a.bottom - a.top, 1.0f); }

// Removes every interior point the predicate holds for.
template <typename Pred>
void RemoveInterior(ToneCurve& curve, Pred drop) {
    // Walks down from count-2 to 1, so the end points are never removed. Each removal shifts only
    // points already visited.
    for (int i = curve.count - 2; i >= 1; --i) {
        if (drop(curve.x[i])) RemoveCurvePoint(curve, i);
    }
}

}  // namespace

D2D1_POINT_2F CurvePointOnScreen(const ToneCurve& curve, int index, const D2D1_RECT_F& a) {
    // y is measured up from the bottom, so a value of 1 sits on the top edge.
    return D2D1::Point2F(a.left + Width(a) * curve.x[index], a.bottom - Height(a) * curve.y[index]);
}

int NearestCurvePoint(const ToneCurve& curve, const D2D1_RECT_F& a, float px, float py, float reach) {
    int best = -1;
    // Compares squared distances, starting at reach squared (100 for a reach of 10), so only
    // points within reach qualify. The strict < keeps the earlier point on a tie.
    float bestDistance = reach * reach;
    for (int i = 0; i < std::clamp(curve.count, 0, kMaxCurvePoints); ++i) {
        const D2D1_POINT_2F p = CurvePointOnScreen(curve, i, a);
        const float d = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int AddCurvePointAtClick(ToneCurve& curve, const D2D1_RECT_F& a, float px, float py, float snap) {
    const float h = Height(a);
    const float u = std::clamp((px - a.left) / Width(a), 0.0f, 1.0f);
    const float v = std::clamp((a.bottom - py) / h, 0.0f, 1.0f);
    const float onCurve = curve.Eval(u);
    // Snaps to the curve when the click is within snap pixels of it vertically. For example, with
    // h = 200, a curve value of 0.5 and a click at v = 0.53, the gap is 6 px < 12, so y becomes
    // 0.5.
    const float y = std::fabs(onCurve - v) * h < snap ? onCurve : v;
    if (!curve.AddPoint(u, y)) return -1;
    // Looks the new point up by its x, since its index is not returned by AddPoint.
    for (int i = 0; i < curve.count; ++i) {
        if (std::fabs(curve.x[i] - u) <= 0.000001f) return i;
    }
    return -1;
}

void RemoveCurvePoint(ToneCurve& curve, int i) {
    if (i < 0 || i >= curve.count) return;
    // Shifts the later points down one slot and zeroes the freed last slot.
    for (int k = i; k + 1 < curve.count; ++k) {
        curve.x[k] = curve.x[k + 1];
        curve.y[k] = curve.y[k + 1];
    }
    --curve.count;
    curve.x[curve.count] = 0;
    curve.y[curve.count] = 0;
}

ToneCurve DraggedCurve(const ToneCurve& atPress, int index, const D2D1_RECT_F& a, D2D1_POINT_2F press,
                       D2D1_POINT_2F pointer, float removeBeyond) {
    ToneCurve curve = atPress;
    if (index < 0 || index >= curve.count) return curve;
    // End points move only vertically. Interior points also move in x, but stay at least 0.01
    // inside their neighbours' positions at the press.
    const bool interior = index > 0 && index < curve.count - 1;
    if (interior) {
        const bool outside = pointer.x < a.left - removeBeyond || pointer.x > a.right + removeBeyond ||
                             pointer.y < a.top - removeBeyond || pointer.y > a.bottom + removeBeyond;
        if (outside) {
            RemoveCurvePoint(curve, index);
            return curve;
        }
        const float x = atPress.x[index] + (pointer.x - press.x) / Width(a);
        curve.x[index] = std::clamp(x, atPress.x[index - 1] + 0.01f, atPress.x[index + 1] - 0.01f);
    }
    const float y = atPress.y[index] - (pointer.y - press.y) / Height(a);
    curve.y[index] = std::clamp(y, 0.0f, 1.0f);
    return curve;
}

// Rec. 709 luma weights.
float CurveLuma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

void SetBlackPoint(ToneCurve& master, float luma) {
    // Capped at 0.9. Interior points up to 0.02 past c go, and the curve starts at 0. For example,
    // a luma of 0.2 clears x ≤ 0.22 and adds (0.2, 0). Below 0.012 the end point at 0 serves
    // alone.
    const float c = std::min(0.9f, luma);
    RemoveInterior(master, [c](float x) { return x <= c + 0.02f + kEdgeTolerance; });
    master.y[0] = 0;
    if (c > 0.012f) master.AddPoint(c, 0);
}

void SetWhitePoint(ToneCurve& master, float luma) {
    // Mirrors SetBlackPoint. With a floor of 0.1, interior points from c - 0.02 upward go, and (c,
    // 1) is added unless c is 0.988 or more.
    const float c = std::max(0.1f, luma);
    RemoveInterior(master, [c](float x) { return x >= c - 0.02f - kEdgeTolerance; });
    master.y[master.count - 1] = 1;
    if (c < 0.988f) master.AddPoint(c, 1);
}

void SetGreyPoint(std::array<ToneCurve, kCurveCount>& curves, float r, float g, float b) {
    // Uses the sample's values after the master curve, since that is what the colour curves
    // receive. Each colour curve maps its own value to the mean of the three, which pulls the
    // sample towards neutral.
    const float v[3] = {curves[0].Eval(r), curves[0].Eval(g), curves[0].Eval(b)};
    const float mean = (v[0] + v[1] + v[2]) / 3;
    for (int k = 0; k < 3; ++k) {
        // Near-black or near-white components are left alone. Points within 0.04 of the new one
        // are cleared so the add is not refused.
        if (v[k] < 0.03f || v[k] > 0.97f) continue;
        ToneCurve& curve = curves[k + 1];
        RemoveInterior(curve, [&](float x) { return std::fabs(x - v[k]) < 0.04f; });
        curve.AddPoint(v[k], mean);
    }
}

int PictureIndexAt(float offset, float extent, uint32_t n) {
    if (n == 0) return 0;
    // For example, an offset of 150 across an extent of 300 with n = 400 gives 200. The result is
    // clamped to 0..n-1.
    const double at = std::trunc(offset / std::max(extent, 1.0f) * static_cast<double>(n));
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(n) - 1));
}

bool MeanOfBlock(const uint8_t* bgra, size_t byteCount, uint32_t width, uint32_t height, int column, int row,
                 float rgb[3]) {
    // Requires the buffer to hold at least width*height four-byte pixels.
    if (!bgra || width == 0 || height == 0 || byteCount / 4 / width < height) return false;
    double sum[3] = {};
    int n = 0;
    // Averages the 3×3 block around the pixel, skipping cells past the picture's edges, so a
    // corner uses 4 pixels.
    for (int y = row - 1; y <= row + 1; ++y) {
        if (y < 0 || y >= static_cast<int>(height)) continue;
        for (int x = column - 1; x <= column + 1; ++x) {
            if (x < 0 || x >= static_cast<int>(width)) continue;
            const uint8_t* p = bgra + (static_cast<size_t>(y) * width + x) * 4;
            // Pixels are in BGRA order, so byte 2 is red and byte 0 is blue.
            sum[0] += p[2];
            sum[1] += p[1];
            sum[2] += p[0];
            ++n;
        }
    }
    if (n == 0) return false;
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(sum[c] / n / 255.0);
    return true;
}
