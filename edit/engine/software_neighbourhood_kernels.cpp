// Neighbourhood kernels: sharpen, emboss, edges and the blurs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/engine/software_kernel_parts.h"
#include "edit/engine/software_pool.h"

using namespace soft_kernel;

namespace {

// Sharpen (approximation): unsharp mask over the 3 × 3 mean, p' = p + (Sharpness / 4)·(p − mean)
// on premultiplied colour where max |p − mean| over the colour channels exceeds Threshold.
class SharpenKernel : public SoftKernel {
public:
    explicit SharpenKernel(const SoftProperties& p) : k_(p.F(0) / 4), threshold_(p.F(1)) {}
    SoftRect Bounds(const std::vector<SoftRect>& in) override { return in_ = in[0]; }
    SoftRect InputRect(size_t, const SoftRect& out) const override { return Intersect(Inflate(out, 1, 1), in_); }
    bool Samples(size_t) const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftSampler& s = in[0].sampler;
        for (int y = out.rect.t; y < out.rect.b; ++y) {
            SoftPixel* o = out.Row(y);
            for (int x = out.rect.l; x < out.rect.r; ++x) {
                SoftPixel c = s.At(x, y);
                if (k_ == 0) {
                    o[x - out.rect.l] = c;
                    continue;
                }
                SoftPixel mean;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) Add(mean, s.ClampedAt(x + i, y + j), 1.f / 9);
                float diff = std::max({std::fabs(c.r - mean.r), std::fabs(c.g - mean.g), std::fabs(c.b - mean.b)});
                if (diff > threshold_)
                    c = {c.r + k_ * (c.r - mean.r), c.g + k_ * (c.g - mean.g), c.b + k_ * (c.b - mean.b), c.a};
                o[x - out.rect.l] = c;
            }
        }
    }

private:
    float k_, threshold_;
    SoftRect in_;
};

// Emboss (approximation): with d the unit vector of Direction (degrees, counter-clockwise
// on screen) and L the luma of the straight colour, grey g = 0.5 + Height·(L(p + d) − L(p − d))/2,
// clamped, at the input's alpha.
class EmbossKernel : public SoftKernel {
public:
    explicit EmbossKernel(const SoftProperties& p) : height_(p.F(0)) {
        double a = p.F(1) * kPi / 180;
        dx_ = std::cos(a);
        dy_ = -std::sin(a);
    }
    SoftRect Bounds(const std::vector<SoftRect>& in) override { return in_ = in[0]; }
    SoftRect InputRect(size_t, const SoftRect& out) const override { return Intersect(Inflate(out, 2, 2), in_); }
    bool Samples(size_t) const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        SoftSampler s = in[0].sampler;
        s.edgeX = s.edgeY = 0;
        for (int y = out.rect.t; y < out.rect.b; ++y) {
            SoftPixel* o = out.Row(y);
            for (int x = out.rect.l; x < out.rect.r; ++x) {
                float a = s.At(x, y).a;
                float l1 = Luma(Straight(s.Linear(x + dx_, y + dy_))), l0 = Luma(Straight(s.Linear(x - dx_, y - dy_)));
                float g = Clamp01(0.5f + height_ * (l1 - l0) / 2);
                o[x - out.rect.l] = {g * a, g * a, g * a, a};
            }
        }
    }

private:
    float height_;
    double dx_, dy_;
    SoftRect in_;
};

// EdgeDetection (approximation): Sobel (or Prewitt) gradient of the luma of the straight
// colour over taps spaced 1 + BlurRadius pixels apart (a stand-in for the pre-blur),
// e = clamp(Strength·|G| / 2, 0, 1); white edges on black at the input's alpha, or added
// over the input with OverlayEdges.
class EdgeKernel : public SoftKernel {
public:
    explicit EdgeKernel(const SoftProperties& p)
        : strength_(p.F(0)), step_(1 + static_cast<int>(std::lround(std::max(0.f, p.F(1))))),
          prewitt_(p.U(2) == 1), overlay_(p.U(3) != 0) {}
    SoftRect Bounds(const std::vector<SoftRect>& in) override { return in_ = in[0]; }
    SoftRect InputRect(size_t, const SoftRect& out) const override {
        return Intersect(Inflate(out, step_, step_), in_);
    }
    bool Samples(size_t) const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        const SoftSampler& s = in[0].sampler;
        float side = prewitt_ ? 1.f : 1.f, mid = prewitt_ ? 1.f : 2.f;
        for (int y = out.rect.t; y < out.rect.b; ++y) {
            SoftPixel* o = out.Row(y);
            for (int x = out.rect.l; x < out.rect.r; ++x) {
                auto L = [&](int i, int j) { return Luma(Straight(s.ClampedAt(x + i * step_, y + j * step_))); };
                float gx = side * (L(1, -1) - L(-1, -1)) + mid * (L(1, 0) - L(-1, 0)) + side * (L(1, 1) - L(-1, 1));
                float gy = side * (L(-1, 1) - L(-1, -1)) + mid * (L(0, 1) - L(0, -1)) + side * (L(1, 1) - L(1, -1));
                float e = Clamp01(strength_ * std::sqrt(gx * gx + gy * gy) / 2);
                SoftPixel c = s.At(x, y);
                if (overlay_)
                    o[x - out.rect.l] = {std::min(c.a, c.r + e * c.a), std::min(c.a, c.g + e * c.a), std::min(c.a, c.b + e * c.a), c.a};
                else
                    o[x - out.rect.l] = {e * c.a, e * c.a, e * c.a, c.a};
            }
        }
    }

private:
    float strength_;
    int step_;
    bool prewitt_, overlay_;
    SoftRect in_;
};

// DirectionalBlur (approximation): a Gaussian of StandardDeviation along the Angle
// (degrees, counter-clockwise on screen), taps out to 3σ at most 48 a side, bilinear.
class DirectionalBlurKernel : public SoftKernel {
public:
    explicit DirectionalBlurKernel(const SoftProperties& p) : sigma_(std::max(0.f, p.F(0))), hard_(p.U(3) == 1) {
        double a = p.F(1) * kPi / 180;
        dx_ = std::cos(a);
        dy_ = -std::sin(a);
        reach_ = static_cast<int>(std::ceil(3 * sigma_));
    }
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        in_ = in[0];
        return hard_ ? in_ : Inflate(in_, Mx(), My());
    }
    SoftRect InputRect(size_t, const SoftRect& out) const override {
        return Intersect(Inflate(out, Mx() + 1, My() + 1), in_);
    }
    bool Samples(size_t) const override { return true; }
    void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
        SoftSampler s = in[0].sampler;
        if (hard_) s.edgeX = s.edgeY = 0;
        int taps = std::min(reach_, 48);
        double step = taps > 0 ? static_cast<double>(reach_) / taps : 0;
        std::vector<float> w(2 * taps + 1);
        float total = 0;
        for (int i = -taps; i <= taps; ++i) {
            double d = i * step;
            w[i + taps] = sigma_ > 0 ? static_cast<float>(std::exp(-d * d / (2.0 * sigma_ * sigma_))) : 1.f;
            total += w[i + taps];
        }
        for (auto& v : w) v /= total;
        for (int y = out.rect.t; y < out.rect.b; ++y) {
            SoftPixel* o = out.Row(y);
            for (int x = out.rect.l; x < out.rect.r; ++x) {
                SoftPixel acc;
                for (int i = -taps; i <= taps; ++i) Add(acc, s.Linear(x + dx_ * i * step, y + dy_ * i * step), w[i + taps]);
                o[x - out.rect.l] = acc;
            }
        }
    }

private:
    int Mx() const { return static_cast<int>(std::ceil(std::fabs(dx_) * reach_)) + 1; }
    int My() const { return static_cast<int>(std::ceil(std::fabs(dy_) * reach_)) + 1; }
    float sigma_;
    bool hard_;
    double dx_, dy_;
    int reach_;
    SoftRect in_;
};

// GaussianBlur (approximation for large σ): separable; a sampled Gaussian out to 3σ up to
// σ = 3, above that three box passes per axis whose widths give the same variance.
// Hard border mode extends the edge pixels and keeps the input's bounds; soft reads
// transparent outside and grows the bounds by 3σ.
class GaussianBlurKernel : public SoftKernel {
public:
    explicit GaussianBlurKernel(const SoftProperties& p) : sigma_(std::max(0.f, p.F(0))), hard_(p.U(2) == 1) {
        if (sigma_ <= 3) {
            int r = static_cast<int>(std::ceil(3 * sigma_));
            taps_.resize(2 * r + 1);
            float total = 0;
            for (int i = -r; i <= r; ++i) total += taps_[i + r] = sigma_ > 0 ? std::exp(-i * i / (2 * sigma_ * sigma_)) : 1.f;
            for (auto& t : taps_) t /= total;
            margin_ = r;
        } else {
            // Three boxes: widths wl and wl + 2 mixed so the variance sums to σ².
            double ideal = std::sqrt(12.0 * sigma_ * sigma_ / 3 + 1);
            int wl = static_cast<int>(std::floor(ideal));
            if (wl % 2 == 0) --wl;
            int wu = wl + 2;
            double mIdeal = (12.0 * sigma_ * sigma_ - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4);
            int m = static_cast<int>(std::lround(mIdeal));
            for (int i = 0; i < 3; ++i) boxes_.push_back(((i < m ? wl : wu) - 1) / 2);
            margin_ = 0;
            for (int b : boxes_) margin_ += b;
        }
    }
    SoftRect Bounds(const std::vector<SoftRect>& in) override {
        in_ = in[0];
        return hard_ ? in_ : Inflate(in_, margin_, margin_);
    }
    SoftRect InputRect(size_t, const SoftRect& out) const override {
        return Intersect(Inflate(out, margin_, margin_), in_);
    }
    bool Whole() const override { return true; }
    // Rows are blurred across in chunks read from the input as bands; the columns are then
    // blurred in place, so the output keeps margin_ extra rows above and below. The output
    // is stored in half floats.
    void Run(std::vector<SoftKernelInput>&, SoftBand& out) const override {
        const SoftRect o = out.rect;
        const int w = static_cast<int>(o.Width());
        out.rect = {o.l, o.t - margin_, o.r, o.b + margin_};
        out.px.clear();
        out.half.assign(static_cast<size_t>(out.rect.Width() * out.rect.Height()) * 4, 0);
        const int rows = static_cast<int>(out.rect.Height());
        constexpr int kChunk = 32;
        ParallelFor((rows + kChunk - 1) / kChunk, [&](int c) {
            int y0 = out.rect.t + c * kChunk, y1 = std::min(out.rect.b, y0 + kChunk);
            SoftRect want{o.l - margin_, y0, o.r + margin_, y1};
            if (hard_) {
                if (in_.Empty()) return;
                want = {std::max(want.l, in_.l), std::clamp(y0, in_.t, in_.b - 1), std::min(want.r, in_.r),
                        std::clamp(y1 - 1, in_.t, in_.b - 1) + 1};
            }
            SoftBand in;
            if (!want.Empty()) evaluateInput(0, want, in);
            std::vector<SoftPixel> line(w + 2 * margin_), tmp(line.size());
            for (int y = y0; y < y1; ++y) {
                int sy = hard_ ? std::clamp(y, in.rect.t, in.rect.b - 1) : y;
                for (int x = o.l - margin_; x < o.r + margin_; ++x) {
                    int sx = hard_ ? std::clamp(x, in.rect.l, in.rect.r - 1) : x;
                    bool inside = !in.rect.Empty() && sx >= in.rect.l && sx < in.rect.r && sy >= in.rect.t && sy < in.rect.b;
                    line[x - (o.l - margin_)] = inside ? in.Row(sy)[sx - in.rect.l] : SoftPixel{};
                }
                Blur1D(line, tmp);
                for (int x = 0; x < w; ++x) out.SetHalf(o.l + x, y, line[margin_ + x]);
            }
        });
        ParallelFor((w + kChunk - 1) / kChunk, [&](int c) {
            std::vector<SoftPixel> line(rows), tmp(rows);
            for (int col = c * kChunk; col < std::min(w, (c + 1) * kChunk); ++col) {
                for (int r = 0; r < rows; ++r) line[r] = out.HalfAt(o.l + col, out.rect.t + r);
                Blur1D(line, tmp);
                for (int r = margin_; r < rows - margin_; ++r) out.SetHalf(o.l + col, out.rect.t + r, line[r]);
            }
        });
    }

private:
    // Blurs a line whose first and last margin_ entries are context; the middle is exact.
    void Blur1D(std::vector<SoftPixel>& line, std::vector<SoftPixel>& tmp) const {
        int n = static_cast<int>(line.size());
        if (!taps_.empty()) {
            int r = margin_;
            for (int i = r; i < n - r; ++i) {
                SoftPixel acc;
                for (int k = -r; k <= r; ++k) Add(acc, line[i + k], taps_[k + r]);
                tmp[i] = acc;
            }
            for (int i = r; i < n - r; ++i) line[i] = tmp[i];
            return;
        }
        int lo = 0, hi = n;  // the range still valid after each pass
        for (int r : boxes_) {
            float inv = 1.f / (2 * r + 1);
            SoftPixel acc;
            for (int k = lo; k < std::min(hi, lo + 2 * r + 1); ++k) Add(acc, line[k], 1);
            for (int i = lo + r; i < hi - r; ++i) {
                tmp[i] = Scaled(acc, inv);
                if (i + r + 1 < hi) {
                    Add(acc, line[i + r + 1], 1);
                    Add(acc, line[i - r], -1);
                }
            }
            lo += r;
            hi -= r;
            for (int i = lo; i < hi; ++i) line[i] = tmp[i];
        }
    }

    float sigma_;
    bool hard_;
    std::vector<float> taps_;
    std::vector<int> boxes_;
    int margin_ = 0;
    SoftRect in_;
};

}  // namespace

std::unique_ptr<SoftKernel> NeighbourhoodKernelFor(SoftOp op, const SoftProperties& p) {
    switch (op) {
      case SoftOp::kSharpen: return std::make_unique<SharpenKernel>(p);
      case SoftOp::kEmboss: return std::make_unique<EmbossKernel>(p);
      case SoftOp::kEdgeDetection: return std::make_unique<EdgeKernel>(p);
      case SoftOp::kDirectionalBlur: return std::make_unique<DirectionalBlurKernel>(p);
      case SoftOp::kGaussianBlur: return std::make_unique<GaussianBlurKernel>(p);
      default: return nullptr;
    }
}
