#pragma once
// What the software kernels' files share: the pixel helpers every kernel uses and
// the factory of each family, which MakeSoftKernel asks in turn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "edit/engine/software_kernels.h"

namespace soft_kernel {

constexpr double kPi = 3.14159265358979323846;

inline int Saturate(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -SoftRect::kInfinite, SoftRect::kInfinite));
}

inline float Clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }

inline SoftPixel Straight(const SoftPixel& p) {
    if (p.a <= 0) return {0, 0, 0, p.a};
    float inv = 1.f / p.a;
    return {p.r * inv, p.g * inv, p.b * inv, p.a};
}

inline SoftPixel Premultiplied(const SoftPixel& s) {
    float a = Clamp01(s.a);
    return {s.r * a, s.g * a, s.b * a, a};
}

inline float Luma(const SoftPixel& s) { return 0.2126f * s.r + 0.7152f * s.g + 0.0722f * s.b; }

inline int EdgeIndex(int v, int lo, int hi, int mode) {  // hi exclusive
    int n = hi - lo;
    if (n <= 0) return lo;
    if (mode == 1) {
        int m = (v - lo) % n;
        return lo + (m < 0 ? m + n : m);
    }
    if (mode == 2) {
        int period = 2 * n;
        int m = (v - lo) % period;
        if (m < 0) m += period;
        return lo + (m < n ? m : period - 1 - m);
    }
    return std::clamp(v, lo, hi - 1);
}

// Catmull-Rom (the cubic of Direct2D's interpolation modes).
inline double CubicWeight(double x) {
    x = std::fabs(x);
    if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

inline SoftPixel Scaled(const SoftPixel& p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }
inline void Add(SoftPixel& acc, const SoftPixel& p, float k) {
    acc.r += p.r * k;
    acc.g += p.g * k;
    acc.b += p.b * k;
    acc.a += p.a * k;
}

}  // namespace soft_kernel

// Each returns null for an operation outside its family.
// Point and colour kernels: one input, the same pixel out.
std::unique_ptr<SoftKernel> PointKernelFor(SoftOp op, const SoftProperties& p, const SoftLut* lut);
// Crop, border and the resampling transforms.
std::unique_ptr<SoftKernel> GeometryKernelFor(SoftOp op, const SoftProperties& p);
// Several inputs combined at the same pixel.
std::unique_ptr<SoftKernel> CompositeKernelFor(SoftOp op, const SoftProperties& p);
// Blurs, sharpen, emboss and edges.
std::unique_ptr<SoftKernel> NeighbourhoodKernelFor(SoftOp op, const SoftProperties& p);
