// Tone-curve arithmetic: normalising point lists, the monotone cubic Hermite
// interpolation (Fritsch-Carlson tangents) and sampling into tables.
#include "edit/engine/recipe.h"

#include <algorithm>
#include <cmath>

namespace {

struct Point {
    float x, y;
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

bool ToneCurve::AddPoint(float px, float py) {
    // Both end points must already exist and a free slot must remain.
    if (count < 2 || count >= kMaxCurvePoints) return false;
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    if (px <= 0.01f || px >= 0.99f) return false;
    // j ends at the first point not below px; e.g. with points at 0, 0.5 and 1, px 0.51 gives j =
    // 2 and is refused, lying 0.01 from 0.5.
    int j = 1;
    while (j < count && px > x[j]) ++j;
    if (px - x[j - 1] < 0.02f) return false;
    if (j < count && x[j] - px < 0.02f) return false;
    for (int i = count; i > j; --i) {
        x[i] = x[i - 1];
        y[i] = y[i - 1];
    }
    x[j] = px;
    y[j] = Clamp01(py);
    ++count;
    return true;
}

void ToneCurve::Normalize() {
    const int n = std::clamp(count, 0, kMaxCurvePoints);
    Point points[kMaxCurvePoints + 2];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        points[m++] = {Clamp01(x[i]), Clamp01(y[i])};
    }
    std::stable_sort(points, points + m, [](const Point& a, const Point& b) { return a.x < b.x; });

    // Missing ends become (0,0) and (1,1), and an end within 0.0005 is snapped to exactly 0 or 1;
    // points has two spare slots for these.
    if (m == 0 || points[0].x > 0.0005f) {
        std::copy_backward(points, points + m, points + m + 1);
        points[0] = {0.0f, 0.0f};
        ++m;
    } else {
        points[0].x = 0.0f;
    }
    if (points[m - 1].x < 0.9995f) {
        points[m++] = {1.0f, 1.0f};
    } else {
        points[m - 1].x = 1.0f;
    }

    // A point too close to the one before is dropped, but the end point always
    // survives by taking the place of its neighbour.
    int kept = 0;
    for (int i = 0; i < m; ++i) {
        if (kept == 0 || points[i].x - points[kept - 1].x >= 0.01f) {
            points[kept++] = points[i];
        } else if (points[i].x >= 1.0f) {
            points[kept - 1] = points[i];
        }
    }
    // The added ends can push kept past the limit, so middle points are removed until it fits; the
    // first and last points are never removed.
    while (kept > kMaxCurvePoints) {
        const int drop = kept / 2;
        std::copy(points + drop + 1, points + kept, points + drop);
        --kept;
    }
    points[0].x = 0.0f;
    points[kept - 1].x = 1.0f;

    x.fill(0.0f);
    y.fill(0.0f);
    for (int i = 0; i < kept; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
    count = kept;
}

void ToneCurve::Slopes(float* m) const {
    const int n = std::clamp(count, 2, kMaxCurvePoints);
    float s[kMaxCurvePoints];
    for (int k = 0; k + 1 < n; ++k) {
        // A floor on h keeps the secant finite for coincident x.
        const float h = std::max(x[k + 1] - x[k], 0.000001f);
        s[k] = (y[k + 1] - y[k]) / h;
    }
    m[0] = s[0];
    m[n - 1] = s[n - 2];
    // An inner tangent averages its two secants, or is 0 at a local peak or valley, where the
    // secants differ in sign or one is zero.
    for (int k = 1; k + 1 < n; ++k) m[k] = s[k - 1] * s[k] <= 0.0f ? 0.0f : (s[k - 1] + s[k]) / 2.0f;
    // Fritsch-Carlson: limit the tangents so that each segment stays monotone.
    for (int k = 0; k + 1 < n; ++k) {
        // A flat segment gets flat tangents at both ends, so it cannot overshoot.
        if (std::fabs(s[k]) < 1e-9f) {
            m[k] = 0.0f;
            m[k + 1] = 0.0f;
            continue;
        }
        float a = m[k] / s[k];
        float b = m[k + 1] / s[k];
        if (a < 0.0f) {
            m[k] = 0.0f;
            a = 0.0f;
        }
        if (b < 0.0f) {
            m[k + 1] = 0.0f;
            b = 0.0f;
        }
        const float r = a * a + b * b;
        // Beyond radius 3 the pair is scaled back onto that circle; e.g. a = b = 3 gives r = 18
        // and t ≈ 0.707, so both tangents become ≈ 2.12 times the secant.
        if (r > 9.0f) {
            const float t = 3.0f / std::sqrt(r);
            m[k] = t * a * s[k];
            m[k + 1] = t * b * s[k];
        }
    }
}

float ToneCurve::Interpolate(const float* m, float at) const {
    const int n = std::clamp(count, 2, kMaxCurvePoints);
    const float v = Clamp01(at);
    int k = 0;
    while (k + 2 < n && v > x[k + 1]) ++k;
    const float h = std::max(x[k + 1] - x[k], 0.000001f);
    const float t = Clamp01((v - x[k]) / h);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Hermite basis in t, with the tangents scaled by the segment width h.
    const float result = (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * m[k] + (3 * t2 - 2 * t3) * y[k + 1] +
                         (t3 - t2) * h * m[k + 1];
    return Clamp01(result);
}

float ToneCurve::Eval(float at) const {
    // Below two points there is no curve, and the input passes through clamped.
    if (count <= 1) return Clamp01(at);
    float m[kMaxCurvePoints];
    Slopes(m);
    return Interpolate(m, at);
}

void ToneCurve::Sample(float* table, int n) const {
    if (n <= 0) return;
    if (n == 1) {
        table[0] = 0.0f;
        return;
    }
    if (count >= 2) {
        float m[kMaxCurvePoints];
        Slopes(m);
        // Slopes are computed once; entry i samples i/(n-1), so the first and last entries hit 0
        // and 1 exactly.
        for (int i = 0; i < n; ++i) table[i] = Interpolate(m, static_cast<float>(i) / static_cast<float>(n - 1));
    } else {
        for (int i = 0; i < n; ++i) table[i] = static_cast<float>(i) / static_cast<float>(n - 1);
    }
}

bool ToneCurve::IsIdentity() const {
    const int n = std::clamp(count, 0, kMaxCurvePoints);
    for (int i = 0; i < n; ++i) {
        // Written as a negated <= so that a NaN coordinate also counts as not identity.
        if (!(std::fabs(y[i] - x[i]) <= 0.002)) return false;
    }
    return true;
}
