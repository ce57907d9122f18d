#include "edit/engine/software_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_backend.h"
#include "edit/engine/software_pool.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int Saturate(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -SoftRect::kInfinite, SoftRect::kInfinite));
}

float Clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }

SoftPixel Straight(const SoftPixel& p) {
  if (p.a <= 0) return {0, 0, 0, p.a};
  float inv = 1.f / p.a;
  return {p.r * inv, p.g * inv, p.b * inv, p.a};
}

SoftPixel Premultiplied(const SoftPixel& s) {
  float a = Clamp01(s.a);
  return {s.r * a, s.g * a, s.b * a, a};
}

float Luma(const SoftPixel& s) { return 0.2126f * s.r + 0.7152f * s.g + 0.0722f * s.b; }

int EdgeIndex(int v, int lo, int hi, int mode) {  // hi exclusive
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
double CubicWeight(double x) {
  x = std::fabs(x);
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

SoftPixel Scaled(const SoftPixel& p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }
void Add(SoftPixel& acc, const SoftPixel& p, float k) {
  acc.r += p.r * k;
  acc.g += p.g * k;
  acc.b += p.b * k;
  acc.a += p.a * k;
}

uint16_t ToHalf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  uint32_t sign = (b >> 16) & 0x8000u;
  int32_t exponent = static_cast<int32_t>((b >> 23) & 0xff) - 127 + 15;
  uint32_t mantissa = b & 0x7fffffu;
  if (exponent <= 0) return static_cast<uint16_t>(sign);             // tiny: zero
  if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7bffu);  // huge: the largest half
  uint32_t h = sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
  if ((mantissa & 0x1fffu) > 0x1000u || ((mantissa & 0x1fffu) == 0x1000u && (h & 1))) ++h;  // to nearest even
  return static_cast<uint16_t>(h);
}

const float* HalfTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(65536);
    for (uint32_t h = 0; h < 65536; ++h) {
      uint32_t sign = (h & 0x8000u) << 16, exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff, b;
      if (exponent == 0) {
        float v = std::ldexp(static_cast<float>(mantissa), -24);
        std::memcpy(&b, &v, 4);
        b |= sign;
      } else {
        b = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
      }
      std::memcpy(&t[h], &b, 4);
    }
    return t;
  }();
  return table.data();
}

}  // namespace

SoftPixel SoftBand::HalfAt(int x, int y) const {
  const float* t = HalfTable();
  const uint16_t* h = &half[(static_cast<size_t>(y - rect.t) * rect.Width() + (x - rect.l)) * 4];
  return {t[h[0]], t[h[1]], t[h[2]], t[h[3]]};
}

void SoftBand::SetHalf(int x, int y, const SoftPixel& p) {
  uint16_t* h = &half[(static_cast<size_t>(y - rect.t) * rect.Width() + (x - rect.l)) * 4];
  h[0] = ToHalf(p.r), h[1] = ToHalf(p.g), h[2] = ToHalf(p.b), h[3] = ToHalf(p.a);
}

SoftRect Intersect(const SoftRect& a, const SoftRect& b) {
  SoftRect r{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
  if (r.Empty()) r = {0, 0, 0, 0};
  return r;
}

SoftRect Union(const SoftRect& a, const SoftRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

SoftRect Inflate(const SoftRect& a, int dx, int dy) {
  if (a.Empty()) return a;
  return {Saturate(int64_t{a.l} - dx), Saturate(int64_t{a.t} - dy), Saturate(int64_t{a.r} + dx),
          Saturate(int64_t{a.b} + dy)};
}

namespace {
constexpr size_t kRecycledMax = size_t{1} << 20;  // pixels; planes are not kept
constexpr size_t kRecycledCount = 64;

// One list for the process, under a mutex: a thread_local list with a destructor is
// not safe at thread exit with this toolchain's emulated thread-local storage.
std::mutex g_recycledMutex;
std::vector<std::vector<SoftPixel>>& Recycled() {
  static auto* list = new std::vector<std::vector<SoftPixel>>;
  return *list;
}

void TakeRecycled(std::vector<SoftPixel>& px, size_t n) {
  if (px.capacity() >= n || n > kRecycledMax) return;
  std::lock_guard<std::mutex> lock(g_recycledMutex);
  auto& list = Recycled();
  for (size_t i = list.size(); i-- > 0;)
    if (list[i].capacity() >= n) {
      px.swap(list[i]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}
}  // namespace

SoftBand::~SoftBand() {
  if (px.capacity() == 0 || px.capacity() > kRecycledMax) return;
  std::lock_guard<std::mutex> lock(g_recycledMutex);
  if (Recycled().size() < kRecycledCount) Recycled().push_back(std::move(px));
}

void SoftBand::Reset(const SoftRect& r) {
  rect = r;
  size_t n = static_cast<size_t>(std::max<int64_t>(0, r.Width() * r.Height()));
  TakeRecycled(px, n);
  px.assign(n, SoftPixel{});
}

void SoftBand::Resize(const SoftRect& r) {
  rect = r;
  size_t n = static_cast<size_t>(std::max<int64_t>(0, r.Width() * r.Height()));
  TakeRecycled(px, n);
  px.resize(n);
}

void ConvertBgraRow(const uint8_t* bgra, int count, SoftPixel* out) {
  static const auto table = [] {
    std::vector<float> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.f;
    return t;
  }();
  for (int i = 0; i < count; ++i, bgra += 4) out[i] = {table[bgra[2]], table[bgra[1]], table[bgra[0]], table[bgra[3]]};
}

void StoreBgraRow(const SoftPixel* px, int count, uint8_t* bgra) {
  for (int i = 0; i < count; ++i, bgra += 4) {
    float a = Clamp01(px[i].a);
    auto q = [a](float v) { return static_cast<uint8_t>(std::min(a, std::max(0.f, v)) * 255.f + 0.5f); };
    bgra[0] = q(px[i].b);
    bgra[1] = q(px[i].g);
    bgra[2] = q(px[i].r);
    bgra[3] = static_cast<uint8_t>(a * 255.f + 0.5f);
  }
}

SoftPixel SoftSampler::At(int x, int y) const {
  if (edgeX >= 0) x = EdgeIndex(x, bounds.l, bounds.r, edgeX);
  if (edgeY >= 0) y = EdgeIndex(y, bounds.t, bounds.b, edgeY);
  if (x < bounds.l || x >= bounds.r || y < bounds.t || y >= bounds.b) return {};
  if (plane) {
    const SoftRect& pr = plane->rect;
    if (x < pr.l || x >= pr.r || y < pr.t || y >= pr.b) return {};
    if (!plane->half.empty()) return plane->HalfAt(x, y);
    return plane->Row(y)[x - pr.l];
  }
  if (cpu) {
    SoftPixel p;
    ConvertBgraRow(&cpu->bgra[(static_cast<size_t>(y) * cpu->width + x) * 4], 1, &p);
    return p;
  }
  return {};
}

SoftPixel SoftSampler::ClampedAt(int x, int y) const {
  if (bounds.Empty()) return {};
  return At(std::clamp(x, bounds.l, bounds.r - 1), std::clamp(y, bounds.t, bounds.b - 1));
}

void SoftSampler::Row(int y, int x0, int x1, SoftPixel* out) const {
  bool direct = edgeX < 0 && edgeY < 0 && y >= bounds.t && y < bounds.b;
  if (direct && cpu) {
    int a = std::max(x0, bounds.l), b = std::min(x1, bounds.r);
    for (int x = x0; x < std::min(a, x1); ++x) out[x - x0] = {};
    if (a < b) ConvertBgraRow(&cpu->bgra[(static_cast<size_t>(y) * cpu->width + a) * 4], b - a, out + (a - x0));
    for (int x = std::max(b, x0); x < x1; ++x) out[x - x0] = {};
    return;
  }
  if (direct && plane && plane->half.empty() && y >= plane->rect.t && y < plane->rect.b) {
    int a = std::max({x0, bounds.l, plane->rect.l}), b = std::min({x1, bounds.r, plane->rect.r});
    if (a < b) {
      for (int x = x0; x < a; ++x) out[x - x0] = {};
      std::copy(plane->Row(y) + (a - plane->rect.l), plane->Row(y) + (b - plane->rect.l), out + (a - x0));
      for (int x = b; x < x1; ++x) out[x - x0] = {};
      return;
    }
  }
  for (int x = x0; x < x1; ++x) out[x - x0] = At(x, y);
}

SoftPixel SoftSampler::Linear(double x, double y) const {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float wx = static_cast<float>(x - fx), wy = static_cast<float>(y - fy);
  SoftPixel acc;
  if (wx == 0 && wy == 0) return At(ix, iy);
  Add(acc, At(ix, iy), (1 - wx) * (1 - wy));
  Add(acc, At(ix + 1, iy), wx * (1 - wy));
  Add(acc, At(ix, iy + 1), (1 - wx) * wy);
  Add(acc, At(ix + 1, iy + 1), wx * wy);
  return acc;
}

SoftPixel SoftSampler::Cubic(double x, double y) const {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  if (x == fx && y == fy) return At(ix, iy);
  SoftPixel acc;
  for (int j = -1; j <= 2; ++j) {
    float wy = static_cast<float>(CubicWeight(y - (fy + j)));
    if (wy == 0) continue;
    for (int i = -1; i <= 2; ++i) {
      float wx = static_cast<float>(CubicWeight(x - (fx + i)));
      if (wx != 0) Add(acc, At(ix + i, iy + j), wx * wy);
    }
  }
  return acc;
}

float SoftProperties::F(uint32_t index, uint32_t component) const {
  float v = 0;
  const auto& bytes = (*values_)[index];
  if ((component + 1) * 4 <= bytes.size()) std::memcpy(&v, &bytes[component * 4], 4);
  return v;
}

uint32_t SoftProperties::U(uint32_t index) const {
  uint32_t v = 0;
  const auto& bytes = (*values_)[index];
  if (bytes.size() >= 4) std::memcpy(&v, bytes.data(), 4);
  return v;
}

std::vector<float> SoftProperties::Floats(uint32_t index) const {
  const auto& bytes = (*values_)[index];
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

SoftPixel SoftLut::Lookup(float r, float g, float b) const {
  float c[3] = {Clamp01(r), Clamp01(g), Clamp01(b)};
  int i0[3], i1[3];
  float w[3];
  for (int k = 0; k < 3; ++k) {
    float pos = c[k] * static_cast<float>(n[k] - 1);
    i0[k] = std::min(static_cast<int>(pos), static_cast<int>(n[k]) - 1);
    i1[k] = std::min(i0[k] + 1, static_cast<int>(n[k]) - 1);
    w[k] = pos - static_cast<float>(i0[k]);
  }
  auto at = [&](int ri, int gi, int bi) {
    return &rgba[((static_cast<size_t>(ri) * n[1] + gi) * n[2] + bi) * 4];
  };
  SoftPixel out;
  float* o = &out.r;
  for (int ch = 0; ch < 3; ++ch) {
    float c00 = at(i0[0], i0[1], i0[2])[ch] * (1 - w[2]) + at(i0[0], i0[1], i1[2])[ch] * w[2];
    float c01 = at(i0[0], i1[1], i0[2])[ch] * (1 - w[2]) + at(i0[0], i1[1], i1[2])[ch] * w[2];
    float c10 = at(i1[0], i0[1], i0[2])[ch] * (1 - w[2]) + at(i1[0], i0[1], i1[2])[ch] * w[2];
    float c11 = at(i1[0], i1[1], i0[2])[ch] * (1 - w[2]) + at(i1[0], i1[1], i1[2])[ch] * w[2];
    float c0 = c00 * (1 - w[1]) + c01 * w[1];
    float c1 = c10 * (1 - w[1]) + c11 * w[1];
    o[ch] = c0 * (1 - w[0]) + c1 * w[0];
  }
  return out;
}

namespace {

// ---- Point kernels: one input, the same pixel out; applied in place on the input's band.

class PointKernel : public SoftKernel {
 public:
  SoftRect Bounds(const std::vector<SoftRect>& in) override {
    inputBounds_ = in.empty() ? SoftRect{} : in[0];
    return inputBounds_;
  }
  SoftRect InputRect(size_t, const SoftRect& out) const override { return out; }
  bool Point() const override { return true; }
  bool FillsOutput() const override { return true; }
  void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
    out.px.swap(in[0].band->px);
    for (int y = out.rect.t; y < out.rect.b; ++y) Apply(out.Row(y), static_cast<int>(out.rect.Width()), out.rect.l, y);
  }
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
      if (p[i].a <= 0) continue;
      SoftPixel s = Straight(p[i]);
      f_(s);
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
  std::copy(v.begin(), v.begin() + 20, m.m);
  m.clamp = p.U(D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT) != 0;
  if (p.U(D2D1_COLORMATRIX_PROP_ALPHA_MODE) == D2D1_COLORMATRIX_ALPHA_MODE_STRAIGHT) return MakePremultiplied(m);
  return MakeStraight(m);
}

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
      float* c = &s.r;
      for (int k = 0; k < 4; ++k)
        if (!disabled[k]) c[k] = TableValue(table[k], c[k]);
      if (clamp) ClampColour(s);
    }
  } t;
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
      if (!lut) return;
      SoftPixel o = lut->Lookup(s.r, s.g, s.b);
      s = {o.r, o.g, o.b, s.a};
    }
  } l{lut};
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
  auto bez = [](float p1, float p2, float t) {
    float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  int k = 0;
  constexpr int kSteps = 8192;
  float prevX = 0, prevY = 0;
  for (int s = 1; s <= kSteps && k <= kN; ++s) {
    float t = static_cast<float>(s) / kSteps;
    float x = bez(bx, wx, t), y = bez(by, wy, t);
    while (k <= kN && static_cast<float>(k) / kN <= x) {
      float target = static_cast<float>(k) / kN;
      float w = x > prevX ? (target - prevX) / (x - prevX) : 1.f;
      table[k++] = prevY + (y - prevY) * std::clamp(w, 0.f, 1.f);
    }
    prevX = x;
    prevY = y;
  }
  for (; k <= kN; ++k) table[k] = 1.f;
  table[0] = bez(by, wy, 0);
  struct B {
    std::vector<float> t;
    void operator()(SoftPixel& s) const {
      float* c = &s.r;
      for (int i = 0; i < 3; ++i) c[i] = TableValue(t, c[i]);
    }
  } b{std::move(table)};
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
    color_ = Premultiplied(color_);
  }
  void Apply(SoftPixel* p, int n, int x0, int y) const override {
    if (strength_ == 0 || !inputBounds_.Finite() || inputBounds_.Empty()) return;
    double cx = (inputBounds_.l + inputBounds_.r) / 2.0, cy = (inputBounds_.t + inputBounds_.b) / 2.0;
    double hw = std::max(1.0, inputBounds_.Width() / 2.0), hh = std::max(1.0, inputBounds_.Height() / 2.0);
    double v = (y + 0.5 - cy) / hh;
    for (int i = 0; i < n; ++i) {
      double u = (x0 + i + 0.5 - cx) / hw;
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
      return MakePremultiplied([o](SoftPixel& s) { s = Scaled(s, o); });
    }
    case SoftOp::kInvert:
      return MakePremultiplied([](SoftPixel& s) { s = {s.a - s.r, s.a - s.g, s.a - s.b, s.a}; });
    case SoftOp::kTint: {
      SoftPixel c{p.F(0, 0), p.F(0, 1), p.F(0, 2), p.F(0, 3)};
      bool clamp = p.U(1) != 0;
      return MakePremultiplied([c, clamp](SoftPixel& s) {
        s = {s.r * c.r * c.a, s.g * c.g * c.a, s.b * c.b * c.a, s.a * c.a};
        if (clamp) ClampColour(s);
      });
    }
    // Exposure (approximation): colour × 2^ExposureValue.
    case SoftOp::kExposure: {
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
        for (int i = 0; i < 3; ++i) c[i] = ((clampIn ? Clamp01(c[i]) : c[i]) - 0.5f) * k + 0.5f;
      });
    }
    // TemperatureTint (approximation): r × (1 + 0.2·T), b × (1 − 0.2·T), g × (1 + 0.2·Tint)
    // on straight colour: positive temperature warms, positive tint greens.
    case SoftOp::kTemperatureTint: {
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
        if (l <= 0) return;
        float l2 = l + sh * l * (1 - l) * (1 - l) + h * l * l * (1 - l);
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
      float n[3] = {static_cast<float>(p.U(0) - 1), static_cast<float>(p.U(1) - 1), static_cast<float>(p.U(2) - 1)};
      return MakeStraight([n](SoftPixel& s) {
        float* c = &s.r;
        for (int i = 0; i < 3; ++i) c[i] = std::floor(Clamp01(c[i]) * n[i] + 0.5f) / n[i];
      });
    }
    default: return nullptr;
  }
}

// ---- Geometry: crop, border.

class CropKernel : public SoftKernel {
 public:
  explicit CropKernel(const SoftProperties& p) {
    auto edge = [](float v) {
      double r = std::floor(static_cast<double>(v) + 0.5);
      return Saturate(static_cast<int64_t>(std::clamp(r, -2e9, 2e9)));
    };
    rect_ = {edge(p.F(0, 0)), edge(p.F(0, 1)), edge(p.F(0, 2)), edge(p.F(0, 3))};
  }
  SoftRect Bounds(const std::vector<SoftRect>& in) override { return Intersect(in[0], rect_); }
  SoftRect InputRect(size_t, const SoftRect& out) const override { return Intersect(out, rect_); }
  bool Point() const override { return true; }
  void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
    const SoftBand& src = *in[0].band;
    if (src.rect.Empty()) return;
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
  explicit BorderKernel(const SoftProperties& p) : modeX_(static_cast<int>(p.U(0))), modeY_(static_cast<int>(p.U(1))) {}
  SoftRect Bounds(const std::vector<SoftRect>& in) override {
    in_ = in[0];
    return in_.Empty() ? in_ : SoftRect::Infinite();
  }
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
      const SoftPixel* row = src.Row(std::clamp(EdgeIndex(y, in_.t, in_.b, modeY_), src.rect.t, src.rect.b - 1));
      SoftPixel* o = out.Row(y);
      for (int x = out.rect.l; x < out.rect.r; ++x)
        o[x - out.rect.l] = row[std::clamp(EdgeIndex(x, in_.l, in_.r, modeX_), src.rect.l, src.rect.r - 1) - src.rect.l];
    }
  }
  int ModeX() const { return modeX_; }
  int ModeY() const { return modeY_; }

 private:
  int modeX_, modeY_;
  SoftRect in_;
};

// ---- Compositing (premultiplied, several inputs at the same pixel).

class CombineKernel : public SoftKernel {
 public:
  enum Kind { kCrossFade, kAlphaMask, kComposite, kArithmetic };
  CombineKernel(Kind kind, const SoftProperties& p) : kind_(kind) {
    if (kind == kCrossFade) c_[0] = Clamp01(p.F(0));
    if (kind == kComposite) mode_ = p.U(0);
    if (kind == kArithmetic) {
      for (int i = 0; i < 4; ++i) c_[i] = p.F(0, i);
      clamp_ = p.U(1) != 0;
    }
  }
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
    size_t n = out.px.size();
    const SoftPixel* a = in[0].band->px.data();
    const SoftPixel* b = in.size() > 1 ? in[1].band->px.data() : nullptr;
    SoftPixel* o = out.px.data();
    for (size_t i = 0; i < n; ++i) {
      SoftPixel s0 = a[i], s1 = b ? b[i] : SoftPixel{};
      switch (kind_) {
        // CrossFade: Weight × input 0 + (1 − Weight) × input 1.
        case kCrossFade: {
          float w = c_[0];
          o[i] = {s0.r * w + s1.r * (1 - w), s0.g * w + s1.g * (1 - w), s0.b * w + s1.b * (1 - w),
                  s0.a * w + s1.a * (1 - w)};
          break;
        }
        case kAlphaMask: o[i] = Scaled(s0, s1.a); break;
        // Composite: input 0 is the destination, each later input drawn over it.
        case kComposite: {
          SoftPixel d = s0;
          for (size_t k = 1; k < in.size(); ++k) {
            SoftPixel s = in[k].band->px[i];
            if (mode_ == D2D1_COMPOSITE_MODE_DESTINATION_OVER) std::swap(s, d);
            float k1 = 1 - s.a;
            d = {s.r + d.r * k1, s.g + d.g * k1, s.b + d.b * k1, s.a + d.a * k1};
          }
          o[i] = d;
          break;
        }
        // ArithmeticComposite: C1·S·D + C2·S + C3·D + C4 with input 0 as S and input 1 as D.
        case kArithmetic: {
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

// ---- Resampling: 2DAffineTransform, Scale, 3DTransform, DisplacementMap.

struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  void Apply(double x, double y, double* ox, double* oy) const {
    *ox = x * m11 + y * m21 + dx;
    *oy = x * m12 + y * m22 + dy;
  }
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
      if (!back(x + 0.5, y + 0.5, &qx, &qy)) continue;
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
  AffineKernel(const Affine& m, uint32_t interpolation, bool hard)
      : m_(m), valid_(m.Inverse(&inv_)), interpolation_(interpolation), hard_(hard) {
    sx_ = std::min(1.0, std::hypot(m.m11, m.m12));
    sy_ = std::min(1.0, std::hypot(m.m21, m.m22));
    if (interpolation != D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC) sx_ = sy_ = 1;
  }
  SoftRect Bounds(const std::vector<SoftRect>& in) override {
    in_ = in[0];
    if (!valid_ || in_.Empty()) return {};
    if (!in_.Finite()) return SoftRect::Infinite();
    SoftRect r;
    MappedBox(in_, [this](double x, double y, double* ox, double* oy) { m_.Apply(x, y, ox, oy); return true; }, &r);
    return hard_ ? r : Inflate(r, 1, 1);
  }
  SoftRect InputRect(size_t, const SoftRect& out) const override {
    if (!valid_ || out.Empty()) return {};
    SoftRect box;
    MappedBox(out, [this](double x, double y, double* ox, double* oy) { inv_.Apply(x, y, ox, oy); return true; }, &box);
    int mx = static_cast<int>(std::ceil(2 / sx_)) + 1, my = static_cast<int>(std::ceil(2 / sy_)) + 1;
    return Intersect(Inflate(box, mx, my), in_);
  }
  bool Samples(size_t) const override { return true; }
  void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
    const SoftSampler& s = in[0].sampler;
    ResampleBand(
        out, in_, hard_, [this](double x, double y, double* qx, double* qy) { inv_.Apply(x, y, qx, qy); return true; },
        [&](double qx, double qy) { return Sample(s, qx - 0.5, qy - 0.5); });
  }

 private:
  SoftPixel Read(const SoftSampler& s, int x, int y) const { return hard_ ? s.ClampedAt(x, y) : s.At(x, y); }
  SoftPixel Sample(const SoftSampler& s, double x, double y) const {
    if (interpolation_ == D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_NEAREST_NEIGHBOR)
      return Read(s, static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)));
    bool cubic = interpolation_ == D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_CUBIC ||
                 interpolation_ == D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC;
    double fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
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
  PerspectiveKernel(const std::vector<float>& m, uint32_t interpolation, bool hard)
      : interpolation_(interpolation), hard_(hard) {
    // Rows x, y and w of the matrix restricted to the z = 0 plane.
    const double h[9] = {m[0], m[1], m[3], m[4], m[5], m[7], m[12], m[13], m[15]};
    std::copy(h, h + 9, h_);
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
  SoftRect Bounds(const std::vector<SoftRect>& in) override {
    in_ = in[0];
    if (!valid_ || in_.Empty()) return {};
    if (!in_.Finite()) return SoftRect::Infinite();
    SoftRect box;
    auto forward = [this](double x, double y, double* ox, double* oy) { return Map(h_, x, y, ox, oy); };
    if (!MappedBox(in_, forward, &box)) return SoftRect::Infinite();
    return hard_ ? box : Inflate(box, 1, 1);
  }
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
      if (hard_) {
        qx = std::clamp(qx, in_.l + 0.5, in_.r - 0.5);
        qy = std::clamp(qy, in_.t + 0.5, in_.b - 0.5);
      }
      if (interpolation_ == 0) return s.At(static_cast<int>(std::floor(qx)), static_cast<int>(std::floor(qy)));
      bool linear = interpolation_ != 2;
      return linear ? s.Linear(qx - 0.5, qy - 0.5) : s.Cubic(qx - 0.5, qy - 0.5);
    });
  }

 private:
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
  explicit DisplacementKernel(const SoftProperties& p) : scale_(p.F(0)), xs_(p.U(1)), ys_(p.U(2)) {}
  SoftRect Bounds(const std::vector<SoftRect>& in) override { return in[0]; }
  SoftRect InputRect(size_t i, const SoftRect& out) const override {
    int m = static_cast<int>(std::ceil(std::fabs(scale_) / 2)) + 2;
    return i == 0 ? Inflate(out, m, m) : out;
  }
  bool Samples(size_t i) const override { return i == 0; }
  void Run(std::vector<SoftKernelInput>& in, SoftBand& out) const override {
    const SoftSampler& s = in[0].sampler;
    const SoftBand& map = *in[1].band;
    for (int y = out.rect.t; y < out.rect.b; ++y) {
      SoftPixel* o = out.Row(y);
      const SoftPixel* m = map.Row(y);
      for (int x = out.rect.l; x < out.rect.r; ++x) {
        SoftPixel d = Straight(m[x - out.rect.l]);
        const float* c = &d.r;
        double dx = scale_ * (c[xs_] - 0.5), dy = scale_ * (c[ys_] - 0.5);
        o[x - out.rect.l] = s.Linear(x + dx, y + dy);
      }
    }
  }

 private:
  float scale_;
  uint32_t xs_, ys_;
};

// ---- Neighbourhood filters.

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

std::unique_ptr<SoftKernel> MakeSoftKernel(SoftOp op, const SoftProperties& p, const SoftLut* lut) {
  if (auto point = PointKernelFor(op, p, lut)) return point;
  switch (op) {
    case SoftOp::kCrop: return std::make_unique<CropKernel>(p);
    case SoftOp::kBorder: return std::make_unique<BorderKernel>(p);
    case SoftOp::kCrossFade: return std::make_unique<CombineKernel>(CombineKernel::kCrossFade, p);
    case SoftOp::kAlphaMask: return std::make_unique<CombineKernel>(CombineKernel::kAlphaMask, p);
    case SoftOp::kComposite: return std::make_unique<CombineKernel>(CombineKernel::kComposite, p);
    case SoftOp::kArithmeticComposite: return std::make_unique<CombineKernel>(CombineKernel::kArithmetic, p);
    case SoftOp::kAffine: {
      auto m = p.Floats(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX);
      Affine a{m[0], m[1], m[2], m[3], m[4], m[5]};
      return std::make_unique<AffineKernel>(a, p.U(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE),
                                            p.U(D2D1_2DAFFINETRANSFORM_PROP_BORDER_MODE) == D2D1_BORDER_MODE_HARD);
    }
    case SoftOp::kScale: {
      double sx = p.F(d2dx::kScaleScale, 0), sy = p.F(d2dx::kScaleScale, 1);
      double cx = p.F(d2dx::kScaleCenterPoint, 0), cy = p.F(d2dx::kScaleCenterPoint, 1);
      Affine a{sx, 0, 0, sy, cx * (1 - sx), cy * (1 - sy)};
      uint32_t mode = p.U(d2dx::kScaleInterpolationMode);
      return std::make_unique<AffineKernel>(a, mode, p.U(d2dx::kScaleBorderMode) == D2D1_BORDER_MODE_HARD);
    }
    case SoftOp::k3DTransform:
      return std::make_unique<PerspectiveKernel>(p.Floats(d2dx::k3DTransformTransformMatrix),
                                                 p.U(d2dx::k3DTransformInterpolationMode),
                                                 p.U(d2dx::k3DTransformBorderMode) == D2D1_BORDER_MODE_HARD);
    case SoftOp::kDisplacementMap: return std::make_unique<DisplacementKernel>(p);
    case SoftOp::kSharpen: return std::make_unique<SharpenKernel>(p);
    case SoftOp::kEmboss: return std::make_unique<EmbossKernel>(p);
    case SoftOp::kEdgeDetection: return std::make_unique<EdgeKernel>(p);
    case SoftOp::kDirectionalBlur: return std::make_unique<DirectionalBlurKernel>(p);
    case SoftOp::kGaussianBlur: return std::make_unique<GaussianBlurKernel>(p);
    default: return nullptr;
  }
}
