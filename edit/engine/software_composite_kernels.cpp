// Compositing kernels: several premultiplied inputs combined at the same pixel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/software_kernel_parts.h"

using namespace soft_kernel;

namespace {

// One kernel serves four operations, selected by kind_; the constructor reads only the properties
// that kind needs, and the rest keep their zero defaults.
class CombineKernel : public SoftKernel {
public:
    enum Kind { kCrossFade, kAlphaMask, kComposite, kArithmetic };
    // The CrossFade weight is clamped to [0, 1]; Arithmetic takes four coefficients from property
    // 0 and the clamp flag from property 1.
    CombineKernel(Kind kind, const SoftProperties& p) : kind_(kind) {
        if (kind == kCrossFade) c_[0] = Clamp01(p.F(0));
        if (kind == kComposite) mode_ = p.U(0);
        if (kind == kArithmetic) {
            for (int i = 0; i < 4; ++i) c_[i] = p.F(0, i);
            clamp_ = p.U(1) != 0;
        }
    }
    // Alpha mask output covers only where both inputs exist, with an empty second rect when there
    // is one input; the other kinds cover the union of all inputs.
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        if (kind_ == kAlphaMask) return Intersect(in[0], in.size() > 1 ? in[1] : SoftRect{});
        SoftRect r;
        for (const auto& b : in) r = Union(r, b);
        return r;
    }
    SoftRect InputRect(size_t, const SoftRect& out) const override { return out; }
    bool Point() const override { return true; }
    bool FillsOutput() const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        // Every input band is indexed with the output's pixel count, so each must hold at least
        // that many pixels, at the same positions.
        size_t n = out.px.size();
        const SoftPixel* a = in[0].band->px.data();
        const SoftPixel* b = in.size() > 1 ? in[1].band->px.data() : nullptr;
        SoftPixel* o = out.px.data();
        for (size_t i = 0; i < n; ++i) {
            // A missing second input reads as a fully transparent zero pixel.
            SoftPixel s0 = a[i], s1 = b ? b[i] : SoftPixel{};
            switch (kind_) {
            // CrossFade: Weight × input 0 + (1 − Weight) × input 1.
            case kCrossFade: {
                float w = c_[0];
                o[i] = {s0.r * w + s1.r * (1 - w), s0.g * w + s1.g * (1 - w), s0.b * w + s1.b * (1 - w),
                        s0.a * w + s1.a * (1 - w)};
                break;
            }
            // Inputs are premultiplied, so scaling all four channels by the mask's alpha masks
            // colour and coverage together.
            case kAlphaMask: o[i] = Scaled(s0, s1.a); break;
            // Composite: input 0 is the destination, each later input drawn over it.
            case kComposite: {
                SoftPixel d = s0;
                for (size_t k = 1; k < in.size(); ++k) {
                    SoftPixel s = in[k].band->px[i];
                    // Destination-over swaps the pair so the accumulated result is drawn over the
                    // new input; with s.a = 0.25, k1 = 0.75 keeps three quarters of what lies
                    // beneath.
                    if (mode_ == D2D1_COMPOSITE_MODE_DESTINATION_OVER) std::swap(s, d);
                    float k1 = 1 - s.a;
                    d = {s.r + d.r * k1, s.g + d.g * k1, s.b + d.b * k1, s.a + d.a * k1};
                }
                o[i] = d;
                break;
            }
            // ArithmeticComposite: C1·S·D + C2·S + C3·D + C4 with input 0 as S and input 1 as D.
            case kArithmetic: {
                // Walks r, g, b and a as four consecutive floats; for example, C2 = 1 with the
                // other coefficients zero passes input 0 through unchanged.
                const float* sp = &s0.r;
                const float* dp = &s1.r;
                float* op = &o[i].r;
                for (int ch = 0; ch < 4; ++ch) {
                    op[ch] = c_[0] * sp[ch] * dp[ch] + c_[1] * sp[ch] + c_[2] * dp[ch] + c_[3];
                    if (clamp_) op[ch] = Clamp01(op[ch]);
                }
                break;
            }
            }
        }
    }

private:
    Kind kind_;
    float c_[4] = {0, 0, 0, 0};
    uint32_t mode_ = 0;
    bool clamp_ = false;
};

}  // namespace

// Only these four ops get a kernel; any other op returns null.
std::unique_ptr<SoftKernel> CompositeKernelFor(SoftOp op, const SoftProperties& p) {
    switch (op) {
      case SoftOp::kCrossFade: return std::make_unique<CombineKernel>(CombineKernel::kCrossFade, p);
      case SoftOp::kAlphaMask: return std::make_unique<CombineKernel>(CombineKernel::kAlphaMask, p);
      case SoftOp::kComposite: return std::make_unique<CombineKernel>(CombineKernel::kComposite, p);
      case SoftOp::kArithmeticComposite: return std::make_unique<CombineKernel>(CombineKernel::kArithmetic, p);
      default: return nullptr;
    }
}
