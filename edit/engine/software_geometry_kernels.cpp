// Geometry and resampling kernels: crop, border, 2DAffineTransform, Scale, 3DTransform, DisplacementMap.
#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/software_kernel_parts.h"

using namespace soft_kernel;

namespace {

// ---- Geometry: crop, border.

class CropKernel : public SoftKernel {
public:
    // Each edge is rounded to the nearest integer (10.5 becomes 11, -0.5 becomes 0). It is clamped
    // to ±2e9 before the int64 cast so the ±max-float default cannot overflow, then Saturate
    // limits it to SoftRect's infinite range.
    explicit CropKernel(const SoftProperties& p) {
        auto edge = [](float v) {
            double r = std::floor(static_cast<double>(v) + 0.5);
            return Saturate(static_cast<int64_t>(std::clamp(r, -2e9, 2e9)));
        };
        // Components 0 to 3 of property 0 are taken as left, top, right and bottom.
        rect_ = {edge(p.F(0, 0)), edge(p.F(0, 1)), edge(p.F(0, 2)), edge(p.F(0, 3))};
    }
    SoftRect Bounds(const std::vector<SoftRect>& in) override { return Intersect(in[0], rect_); }
    SoftRect InputRect(size_t, const SoftRect& out) const override { return Intersect(out, rect_); }
    bool Point() const override { return true; }
    // Copies only the source rows, each placed at column offset src.l - out.l. The source
    // rectangle must lie inside out.rect, which holds because InputRect asks for out clipped to
    // the crop rectangle.
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftBand& src = *in[0].band;
        if (src.rect.Empty()) return;
        // When the rectangles match, the buffers are swapped instead of copied; the input band is
        // left holding out's previous buffer.
        if (src.rect.l == out.rect.l && src.rect.r == out.rect.r && src.rect.t == out.rect.t && src.rect.b == out.rect.b) {
            out.px.swap(in[0].band->px);
            return;
        }
        for (int y = src.rect.t; y < src.rect.b; ++y)
            std::copy(src.Row(y), src.Row(y) + src.rect.Width(), out.Row(y) + (src.rect.l - out.rect.l));
    }

private:
    SoftRect rect_;
};

class BorderKernel : public SoftKernel {
public:
    // Each axis mode goes to EdgeIndex: 0 clamps to the edge, 1 wraps and 2 mirrors.
    explicit BorderKernel(const SoftProperties& p) : modeX_(static_cast<int>(p.U(0))), modeY_(static_cast<int>(p.U(1))) {}
    // Stores the input bounds for InputRect and Run, so Bounds must be called first. A non-empty
    // input extends without limit in every direction.
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        in_ = in[0];
        return in_.Empty() ? in_ : SoftRect::Infinite();
    }
    // On a clamp axis, asks only for the input span the clamp can reach. For example, with in_
    // 0..100 and out -50..20 the request is 0..20. Wrap and mirror can reach any column, so those
    // axes keep the whole input span.
    SoftRect InputRect(size_t, const SoftRect& out) const override {
        if (in_.Empty() || out.Empty()) return {};
        SoftRect r = in_;
        if (modeX_ == 0) r.l = std::clamp(out.l, in_.l, in_.r - 1), r.r = std::clamp(out.r - 1, in_.l, in_.r - 1) + 1;
        if (modeY_ == 0) r.t = std::clamp(out.t, in_.t, in_.b - 1), r.b = std::clamp(out.b - 1, in_.t, in_.b - 1) + 1;
        return r;
    }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftBand& src = *in[0].band;
        if (src.rect.Empty()) return;
        if (src.rect.l == out.rect.l && src.rect.r == out.rect.r && src.rect.t == out.rect.t && src.rect.b == out.rect.b) {
            out.px.swap(in[0].band->px);  // wholly inside the input: nothing to extend
            return;
        }
        for (int y = out.rect.t; y < out.rect.b; ++y) {
            // EdgeIndex maps y into the full input, then the result is clamped again to the rows
            // actually delivered, which can be narrower under clamp mode.
            const SoftPixel* row = src.Row(std::clamp(EdgeIndex(y, in_.t, in_.b, modeY_), src.rect.t, src.rect.b - 1));
            SoftPixel* o = out.Row(y);
            for (int x = out.rect.l; x < out.rect.r; ++x)
                o[x - out.rect.l] = row[std::clamp(EdgeIndex(x, in_.l, in_.r, modeX_), src.rect.l, src.rect.r - 1) - src.rect.l];
        }
    }

private:
    int modeX_, modeY_;
    SoftRect in_;
};

// ---- Resampling: 2DAffineTransform, Scale, 3DTransform, DisplacementMap.

struct Affine {
    // Row-vector convention: (x, y) maps to (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy), the field
    // order of Direct2D's 3×2 matrix.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    void Apply(double x, double y, double* ox, double* oy) const {
        *ox = x * m11 + y * m21 + dx;
        *oy = x * m12 + y * m22 + dy;
    }
    // Returns false, leaving inv untouched, when the determinant is nearly zero. For example, m11
    // = m22 = 2 with dx = 10 gives an inverse of 0.5 with dx = -5.
    bool Inverse(Affine* inv) const {
        double det = m11 * m22 - m12 * m21;
        if (std::fabs(det) < 1e-12) return false;
        inv->m11 = m22 / det;
        inv->m12 = -m12 / det;
        inv->m21 = -m21 / det;
        inv->m22 = m11 / det;
        inv->dx = -(dx * inv->m11 + dy * inv->m21);
        inv->dy = -(dx * inv->m12 + dy * inv->m22);
        return true;
    }
};

SoftRect BoxOf(const double xs[4], const double ys[4]) {
    double l = *std::min_element(xs, xs + 4), r = *std::max_element(xs, xs + 4);
    double t = *std::min_element(ys, ys + 4), b = *std::max_element(ys, ys + 4);
    auto fl = [](double v) { return Saturate(static_cast<int64_t>(std::floor(std::clamp(v, -1e9, 1e9) + 1e-9))); };
    auto ce = [](double v) { return Saturate(static_cast<int64_t>(std::ceil(std::clamp(v, -1e9, 1e9) - 1e-9))); };
    return {fl(l), fl(t), ce(r), ce(b)};
}

// The bounding box of a rectangle's corners under map; false when a corner has no image.
template <typename F>
bool MappedBox(const SoftRect& r, F map, SoftRect* box) {
    const double cx[4] = {double(r.l), double(r.r), double(r.l), double(r.r)};
    const double cy[4] = {double(r.t), double(r.t), double(r.b), double(r.b)};
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
        if (!map(cx[i], cy[i], &xs[i], &ys[i])) return false;
    *box = BoxOf(xs, ys);
    return true;
}

// Fills out by mapping each pixel centre back into the input with back (false: no
// source point) and sampling there; under the hard border mode pixels whose centre
// maps outside the input stay transparent.
template <typename Back, typename Sample>
void ResampleBand(SoftBand& out, const SoftRect& in, bool hard, Back back, Sample sample) {
    for (int y = out.rect.t; y < out.rect.b; ++y) {
        SoftPixel* o = out.Row(y);
        for (int x = out.rect.l; x < out.rect.r; ++x) {
            double qx, qy;
            // Works on pixel centres, so output pixel (x, y) is mapped from (x + 0.5, y + 0.5).
            if (!back(x + 0.5, y + 0.5, &qx, &qy)) continue;
            // Skipped pixels keep whatever out already holds.
            if (hard && (qx < in.l || qx >= in.r || qy < in.t || qy >= in.b)) continue;
            o[x - out.rect.l] = sample(qx, qy);
        }
    }
}

// 2DAffineTransform and Scale: each output pixel centre mapped back through the inverse
// matrix and sampled there. Hard border mode samples clamped to the input's edge and
// keeps only pixels whose centre maps inside the input; soft reads transparent outside.
// High-quality cubic widens the cubic kernel by the reduction factor when reducing,
// which filters before sampling.
class AffineKernel : public SoftKernel {
public:
    // valid_ depends on Inverse, which fills inv_ only when it succeeds. sx_ and sy_ are the
    // lengths of the transformed unit axes, capped at 1, so only a reduction changes them. For
    // example, scale 0.25 gives sx_ = 0.25 and a cubic reach of ceil(2 / 0.25) = 8 pixels. Every
    // mode except high-quality cubic keeps 1.
    AffineKernel(const Affine& m, uint32_t interpolation, bool hard)
        : m_(m), valid_(m.Inverse(&inv_)), interpolation_(interpolation), hard_(hard) {
        sx_ = std::min(1.0, std::hypot(m.m11, m.m12));
        sy_ = std::min(1.0, std::hypot(m.m21, m.m22));
        if (interpolation != D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC) sx_ = sy_ = 1;
    }
    // An invalid matrix or an empty input gives empty bounds, and an infinite input stays
    // infinite. Otherwise the input's corners are mapped forward; soft mode adds a pixel on each
    // side for the edge pixels that the filter blends with transparency.
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        in_ = in[0];
        if (!valid_ || in_.Empty()) return {};
        if (!in_.Finite()) return SoftRect::Infinite();
        SoftRect r;
        MappedBox(in_, [this](double x, double y, double* ox, double* oy) { m_.Apply(x, y, ox, oy); return true; }, &r);
        return hard_ ? r : Inflate(r, 1, 1);
    }
    // Maps the output corners back and widens the box by the filter reach ceil(2 / s) + 1, which
    // is 3 pixels when unscaled, then clips to the input.
    SoftRect InputRect(size_t, const SoftRect& out) const override {
        if (!valid_ || out.Empty()) return {};
        SoftRect box;
        MappedBox(out, [this](double x, double y, double* ox, double* oy) { inv_.Apply(x, y, ox, oy); return true; }, &box);
        int mx = static_cast<int>(std::ceil(2 / sx_)) + 1, my = static_cast<int>(std::ceil(2 / sy_)) + 1;
        return Intersect(Inflate(box, mx, my), in_);
    }
    bool Samples(size_t) const override { return true; }
    // The -0.5 shift turns the centre-based point into pixel-index coordinates, where an integer
    // value lands exactly on one pixel.
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftSampler& s = in[0].sampler;
        ResampleBand(
            out, in_, hard_, [this](double x, double y, double* qx, double* qy) { inv_.Apply(x, y, qx, qy); return true; },
            [&](double qx, double qy) { return Sample(s, qx - 0.5, qy - 0.5); });
    }

private:
    // Hard mode clamps reads to the input edge; soft mode reads transparent outside the sampler's
    // bounds.
    SoftPixel Read(const SoftSampler& s, int x, int y) const { return hard_ ? s.ClampedAt(x, y) : s.At(x, y); }
    SoftPixel Sample(const SoftSampler& s, double x, double y) const {
        // floor(x + 0.5) picks the pixel whose index is nearest to the shifted point.
        if (interpolation_ == D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_NEAREST_NEIGHBOR)
            return Read(s, static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)));
        bool cubic = interpolation_ == D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_CUBIC ||
                     interpolation_ == D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC;
        double fx = std::floor(x), fy = std::floor(y);
        int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        // An exact pixel position with no widening needs no filtering.
        if (x == fx && y == fy && sx_ == 1 && sy_ == 1) return Read(s, ix, iy);
        SoftPixel acc;
        if (!cubic) {
            float wx = static_cast<float>(x - fx), wy = static_cast<float>(y - fy);
            Add(acc, Read(s, ix, iy), (1 - wx) * (1 - wy));
            Add(acc, Read(s, ix + 1, iy), wx * (1 - wy));
            Add(acc, Read(s, ix, iy + 1), (1 - wx) * wy);
            Add(acc, Read(s, ix + 1, iy + 1), wx * wy);
            return acc;
        }
        // Taps run from -rx + 1 to rx on each axis, which is 4 taps when rx = 2, the Catmull-Rom
        // support. The weights are evaluated at distances multiplied by sx_ and sy_, which
        // stretches the kernel.
        int rx = static_cast<int>(std::ceil(2 / sx_)), ry = static_cast<int>(std::ceil(2 / sy_));
        double total = 0;
        for (int j = -ry + 1; j <= ry; ++j) {
            double wy = CubicWeight((y - (fy + j)) * sy_);
            if (wy == 0) continue;
            for (int i = -rx + 1; i <= rx; ++i) {
                double w = CubicWeight((x - (fx + i)) * sx_) * wy;
                if (w == 0) continue;
                Add(acc, Read(s, ix + i, iy + j), static_cast<float>(w));
                total += w;
            }
        }
        // Stretched weights no longer sum to 1, so the sum is divided by their total; a zero total
        // returns the zero accumulator.
        return total != 0 ? Scaled(acc, static_cast<float>(1 / total)) : acc;
    }

    Affine m_, inv_;
    bool valid_;
    uint32_t interpolation_;
    bool hard_;
    double sx_ = 1, sy_ = 1;
    SoftRect in_;
};

// 3DTransform: the point (x, y, 0, 1) times the 4 × 4 matrix, divided by W; each output
// pixel centre is mapped back through the inverse of that plane homography.
class PerspectiveKernel : public SoftKernel {
public:
    // m is the 16-float row-major 4×4 matrix. Rows 0, 1 and 3 at columns 0, 1 and 3 form the 3×3
    // homography: h[0..2] multiply x, h[3..5] multiply y, and h[6..8] are the constant row.
    PerspectiveKernel(const std::vector<float>& m, uint32_t interpolation, bool hard)
        : interpolation_(interpolation), hard_(hard) {
        // Rows x, y and w of the matrix restricted to the z = 0 plane.
        const double h[9] = {m[0], m[1], m[3], m[4], m[5], m[7], m[12], m[13], m[15]};
        std::copy(h, h + 9, h_);
        // The inverse is the adjugate divided by the determinant. inv_ uses the same layout, so
        // Map accepts either array.
        double det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                     h[2] * (h[3] * h[7] - h[4] * h[6]);
        valid_ = std::fabs(det) > 1e-15;
        if (valid_) {
            inv_[0] = (h[4] * h[8] - h[5] * h[7]) / det;
            inv_[1] = (h[2] * h[7] - h[1] * h[8]) / det;
            inv_[2] = (h[1] * h[5] - h[2] * h[4]) / det;
            inv_[3] = (h[5] * h[6] - h[3] * h[8]) / det;
            inv_[4] = (h[0] * h[8] - h[2] * h[6]) / det;
            inv_[5] = (h[2] * h[3] - h[0] * h[5]) / det;
            inv_[6] = (h[3] * h[7] - h[4] * h[6]) / det;
            inv_[7] = (h[1] * h[6] - h[0] * h[7]) / det;
            inv_[8] = (h[0] * h[4] - h[1] * h[3]) / det;
        }
    }
    // If a corner maps with W at or below 1e-12, it has no finite image, so the output is treated
    // as unbounded.
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        in_ = in[0];
        if (!valid_ || in_.Empty()) return {};
        if (!in_.Finite()) return SoftRect::Infinite();
        SoftRect box;
        auto forward = [this](double x, double y, double* ox, double* oy) { return Map(h_, x, y, ox, oy); };
        if (!MappedBox(in_, forward, &box)) return SoftRect::Infinite();
        return hard_ ? box : Inflate(box, 1, 1);
    }
    // If an output corner has no back-image, the whole input is requested. Otherwise the box is
    // widened by 3 pixels for the interpolation taps.
    SoftRect InputRect(size_t, const SoftRect& out) const override {
        if (!valid_ || out.Empty()) return {};
        SoftRect box;
        auto backward = [this](double x, double y, double* ox, double* oy) { return Map(inv_, x, y, ox, oy); };
        if (!MappedBox(out, backward, &box)) return in_;
        return Intersect(Inflate(box, 3, 3), in_);
    }
    bool Samples(size_t) const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftSampler& s = in[0].sampler;
        auto back = [this](double x, double y, double* qx, double* qy) { return Map(inv_, x, y, qx, qy); };
        ResampleBand(out, in_, hard_, back, [&](double qx, double qy) {
            // Hard mode keeps the sample point at least half a pixel inside the input, so
            // filtering does not blend in pixels beyond the edge.
            if (hard_) {
                qx = std::clamp(qx, in_.l + 0.5, in_.r - 0.5);
                qy = std::clamp(qy, in_.t + 0.5, in_.b - 0.5);
            }
            // Mode 0 reads the pixel containing the point, mode 2 uses the cubic filter, and every
            // other mode is bilinear.
            if (interpolation_ == 0) return s.At(static_cast<int>(std::floor(qx)), static_cast<int>(std::floor(qy)));
            bool linear = interpolation_ != 2;
            return linear ? s.Linear(qx - 0.5, qy - 0.5) : s.Cubic(qx - 0.5, qy - 0.5);
        });
    }

private:
    // Homogeneous divide; a W at or below 1e-12 is reported as having no image.
    static bool Map(const double* h, double x, double y, double* ox, double* oy) {
        double X = x * h[0] + y * h[3] + h[6], Y = x * h[1] + y * h[4] + h[7], W = x * h[2] + y * h[5] + h[8];
        if (W <= 1e-12) return false;
        *ox = X / W;
        *oy = Y / W;
        return true;
    }
    double h_[9] = {}, inv_[9] = {};
    bool valid_ = false;
    uint32_t interpolation_;
    bool hard_;
    SoftRect in_;
};

// DisplacementMap: C′(x, y) = C(x + Scale·(X − 0.5), y + Scale·(Y − 0.5)), X and Y the selected
// channels of the map (input 1, straight colour) at (x, y), C sampled bilinearly.
class DisplacementKernel : public SoftKernel {
public:
    // Property 0 is the scale; properties 1 and 2 are channel indices, limited to 0..3 by the
    // catalog and used as offsets from the red field.
    explicit DisplacementKernel(const SoftProperties& p) : scale_(p.F(0)), xs_(p.U(1)), ys_(p.U(2)) {}
    SoftRect Bounds(const std::vector<SoftRect>& in) override { return in[0]; }
    // A channel value in 0..1 moves a sample by at most |Scale| / 2, and 2 more pixels cover the
    // bilinear taps; Scale 10 gives a margin of 7. The map input is requested on exactly the
    // output rectangle.
    SoftRect InputRect(size_t i, const SoftRect& out) const override {
        int m = static_cast<int>(std::ceil(std::fabs(scale_) / 2)) + 2;
        return i == 0 ? Inflate(out, m, m) : out;
    }
    // Input 0 is read through a sampler, while the map, input 1, is read directly as a band.
    bool Samples(size_t i) const override { return i == 0; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftSampler& s = in[0].sampler;
        const SoftBand& map = *in[1].band;
        for (int y = out.rect.t; y < out.rect.b; ++y) {
            SoftPixel* o = out.Row(y);
            // The map row is indexed from out.rect.l, which relies on the map band having the same
            // rectangle as out.
            const SoftPixel* m = map.Row(y);
            for (int x = out.rect.l; x < out.rect.r; ++x) {
                // The map is unpremultiplied first, so displacement depends on colour and not on
                // coverage.
                SoftPixel d = Straight(m[x - out.rect.l]);
                const float* c = &d.r;
                double dx = scale_ * (c[xs_] - 0.5), dy = scale_ * (c[ys_] - 0.5);
                // Samples at integer coordinates, so zero displacement (channel 0.5) lands exactly
                // on pixel (x, y).
                o[x - out.rect.l] = s.Linear(x + dx, y + dy);
            }
        }
    }

private:
    float scale_;
    uint32_t xs_, ys_;
};

}  // namespace

// Returns null for any operation outside this family, which lets MakeSoftKernel try the next
// factory.
std::unique_ptr<SoftKernel> GeometryKernelFor(SoftOp op, const SoftProperties& p) {
    switch (op) {
      case SoftOp::kCrop: return std::make_unique<CropKernel>(p);
      case SoftOp::kBorder: return std::make_unique<BorderKernel>(p);
    case SoftOp::kAffine: {
        auto m = p.Floats(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX);
        // The six floats are taken in the order m11, m12, m21, m22, dx, dy.
        Affine a{m[0], m[1], m[2], m[3], m[4], m[5]};
        return std::make_unique<AffineKernel>(a, p.U(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE),
                                              p.U(D2D1_2DAFFINETRANSFORM_PROP_BORDER_MODE) == D2D1_BORDER_MODE_HARD);
    }
    case SoftOp::kScale: {
        double sx = p.F(d2dx::kScaleScale, 0), sy = p.F(d2dx::kScaleScale, 1);
        double cx = p.F(d2dx::kScaleCenterPoint, 0), cy = p.F(d2dx::kScaleCenterPoint, 1);
        // The translation keeps the centre fixed: with sx = 2 and cx = 10, x = 10 maps to 20 +
        // 10·(1 − 2) = 10.
        Affine a{sx, 0, 0, sy, cx * (1 - sx), cy * (1 - sy)};
        uint32_t mode = p.U(d2dx::kScaleInterpolationMode);
        return std::make_unique<AffineKernel>(a, mode, p.U(d2dx::kScaleBorderMode) == D2D1_BORDER_MODE_HARD);
    }
    case SoftOp::k3DTransform:
        return std::make_unique<PerspectiveKernel>(p.Floats(d2dx::k3DTransformTransformMatrix),
                                                   p.U(d2dx::k3DTransformInterpolationMode),
                                                   p.U(d2dx::k3DTransformBorderMode) == D2D1_BORDER_MODE_HARD);
      case SoftOp::kDisplacementMap: return std::make_unique<DisplacementKernel>(p);
      default: return nullptr;
    }
}
