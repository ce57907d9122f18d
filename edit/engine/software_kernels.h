#pragma once
// The pixel kernels of the software effect renderer. Pixels are premultiplied
// float RGBA; a kernel works on straight or premultiplied colour as the
// imitated effect's documentation says. Exact kernels follow the documented
// formula; approximations carry their own formula beside the code.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "edit/engine/software_effect_catalog.h"

struct CpuImage;

struct SoftPixel {
    float r = 0, g = 0, b = 0, a = 0;
};

// A pixel rectangle, right and bottom exclusive; kInfinite marks an unbounded side.
struct SoftRect {
    static constexpr int kInfinite = 1 << 28;
    int l = 0, t = 0, r = 0, b = 0;
    bool Empty() const { return r <= l || b <= t; }
    int64_t Width() const { return r - l; }
    int64_t Height() const { return b - t; }
    bool Finite() const { return l > -kInfinite && t > -kInfinite && r < kInfinite && b < kInfinite; }
    static SoftRect Infinite() { return {-kInfinite, -kInfinite, kInfinite, kInfinite}; }
};
SoftRect Intersect(const SoftRect& a, const SoftRect& b);
SoftRect Union(const SoftRect& a, const SoftRect& b);
SoftRect Inflate(const SoftRect& a, int dx, int dy);

// Pixels over a rectangle, row by row.
// Band-sized buffers are recycled per thread: allocating them afresh for every
// node and band costs more than the pixel work.
struct SoftBand {
    SoftBand() = default;
    SoftBand(const SoftBand&) = default;
    SoftBand(SoftBand&&) = default;
    SoftBand& operator=(const SoftBand&) = default;
    SoftBand& operator=(SoftBand&&) = default;
    ~SoftBand();
    SoftRect rect;
    std::vector<SoftPixel> px;
    // A stored blur keeps its pixels as half floats instead (px then empty): half the
    // memory of a whole photo, and finer than the 8-bit result.
    std::vector<uint16_t> half;
    SoftPixel HalfAt(int x, int y) const;
    void SetHalf(int x, int y, const SoftPixel& p);
    void Reset(const SoftRect& r);    // zeroed
    void Resize(const SoftRect& r);   // contents undefined, for a kernel that writes every pixel
    SoftPixel* Row(int y) { return px.data() + static_cast<size_t>(y - rect.t) * rect.Width(); }
    const SoftPixel* Row(int y) const { return px.data() + static_cast<size_t>(y - rect.t) * rect.Width(); }
};

// Random access to an input: a float plane or an 8-bit image, transparent
// outside its bounds unless read through a Border's edge modes.
struct SoftSampler {
    const SoftBand* plane = nullptr;
    const CpuImage* cpu = nullptr;  // 8-bit premultiplied BGRA at the origin
    SoftRect bounds;
    int edgeX = -1, edgeY = -1;  // Border edge modes (0 clamp, 1 wrap, 2 mirror); -1 none
    SoftPixel At(int x, int y) const;
    void Row(int y, int x0, int x1, SoftPixel* out) const;
    // Bilinear at a point in pixel-index coordinates (pixel centres at integers).
    SoftPixel Linear(double x, double y) const;
    SoftPixel Cubic(double x, double y) const;
    // Clamps a point into the bounds (for hard border modes).
    SoftPixel ClampedAt(int x, int y) const;
};

struct SoftKernelInput {
    SoftBand* band = nullptr;  // for inputs read pixel for pixel; the kernel may take its pixels
    SoftSampler sampler;       // for inputs read at other places
};

// Read access to an effect's property bytes.
class SoftProperties {
public:
    explicit SoftProperties(const std::vector<std::vector<uint8_t>>* values) : values_(values) {}
    float F(uint32_t index, uint32_t component = 0) const;
    uint32_t U(uint32_t index) const;
    std::vector<float> Floats(uint32_t index) const;

private:
    const std::vector<std::vector<uint8_t>>* values_;
};

// A 3D table: entries of float RGBA, blue fastest.
struct SoftLut {
    uint32_t n[3] = {0, 0, 0};
    std::vector<float> rgba;
    SoftPixel Lookup(float r, float g, float b) const;  // trilinear, inputs clamped to 0..1
};

class SoftKernel {
public:
    virtual ~SoftKernel() = default;
    // The output bounds from the input bounds; kernels that need them keep them.
    virtual SoftRect Bounds(const std::vector<SoftRect>& inputs) = 0;
    // The rectangle of input i read to produce out.
    virtual SoftRect InputRect(size_t i, const SoftRect& out) const = 0;
    // Whether input i is read at other places than the output pixel (needs a sampler).
    virtual bool Samples(size_t /*i*/) const { return false; }
    // Whether the kernel computes its whole output in one call (a blur's passes).
    virtual bool Whole() const { return false; }
    // Fills out (already sized to the band, zeroed) from the inputs.
    virtual void Run(std::vector<SoftKernelInput>& inputs, SoftBand& out) const = 0;
    // Point kernels touch only the pixel they write; a chain of them is fused.
    virtual bool Point() const { return false; }
    // Whether Run writes every pixel of out (so out need not be cleared first).
    virtual bool FillsOutput() const { return false; }
    // For whole kernels whose inputs are not sampled: how they obtain an input's pixels.
    std::function<void(size_t input, const SoftRect& rect, SoftBand& out)> evaluateInput;
};

std::unique_ptr<SoftKernel> MakeSoftKernel(SoftOp op, const SoftProperties& props, const SoftLut* lut);

// Float <-> 8-bit premultiplied BGRA.
void ConvertBgraRow(const uint8_t* bgra, int count, SoftPixel* out);
void StoreBgraRow(const SoftPixel* px, int count, uint8_t* bgra);
