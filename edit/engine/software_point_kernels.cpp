// Point and colour kernels: one input, the same pixel out, applied in place on the input's band.
#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/software_kernel_parts.h"

using namespace soft_kernel;

namespace {

// Base for kernels that map each pixel to itself: the output bounds are the input's, each output
// pixel reads only the same input pixel, and the chain can be fused. Run takes over the input
// band's pixel buffer, so it relies on that band covering exactly out.rect, which InputRect asks
// for by returning out unchanged.
class PointKernel : public SoftKernel {
public:
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        // With no inputs the bounds stay empty; VignetteKernel then leaves pixels untouched
        // because it needs non-empty bounds.
        inputBounds_ = in.empty() ? SoftRect{} : in[0];
        return inputBounds_;
    }
    SoftRect InputRect(size_t, const SoftRect& out) const override { return out; }
    bool Point() const override { return true; }
    bool FillsOutput() const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        // Swapping moves the input pixels into out without a copy, and the input band is left
        // holding out's previous buffer. This is why FillsOutput can be true: every pixel of out
        // already holds input data before Apply runs.
        out.px.swap(in[0].band->px);
        for (int y = out.rect.t; y < out.rect.b; ++y) Apply(out.Row(y), static_cast<int>(out.rect.Width()), out.rect.l, y);
    }
    // Called once per row with the row's first pixel, its width, and the x and y of that first
    // pixel; only VignetteKernel uses the position.
    virtual void Apply(SoftPixel* p, int n, int x0, int y) const = 0;

protected:
    SoftRect inputBounds_;
};

// A point kernel on straight colour: f maps one straight pixel.
template <typename F>
class StraightKernel : public PointKernel {
public:
    explicit StraightKernel(F f) : f_(f) {}
    void Apply(SoftPixel* p, int n, int, int) const override {
        for (int i = 0; i < n; ++i) {
            // Pixels with no alpha are skipped, so the functor never sees a division by zero
            // alpha.
            if (p[i].a <= 0) continue;
            SoftPixel s = Straight(p[i]);
            f_(s);
            // The functor may also change alpha; premultiplying afterwards uses the new alpha.
            p[i] = Premultiplied(s);
        }
    }

private:
    F f_;
};
template <typename F>
std::unique_ptr<SoftKernel> MakeStraight(F f) {
    return std::make_unique<StraightKernel<F>>(f);
}

template <typename F>
class PremultipliedKernel : public PointKernel {
public:
    explicit PremultipliedKernel(F f) : f_(f) {}
    void Apply(SoftPixel* p, int n, int, int) const override {
        for (int i = 0; i < n; ++i) f_(p[i]);
    }

private:
    F f_;
};
template <typename F>
std::unique_ptr<SoftKernel> MakePremultiplied(F f) {
    return std::make_unique<PremultipliedKernel<F>>(f);
}

// All four channels are clamped, alpha included.
void ClampColour(SoftPixel& s) {
    s.r = Clamp01(s.r);
    s.g = Clamp01(s.g);
    s.b = Clamp01(s.b);
    s.a = Clamp01(s.a);
}

std::unique_ptr<SoftKernel> ColorMatrixKernel(const SoftProperties& p) {
    struct M {
        float m[20];
        bool clamp;
        // The 20 floats form five rows of four: rows 0 to 3 weight the input r, g, b and a, and
        // row 4 is an added offset. Output channel j reads column j, so the identity has 1 at
        // m[0], m[5], m[10] and m[15].
        void operator()(SoftPixel& s) const {
            const float in[4] = {s.r, s.g, s.b, s.a};
            float o[4];
            for (int j = 0; j < 4; ++j)
                o[j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j] + m[16 + j];
            s = {o[0], o[1], o[2], o[3]};
            if (clamp) ClampColour(s);
        }
    } m{};
    std::vector<float> v = p.Floats(D2D1_COLORMATRIX_PROP_COLOR_MATRIX);
    // Assumes the property holds at least 20 floats.
    std::copy(v.begin(), v.begin() + 20, m.m);
    m.clamp = p.U(D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT) != 0;
    // In straight alpha mode the matrix runs directly on the stored premultiplied values.
    // Otherwise colour is unpremultiplied first and premultiplied again afterwards.
    if (p.U(D2D1_COLORMATRIX_PROP_ALPHA_MODE) == D2D1_COLORMATRIX_ALPHA_MODE_STRAIGHT) return MakePremultiplied(m);
    return MakeStraight(m);
}

// Linear interpolation over entries spread evenly across 0..1, with the input clamped first. For t
// = {0, 0.5, 1} and v = 0.75: pos = 1.5, i = 1, w = 0.5, result 0.75. At v = 1, i is capped at
// size − 2, so w = 1 yields the last entry. A one-entry table is a constant.
float TableValue(const std::vector<float>& t, float v) {
    if (t.size() == 1) return t[0];
    float pos = Clamp01(v) * static_cast<float>(t.size() - 1);
    size_t i = std::min(static_cast<size_t>(pos), t.size() - 2);
    float w = pos - static_cast<float>(i);
    return t[i] + (t[i + 1] - t[i]) * w;
}

std::unique_ptr<SoftKernel> TableTransferKernel(const SoftProperties& p) {
    struct T {
        std::vector<float> table[4];
        bool disabled[4];
        bool clamp;
        void operator()(SoftPixel& s) const {
            // Walks r, g, b and a as four consecutive floats of SoftPixel.
            float* c = &s.r;
            for (int k = 0; k < 4; ++k)
                if (!disabled[k]) c[k] = TableValue(table[k], c[k]);
            if (clamp) ClampColour(s);
        }
    } t;
    // Properties alternate per channel (table at 2k, disable flag at 2k + 1), and the clamp flag
    // is at 8. Alpha gets a table too.
    for (int k = 0; k < 4; ++k) {
        t.table[k] = p.Floats(2 * k);
        t.disabled[k] = p.U(2 * k + 1) != 0;
    }
    t.clamp = p.U(8) != 0;
    return MakeStraight(t);
}

std::unique_ptr<SoftKernel> GammaTransferKernel(const SoftProperties& p) {
    struct G {
        float amp[4], exp[4], off[4];
        bool disabled[4], clamp;
        void operator()(SoftPixel& s) const {
            float* c = &s.r;
            for (int k = 0; k < 4; ++k)
                if (!disabled[k]) c[k] = amp[k] * std::pow(std::max(0.f, c[k]), exp[k]) + off[k];
            if (clamp) ClampColour(s);
        }
    } g{};
    // Four properties per channel (amplitude, exponent, offset, disable), and the clamp flag is at
    // 16.
    for (int k = 0; k < 4; ++k) {
        g.amp[k] = p.F(4 * k);
        g.exp[k] = p.F(4 * k + 1);
        g.off[k] = p.F(4 * k + 2);
        g.disabled[k] = p.U(4 * k + 3) != 0;
    }
    g.clamp = p.U(16) != 0;
    return MakeStraight(g);
}

// The hue-rotation matrix of the SVG/CSS filter definitions that the effect's page gives.
std::unique_ptr<SoftKernel> HueRotationKernel(const SoftProperties& p) {
    // The angle is in degrees. At 0° c = 1 and s = 0, so the diagonal entries sum to 1 (0.213 +
    // 0.787) and the off-diagonal ones cancel, giving the identity. Alpha is never touched.
    double a = p.F(0) * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    struct H {
        float m[9];
        void operator()(SoftPixel& px) const {
            float r = px.r, g = px.g, b = px.b;
            px.r = m[0] * r + m[1] * g + m[2] * b;
            px.g = m[3] * r + m[4] * g + m[5] * b;
            px.b = m[6] * r + m[7] * g + m[8] * b;
        }
    } h{{static_cast<float>(0.213 + c * 0.787 - s * 0.213), static_cast<float>(0.715 - c * 0.715 - s * 0.715),
         static_cast<float>(0.072 - c * 0.072 + s * 0.928), static_cast<float>(0.213 - c * 0.213 + s * 0.143),
         static_cast<float>(0.715 + c * 0.285 + s * 0.140), static_cast<float>(0.072 - c * 0.072 - s * 0.283),
         static_cast<float>(0.213 - c * 0.213 - s * 0.787), static_cast<float>(0.715 - c * 0.715 + s * 0.715),
         static_cast<float>(0.072 + c * 0.928 + s * 0.072)}};
    return MakeStraight(h);
}

std::unique_ptr<SoftKernel> LookupTableKernel(const SoftProperties& p, const SoftLut* lut) {
    struct L {
        const SoftLut* lut;
        void operator()(SoftPixel& s) const {
            // Without a table the pixel passes through unchanged.
            if (!lut) return;
            SoftPixel o = lut->Lookup(s.r, s.g, s.b);
            s = {o.r, o.g, o.b, s.a};
        }
    } l{lut};
    // Alpha-mode value 2 looks up the premultiplied values directly. Any other value looks up
    // straight colour.
    if (p.U(d2dx::kLookupTable3DAlphaMode) == 2) return MakePremultiplied(l);
    return MakeStraight(l);
}

// Brightness (approximation): each straight channel through the cubic Bezier
// from (0, 0) over BlackPoint and WhitePoint to (1, 1), y read at x, tabulated.
std::unique_ptr<SoftKernel> BrightnessKernel(const SoftProperties& p) {
    float wx = p.F(d2dx::kBrightnessWhitePoint, 0), wy = p.F(d2dx::kBrightnessWhitePoint, 1);
    float bx = p.F(d2dx::kBrightnessBlackPoint, 0), by = p.F(d2dx::kBrightnessBlackPoint, 1);
    constexpr int kN = 1024;
    std::vector<float> table(kN + 1);
    // One coordinate of the cubic Bezier with end points 0 and 1; it is 0 at t = 0 and 1 at t = 1.
    auto bez = [](float p1, float p2, float t) {
        float u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    int k = 0;
    constexpr int kSteps = 8192;
    float prevX = 0, prevY = 0;
    // Samples the curve at 8192 values of t. Each table slot k / 1024 that the curve's x has
    // passed gets y interpolated between the previous and current sample. This inverts x(t) on the
    // assumption that x grows with t.
    for (int s = 1; s <= kSteps && k <= kN; ++s) {
        float t = static_cast<float>(s) / kSteps;
        float x = bez(bx, wx, t), y = bez(by, wy, t);
        while (k <= kN && static_cast<float>(k) / kN <= x) {
            float target = static_cast<float>(k) / kN;
            // If x did not advance, the current sample's y is taken whole.
            float w = x > prevX ? (target - prevX) / (x - prevX) : 1.f;
            table[k++] = prevY + (y - prevY) * std::clamp(w, 0.f, 1.f);
        }
        prevX = x;
        prevY = y;
    }
    // Slots the sampled x never reached take the curve's end value, 1.
    for (; k <= kN; ++k) table[k] = 1.f;
    table[0] = bez(by, wy, 0);
    struct B {
        std::vector<float> t;
        void operator()(SoftPixel& s) const {
            float* c = &s.r;
            for (int i = 0; i < 3; ++i) c[i] = TableValue(t, c[i]);
        }
    } b{std::move(table)};
    // The default points, (0, 0) and (1, 1), give x(t) = y(t) = 3t² − 2t³, so the curve is the
    // identity. A no-op kernel then skips the table and the round trip through straight colour.
    if (wx == 1 && wy == 1 && bx == 0 && by == 0) return MakePremultiplied([](SoftPixel&) {});
    return MakeStraight(b);
}

// Vignette (approximation): with u, v the offsets from the centre of the input
// bounds in half-widths and half-heights, r = sqrt((u² + v²) / 2) (1 at the
// corners), t = smoothstep of (r − (1 − TransitionSize)) / TransitionSize, the
// pixel becomes lerp(pixel, Color, Strength · t) in premultiplied colour.
class VignetteKernel : public PointKernel {
public:
    explicit VignetteKernel(const SoftProperties& p)
        : color_{p.F(d2dx::kVignetteColor, 0), p.F(d2dx::kVignetteColor, 1), p.F(d2dx::kVignetteColor, 2),
                 p.F(d2dx::kVignetteColor, 3)},
          transition_(std::clamp(p.F(d2dx::kVignetteTransitionSize), 1e-4f, 1.f)),
          strength_(Clamp01(p.F(d2dx::kVignetteStrength))) {
        // The colour is premultiplied so the blend happens in premultiplied space.
        color_ = Premultiplied(color_);
    }
    void Apply(SoftPixel* p, int n, int x0, int y) const override {
        // Without finite, non-empty bounds there is no centre to measure from, so the pixels are
        // left as they are.
        if (strength_ == 0 || !inputBounds_.Finite() || inputBounds_.Empty()) return;
        double cx = (inputBounds_.l + inputBounds_.r) / 2.0, cy = (inputBounds_.t + inputBounds_.b) / 2.0;
        // Halves are at least 1, so a one-pixel-wide input never divides by zero.
        double hw = std::max(1.0, inputBounds_.Width() / 2.0), hh = std::max(1.0, inputBounds_.Height() / 2.0);
        double v = (y + 0.5 - cy) / hh;
        for (int i = 0; i < n; ++i) {
            double u = (x0 + i + 0.5 - cx) / hw;
            // Example for 100 × 100 bounds from (0, 0) with TransitionSize 0.5: the corner pixel
            // has u = v = −0.99, so r ≈ 0.99 and the ramp is 0.98, giving smoothstep ≈ 0.999. At
            // the centre r ≈ 0, the ramp is negative and clamps to 0, so the pixel is unchanged.
            double r = std::sqrt((u * u + v * v) / 2);
            float t = Clamp01(static_cast<float>((r - (1 - transition_)) / transition_));
            t = t * t * (3 - 2 * t) * strength_;
            p[i] = {p[i].r + (color_.r - p[i].r) * t, p[i].g + (color_.g - p[i].g) * t,
                    p[i].b + (color_.b - p[i].b) * t, p[i].a + (color_.a - p[i].a) * t};
        }
    }

private:
    SoftPixel color_;
    float transition_, strength_;
};

}  // namespace

// Ops this file does not handle return nullptr.
std::unique_ptr<SoftKernel> PointKernelFor(SoftOp op, const SoftProperties& p, const SoftLut* lut) {
    switch (op) {
      case SoftOp::kColorMatrix: return ColorMatrixKernel(p);
      case SoftOp::kTableTransfer: return TableTransferKernel(p);
      case SoftOp::kGammaTransfer: return GammaTransferKernel(p);
      case SoftOp::kHueRotation: return HueRotationKernel(p);
      case SoftOp::kLookupTable3D: return LookupTableKernel(p, lut);
      case SoftOp::kBrightness: return BrightnessKernel(p);
      case SoftOp::kVignette: return std::make_unique<VignetteKernel>(p);
    case SoftOp::kOpacity: {
        float o = p.F(0);
        // Scales all four premultiplied channels, so colour fades together with alpha.
        return MakePremultiplied([o](SoftPixel& s) { s = Scaled(s, o); });
    }
    case SoftOp::kInvert:
        // For premultiplied colour, a − c is the premultiplied form of the straight inverse 1 − c.
        // Alpha is kept.
        return MakePremultiplied([](SoftPixel& s) { s = {s.a - s.r, s.a - s.g, s.a - s.b, s.a}; });
    case SoftOp::kTint: {
        SoftPixel c{p.F(0, 0), p.F(0, 1), p.F(0, 2), p.F(0, 3)};
        bool clamp = p.U(1) != 0;
        return MakePremultiplied([c, clamp](SoftPixel& s) {
            // Alpha is scaled too, by the tint's alpha. For example, a tint of (1, 0, 0, 1) keeps
            // only red.
            s = {s.r * c.r * c.a, s.g * c.g * c.a, s.b * c.b * c.a, s.a * c.a};
            if (clamp) ClampColour(s);
        });
    }
    // Exposure (approximation): colour × 2^ExposureValue.
    case SoftOp::kExposure: {
        // For example, ExposureValue 1 gives k = 2, doubling colour without clamping. Alpha is
        // unchanged.
        float k = std::exp2(p.F(0));
        return MakePremultiplied([k](SoftPixel& s) { s = {s.r * k, s.g * k, s.b * k, s.a}; });
    }
    // Contrast (approximation): c' = (c − 0.5)·(1 + Contrast) + 0.5 on straight colour,
    // c first clamped to 0..1 when ClampInput is on.
    case SoftOp::kContrast: {
        float k = 1 + p.F(0);
        bool clampIn = p.U(1) != 0;
        return MakeStraight([k, clampIn](SoftPixel& s) {
            float* c = &s.r;
            // For example, Contrast 0.5 gives k = 1.5, so c = 0.8 becomes 0.95 and 0.5 stays
            // fixed.
            for (int i = 0; i < 3; ++i) c[i] = ((clampIn ? Clamp01(c[i]) : c[i]) - 0.5f) * k + 0.5f;
        });
    }
    // TemperatureTint (approximation): r × (1 + 0.2·T), b × (1 − 0.2·T), g × (1 + 0.2·Tint)
    // on straight colour: positive temperature warms, positive tint greens.
    case SoftOp::kTemperatureTint: {
        // For example, T = 1 scales red by 1.2 and blue by 0.8. Nothing is clamped.
        float t = p.F(0), n = p.F(1);
        return MakeStraight([t, n](SoftPixel& s) {
            s.r *= 1 + 0.2f * t;
            s.b *= 1 - 0.2f * t;
            s.g *= 1 + 0.2f * n;
        });
    }
    // HighlightsShadows (approximation, per pixel): with L the luma of the straight colour,
    // L' = L + Shadows·L·(1 − L)² + Highlights·L²·(1 − L) (monotone for both in −1..1),
    // and the colour scaled by L'/L, clamped to 0..1. Clarity and the mask blur are not imitated.
    case SoftOp::kHighlightsShadows: {
        float h = p.F(0), sh = p.F(1);
        return MakeStraight([h, sh](SoftPixel& s) {
            float l = Clamp01(Luma(s));
            // Black pixels would divide by zero below, so they are returned unchanged.
            if (l <= 0) return;
            float l2 = l + sh * l * (1 - l) * (1 - l) + h * l * l * (1 - l);
            // For example, L = 0.5 with Shadows 1 and Highlights 0 gives L' = 0.625 and k = 1.25.
            float k = l2 / l;
            s.r = Clamp01(s.r * k);
            s.g = Clamp01(s.g * k);
            s.b = Clamp01(s.b * k);
        });
    }
    // Sepia (approximation): lerp(c, c × the classic sepia matrix, Intensity) on straight colour.
    case SoftOp::kSepia: {
        float k = Clamp01(p.F(0));
        return MakeStraight([k](SoftPixel& s) {
            float r = 0.393f * s.r + 0.769f * s.g + 0.189f * s.b;
            float g = 0.349f * s.r + 0.686f * s.g + 0.168f * s.b;
            float b = 0.272f * s.r + 0.534f * s.g + 0.131f * s.b;
            s = {Clamp01(s.r + (r - s.r) * k), Clamp01(s.g + (g - s.g) * k), Clamp01(s.b + (b - s.b) * k), s.a};
        });
    }
    // Posterize: round(c·(n − 1))/(n − 1) per straight channel.
    case SoftOp::kPosterize: {
        // Each entry is the level count minus one. For example, 3 levels give n = 2, so c = 0.6
        // becomes floor(1.7) / 2 = 0.5.
        float n[3] = {static_cast<float>(p.U(0) - 1), static_cast<float>(p.U(1) - 1), static_cast<float>(p.U(2) - 1)};
        return MakeStraight([n](SoftPixel& s) {
            float* c = &s.r;
            for (int i = 0; i < 3; ++i) c[i] = std::floor(Clamp01(c[i]) * n[i] + 0.5f) / n[i];
        });
    }
    default: return nullptr;
    }
}
