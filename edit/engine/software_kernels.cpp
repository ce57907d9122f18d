/*
 * Provides the pixel-buffer and sampling support the software kernels share. That covers
 * half-float conversion, rectangle arithmetic, a process-wide pool of recycled pixel buffers,
 * 8-bit BGRA conversion, sampler reads with edge modes and interpolation, typed property reads and
 * 3D lookup-table sampling. Band buffers return to the pool when a band is destroyed and are drawn
 * from it by Reset and Resize. MakeSoftKernel asks the point, geometry, composite and
 * neighbourhood factories in that order, and the first non-null kernel is used.
 */
#include "edit/engine/software_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "edit/engine/effect_backend.h"
#include "edit/engine/software_kernel_parts.h"

using namespace soft_kernel;

namespace {

// Values below the normal half range become signed zero rather than subnormals. Exponents past the
// half range, including infinities and NaNs, become the largest finite half. The low 13 mantissa
// bits are compared with the half-way value 0x1000, ties go to even, and a carry can roll into the
// exponent.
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

// Built once with one float for every 16-bit pattern. Exponent 0 is read as a subnormal, mantissa
// × 2^-24; other exponents are rebiased from 15 to 127.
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

// Four halves per pixel, row-major within rect. There is no bounds check, so (x, y) must lie
// inside rect.
SoftPixel SoftBand::HalfAt(int x, int y) const {
    const float* t = HalfTable();
    const uint16_t* h = &half[(static_cast<size_t>(y - rect.t) * rect.Width() + (x - rect.l)) * 4];
    return {t[h[0]], t[h[1]], t[h[2]], t[h[3]]};
}

void SoftBand::SetHalf(int x, int y, const SoftPixel& p) {
    uint16_t* h = &half[(static_cast<size_t>(y - rect.t) * rect.Width() + (x - rect.l)) * 4];
    h[0] = ToHalf(p.r), h[1] = ToHalf(p.g), h[2] = ToHalf(p.b), h[3] = ToHalf(p.a);
}

// Every empty result is normalised to {0, 0, 0, 0}.
SoftRect Intersect(const SoftRect& a, const SoftRect& b) {
    SoftRect r{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
    if (r.Empty()) r = {0, 0, 0, 0};
    return r;
}

// An empty operand is ignored rather than stretching the result toward its coordinates.
SoftRect Union(const SoftRect& a, const SoftRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

// Computes in 64 bits and then saturates, so inflating an infinite edge cannot overflow. Negative
// amounts shrink the rectangle, and empty input stays empty.
SoftRect Inflate(const SoftRect& a, int dx, int dy) {
    if (a.Empty()) return a;
    return {Saturate(int64_t{a.l} - dx), Saturate(int64_t{a.t} - dy), Saturate(int64_t{a.r} + dx),
            Saturate(int64_t{a.b} + dy)};
}

namespace {
// Buffers larger than this are neither pooled nor handed out, and the pool holds at most
// kRecycledCount buffers.
constexpr size_t kRecycledMax = size_t{1} << 20;  // pixels; planes are not kept
constexpr size_t kRecycledCount = 64;

// One list for the process, under a mutex: a thread_local list with a destructor is
// not safe at thread exit with this toolchain's emulated thread-local storage.
std::mutex g_recycledMutex;
// Allocated on the heap and never freed, so no destructor runs at process exit.
std::vector<std::vector<SoftPixel>>& Recycled() {
    static auto* list = new std::vector<std::vector<SoftPixel>>;
    return *list;
}

// Acts only when px is too small and n is within the limit. It searches from the newest buffer and
// takes the first one large enough; px's old buffer ends up in the erased slot and is freed.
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

// Returns the buffer to the pool unless it has no capacity, exceeds the limit, or the pool is
// full; otherwise it is freed normally.
SoftBand::~SoftBand() {
    if (px.capacity() == 0 || px.capacity() > kRecycledMax) return;
    std::lock_guard<std::mutex> lock(g_recycledMutex);
    if (Recycled().size() < kRecycledCount) Recycled().push_back(std::move(px));
}

// Every pixel is reset to SoftPixel{}. A rectangle whose width times height is not positive gives
// no pixels.
void SoftBand::Reset(const SoftRect& r) {
    rect = r;
    size_t n = static_cast<size_t>(std::max<int64_t>(0, r.Width() * r.Height()));
    TakeRecycled(px, n);
    px.assign(n, SoftPixel{});
}

// Like Reset, but existing elements are not cleared.
void SoftBand::Resize(const SoftRect& r) {
    rect = r;
    size_t n = static_cast<size_t>(std::max<int64_t>(0, r.Width() * r.Height()));
    TakeRecycled(px, n);
    px.resize(n);
}

// Reorders B, G, R, A bytes into r, g, b, a floats divided by 255, with no change to
// premultiplication.
void ConvertBgraRow(const uint8_t* bgra, int count, SoftPixel* out) {
    static const auto table = [] {
        std::vector<float> t(256);
        for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.f;
        return t;
    }();
    for (int i = 0; i < count; ++i, bgra += 4) out[i] = {table[bgra[2]], table[bgra[1]], table[bgra[0]], table[bgra[3]]};
}

// Alpha is clamped to [0, 1], and each colour is clamped to [0, alpha] so stored colour never
// exceeds coverage; values are rounded by adding 0.5. For example, a = 0.5 and r = 0.8 store r as
// 128 and alpha as 128.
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

// An edge mode of -1 or below means no remapping. Points outside bounds, or outside the plane's
// rectangle, read as transparent. CPU pixels are indexed from 0 as y × width + x.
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

// With no edge modes and y inside bounds, a CPU source converts its in-bounds span in one call,
// and a float plane copies its span directly. Both fill the remainder with zero. Anything else,
// half planes included, falls back to reading each pixel with At.
void SoftSampler::Row(int y, int x0, int x1, SoftPixel* out) const {
    bool direct = edgeX < 0 && edgeY < 0 && y >= bounds.t && y < bounds.b;
    if (direct && cpu) {
        int a = std::max(x0, bounds.l), b = std::min(x1, bounds.r);
        for (int x = x0; x < std::min(a, x1); ++x) out[x - x0] = {};
        if (a < b) ConvertBgraRow(&cpu->bgra[(static_cast<size_t>(y) * cpu->width + a) * 4], b - a, out + (a - x0));
        for (int x = std::max(b, x0); x < x1; ++x) out[x - x0] = {};
        return;
    }
    // Taken only when the row overlaps the plane; otherwise the per-pixel loop below produces the
    // zeros.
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

// Integer coordinates land on pixel positions, so a whole-number point returns that pixel
// unchanged.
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

// Uses 4 × 4 Catmull-Rom taps with no renormalisation; at a whole-number point it returns the
// pixel directly.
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

// Returns 0 when the requested component lies beyond the stored bytes.
float SoftProperties::F(uint32_t index, uint32_t component) const {
    float v = 0;
    const auto& bytes = (*values_)[index];
    if ((component + 1) * 4 <= bytes.size()) std::memcpy(&v, &bytes[component * 4], 4);
    return v;
}

// Reads the first word, or 0 when fewer than 4 bytes are stored.
uint32_t SoftProperties::U(uint32_t index) const {
    uint32_t v = 0;
    const auto& bytes = (*values_)[index];
    if (bytes.size() >= 4) std::memcpy(&v, bytes.data(), 4);
    return v;
}

// Only whole floats are returned; any trailing partial word is dropped.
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

// The first factory to return a kernel wins; for an operation no factory recognises, the result is
// whatever NeighbourhoodKernelFor returns.
std::unique_ptr<SoftKernel> MakeSoftKernel(SoftOp op, const SoftProperties& p, const SoftLut* lut) {
    if (auto point = PointKernelFor(op, p, lut)) return point;
    if (auto geometry = GeometryKernelFor(op, p)) return geometry;
    if (auto composite = CompositeKernelFor(op, p)) return composite;
    return NeighbourhoodKernelFor(op, p);
}
