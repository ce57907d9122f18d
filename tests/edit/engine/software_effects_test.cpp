// The software effect renderer without any device: kernels on floats, chains
// realized to bytes, and the seam's checks and bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/software_effect_backend.h"
#include "edit/engine/software_kernels.h"
#include "tests/edit/engine/cpu_image_fixture.h"

namespace {

using namespace d2dx;

// Property values of an effect: its defaults with some replaced, each given as floats.
std::vector<std::vector<uint8_t>> Values(const GUID& clsid, const std::vector<std::pair<uint32_t, std::vector<float>>>& set) {
    // Starts every property at its InitialPropertyBytes, then replaces each listed index wholesale
    // with 4 bytes per float given, so a 20-float matrix becomes 80 bytes. For ENUM, UINT32 and
    // BOOL properties each float is first truncated to a uint32 (2.0f is stored as the integer 2);
    // every other type keeps the float's own bytes. The lookup assumes clsid is known and each
    // index is below the property count.
    const SoftEffectInfo* info = FindSoftEffectInfo(clsid);
    std::vector<std::vector<uint8_t>> values;
    for (const auto& p : info->properties) values.push_back(InitialPropertyBytes(p));
    for (const auto& [index, floats] : set) {
        const auto& p = info->properties[index];
        // assign both resizes and zeroes, so the defaults' length no longer matters; the size
        // comes only from the floats given.
        values[index].assign(floats.size() * 4, 0);
        for (size_t i = 0; i < floats.size(); ++i) {
            bool integral = p.type == D2D1_PROPERTY_TYPE_ENUM || p.type == D2D1_PROPERTY_TYPE_UINT32 ||
                            p.type == D2D1_PROPERTY_TYPE_BOOL;
            // The conversion truncates toward zero, so 2.9f would store 2; the tests only pass
            // whole numbers for integral properties.
            uint32_t u = static_cast<uint32_t>(floats[i]);
            std::memcpy(&values[index][i * 4], integral ? static_cast<const void*>(&u) : &floats[i], 4);
        }
    }
    return values;
}

// Runs a kernel that reads each input at the output pixel over one pixel.
SoftPixel RunPixel(const GUID& clsid, const std::vector<std::pair<uint32_t, std::vector<float>>>& set,
                   std::vector<SoftPixel> inputs, const SoftLut* lut = nullptr) {
    // The kernel comes from the effect's op with these values and the optional lut. Bounds is
    // handed one 1×1 rect per input before Run and its result is not inspected. Each input band
    // then holds just the given pixel at the origin, and the output band is read back at px[0].
    auto values = Values(clsid, set);
    // props is given the address of values, which stays alive until the function returns and so
    // outlives the kernel's use here.
    SoftProperties props(&values);
    auto kernel = MakeSoftKernel(FindSoftEffectInfo(clsid)->op, props, lut);
    SoftRect one{0, 0, 1, 1};
    std::vector<SoftRect> bounds(inputs.size(), one);
    kernel->Bounds(bounds);
    std::vector<SoftBand> bands(inputs.size());
    std::vector<SoftKernelInput> in(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Reset sizes the band to the 1×1 rect before px[0] is written, so px must not be touched
        // before it.
        bands[i].Reset(one);
        bands[i].px[0] = inputs[i];
        in[i].band = &bands[i];
    }
    SoftBand out;
    out.Reset(one);
    kernel->Run(in, out);
    return out.px[0];
}

// Each channel is compared on its own with an absolute tolerance, so one wrong channel is reported
// by name.
void ExpectPixel(const SoftPixel& got, const SoftPixel& want, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// Worked colour matrix case: the premultiplied input (0.1, 0.2, 0.3, 0.5) is straight (0.2, 0.4,
// 0.6). The matrix's first row sends red to green, its second sends green to red, and the fifth
// row adds 0.1 to red, giving straight (0.5, 0.2, 0.6), which premultiplies back to (0.25, 0.1,
// 0.3, 0.5). Invert works the same way: straight (0.25, 0.5, 0.75) inverts to (0.75, 0.5, 0.25),
// then times 0.8 gives (0.6, 0.4, 0.2).
TEST(SoftwareKernels, ExactKernelsFollowTheirFormulas) {
    const float kHalfPi = 0;
    (void)kHalfPi;
    struct Case {
        const char* name;
        GUID clsid;
        std::vector<std::pair<uint32_t, std::vector<float>>> set;
        std::vector<SoftPixel> in;  // premultiplied
        SoftPixel want;             // premultiplied
    };
    // Table transfer: red 0.75 lies at 1.5 on the three-entry table {0, 0.25, 1}, halfway between
    // 0.25 and 1, so 0.625. Green 0.25 on {1, 0} gives 0.75. Gamma: 2 × 0.5² + 0.1 = 0.6.
    // Posterize with two levels sends 0.4 to 0 and both 0.5 and 0.6 to 1. Composite: 0.5 red over
    // opaque blue keeps 0.5 of the blue, giving (0.5, 0, 0.5, 1).
    const std::vector<Case> cases = {
        {"colour matrix swaps red and green and adds an offset on straight colour", CLSID_D2D1ColorMatrix,
         {{0, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.1f, 0, 0, 0}}},
         {{0.1f, 0.2f, 0.3f, 0.5f}}, {(0.4f + 0.1f) * 0.5f, 0.1f, 0.3f, 0.5f}},
        {"colour matrix in straight mode works on premultiplied values", CLSID_D2D1ColorMatrix,
         {{0, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}}, {1, {2}}},
         {{0.1f, 0.2f, 0.3f, 0.5f}}, {0.2f, 0.2f, 0.3f, 0.5f}},
        {"table transfer interpolates linearly", CLSID_D2D1TableTransfer,
         {{0, {0, 0.25f, 1}}, {2, {1, 0}}, {5, {1}}},
         {{0.75f, 0.25f, 0.4f, 1}}, {0.625f, 0.75f, 0.4f, 1}},
        {"gamma transfer is amplitude × c^exponent + offset", CLSID_D2D1GammaTransfer,
         {{0, {2}}, {1, {2}}, {2, {0.1f}}},
         {{0.5f, 0.5f, 0.5f, 1}}, {0.6f, 0.5f, 0.5f, 1}},
        {"hue rotation by 180 degrees", CLSID_D2D1HueRotation, {{0, {180}}},
         {{1, 0, 0, 1}}, {0.213f - 0.787f, 0.213f + 0.213f, 0.213f + 0.213f, 1}},
        {"opacity scales every channel", CLSID_D2D1Opacity, {{0, {0.5f}}},
         {{0.2f, 0.4f, 0.6f, 1}}, {0.1f, 0.2f, 0.3f, 0.5f}},
        {"invert keeps alpha", CLSID_D2D1Invert, {}, {{0.2f, 0.4f, 0.6f, 0.8f}}, {0.6f, 0.4f, 0.2f, 0.8f}},
        {"tint multiplies by the colour", CLSID_D2D1Tint, {{0, {0.5f, 1, 1, 1}}},
         {{0.4f, 0.4f, 0.4f, 1}}, {0.2f, 0.4f, 0.4f, 1}},
        {"posterize with two levels", CLSID_D2D1Posterize, {{0, {2}}, {1, {2}}, {2, {2}}},
         {{0.4f, 0.6f, 0.5f, 1}}, {0, 1, 1, 1}},
        {"cross fade weighs input 0 by the weight", CLSID_D2D1CrossFade, {{0, {0.25f}}},
         {{1, 1, 1, 1}, {0, 0, 0, 1}}, {0.25f, 0.25f, 0.25f, 1}},
        {"arithmetic composite (0, a, 1 − a, 0) mixes source into destination", CLSID_D2D1ArithmeticComposite,
         {{0, {0, 0.3f, 0.7f, 0}}}, {{1, 0, 0, 1}, {0, 0, 1, 1}}, {0.3f, 0, 0.7f, 1}},
        {"composite draws input 1 over input 0", CLSID_D2D1Composite, {},
         {{0, 0, 1, 1}, {0.5f, 0, 0, 0.5f}}, {0.5f, 0, 0.5f, 1}},
        {"alpha mask scales by the mask's alpha", CLSID_D2D1AlphaMask, {},
         {{0.2f, 0.4f, 0.6f, 1}, {0.25f, 0.25f, 0.25f, 0.25f}}, {0.05f, 0.1f, 0.15f, 0.25f}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE puts the case name on any failure inside this iteration.
        SCOPED_TRACE(c.name);
        ExpectPixel(RunPixel(c.clsid, c.set, c.in), c.want);
    }
}

// The table has 33 entries per axis, so the grid step is 1/32, and entries are indexed ((r × n +
// g) × n + b) × 4 with blue fastest. Red and green store their own coordinate, so interpolation
// returns the input exactly. Blue stores b² only at the grid, so a linear blend between grid
// points differs from squaring the input.
TEST(SoftwareKernels, LookupTableIsTrilinearWithBlueFastest) {
    SoftLut lut;
    const uint32_t n = 33;
    lut.n[0] = lut.n[1] = lut.n[2] = n;
    lut.rgba.resize(n * n * n * 4);
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t g = 0; g < n; ++g)
            for (uint32_t b = 0; b < n; ++b) {
                float* e = &lut.rgba[((r * n + g) * n + b) * 4];
                e[0] = r / 32.f, e[1] = g / 32.f, e[2] = b / 32.f * b / 32.f, e[3] = 1;  // blue squared at the grid
            }
    SoftPixel p = lut.Lookup(0.3f, 0.7f, 0.5f);
    EXPECT_NEAR(p.r, 0.3f, 1e-6);
    EXPECT_NEAR(p.g, 0.7f, 1e-6);
    EXPECT_NEAR(p.b, 0.25f, 1e-6);  // 0.5 sits on a grid point
    // 0.48 × 32 = 15.36 falls between blue grid points 15 and 16 with weight 0.36, so the blend is
    // 0.64 × (15/32)² + 0.36 × (16/32)².
    float b0 = 15 / 32.f, b1 = 16 / 32.f, w = (0.48f * 32 - 15);
    EXPECT_NEAR(lut.Lookup(0, 0, 0.48f).b, b0 * b0 * (1 - w) + b1 * b1 * w, 1e-6);
}

// Approximations: the neutral value changes nothing and the tone effects keep order.
TEST(SoftwareKernels, ApproximationsAreNeutralAtZeroAndTonesStayMonotone) {
    // Straight (0.3, 0.5, 0.7) at alpha 0.8, stored premultiplied like every kernel input.
    const SoftPixel probe{0.3f * 0.8f, 0.5f * 0.8f, 0.7f * 0.8f, 0.8f};
    struct Neutral {
        const char* name;
        GUID clsid;
        std::vector<std::pair<uint32_t, std::vector<float>>> set;
    };
    // An empty set runs the effect on its defaults; only vignette strength and sepia are set to 0
    // explicitly.
    const std::vector<Neutral> neutral = {
        {"exposure 0", CLSID_D2D1Exposure, {}},
        {"brightness defaults", CLSID_D2D1Brightness, {}},
        {"contrast 0", CLSID_D2D1Contrast, {}},
        {"highlights and shadows 0", CLSID_D2D1HighlightsShadows, {}},
        {"temperature and tint 0", CLSID_D2D1TemperatureTint, {}},
        {"vignette strength 0", CLSID_D2D1Vignette, {{2, {0}}}},
        {"sepia 0", CLSID_D2D1Sepia, {{0, {0}}}},
    };
    for (const auto& c : neutral) {
        SCOPED_TRACE(c.name);
        ExpectPixel(RunPixel(c.clsid, c.set, {probe}), probe, 1e-6f);
    }
    struct Tone {
        const char* name;
        GUID clsid;
        std::vector<std::pair<uint32_t, std::vector<float>>> set;
    };
    const std::vector<Tone> tones = {
        {"exposure +1", CLSID_D2D1Exposure, {{0, {1}}}},
        {"exposure -2", CLSID_D2D1Exposure, {{0, {-2}}}},
        {"contrast +1", CLSID_D2D1Contrast, {{0, {1}}}},
        {"contrast -0.7", CLSID_D2D1Contrast, {{0, {-0.7f}}}},
        {"brightness up", CLSID_D2D1Brightness, {{0, {0.55f, 1}}}},
        {"black point", CLSID_D2D1Brightness, {{1, {0.3f, 0}}}},
        {"highlights -1 shadows +1", CLSID_D2D1HighlightsShadows, {{0, {-1}}, {1, {1}}}},
        {"highlights +1 shadows -1", CLSID_D2D1HighlightsShadows, {{0, {1}}, {1, {-1}}}},
        {"warmer", CLSID_D2D1TemperatureTint, {{0, {1}}, {1, {-1}}}},
    };
    // Each tone setting runs on a grey ramp of 101 steps from 0 to 1, and green may never fall
    // more than 1e-6 below the previous sample. previous starts at -1, so the first sample always
    // passes.
    for (const auto& c : tones) {
        SCOPED_TRACE(c.name);
        float previous = -1;
        for (int i = 0; i <= 100; ++i) {
            float v = i / 100.f;
            float got = RunPixel(c.clsid, c.set, {{v, v, v, 1}}).g;
            EXPECT_GE(got, previous - 1e-6f) << "at " << v;
            previous = got;
        }
    }
    // Exposure +1 doubles each channel, so green 0.3 becomes 0.6.
    EXPECT_NEAR(RunPixel(CLSID_D2D1Exposure, {{0, {1}}}, {{0.2f, 0.3f, 0.1f, 1}}).g, 0.6f, 1e-6);  // × 2^EV
    EXPECT_NEAR(RunPixel(CLSID_D2D1Contrast, {{0, {0.5f}}}, {{0.7f, 0.7f, 0.7f, 1}}).r, 0.8f, 1e-6);
    // Property 0 of 9 levels gives 8 steps: 0.3 × 8 = 2.4 rounds to 2, so 0.25.
    EXPECT_NEAR(RunPixel(CLSID_D2D1Posterize, {{0, {9}}}, {{0.3f, 0, 0, 1}}).r, std::round(0.3f * 8) / 8, 1e-6);
}

TEST(SoftwareKernels, ApproximationsFollowTheirWrittenFormulas) {
    // l is the Rec. 709 luminance of the opaque pixel, about 0.4434. l2 lifts shadows by 0.4 × l(1
    // − l)² and lowers highlights by 0.3 × l²(1 − l), from the settings −0.3 and +0.4. Every
    // channel is then scaled by l2 / l, which keeps the channel ratios.
    const SoftPixel c{0.2f, 0.5f, 0.6f, 1};
    float l = 0.2126f * 0.2f + 0.7152f * 0.5f + 0.0722f * 0.6f;
    float l2 = l + 0.4f * l * (1 - l) * (1 - l) - 0.3f * l * l * (1 - l);
    ExpectPixel(RunPixel(CLSID_D2D1HighlightsShadows, {{0, {-0.3f}}, {1, {0.4f}}}, {c}),
                {0.2f * l2 / l, 0.5f * l2 / l, 0.6f * l2 / l, 1}, 1e-5f);
    // Temperature 0.5 with tint −0.5 is expected to scale red by 1.1 and green and blue by 0.9.
    ExpectPixel(RunPixel(CLSID_D2D1TemperatureTint, {{0, {0.5f}}, {1, {-0.5f}}}, {c}),
                {0.2f * 1.1f, 0.5f * 0.9f, 0.6f * 0.9f, 1}, 1e-6f);
    ExpectPixel(RunPixel(CLSID_D2D1Sepia, {{0, {1}}}, {c}),
                {0.393f * 0.2f + 0.769f * 0.5f + 0.189f * 0.6f, 0.349f * 0.2f + 0.686f * 0.5f + 0.168f * 0.6f,
                 0.272f * 0.2f + 0.534f * 0.5f + 0.131f * 0.6f, 1},
                1e-6f);
    // Exposure −1 halves each channel: blue 0.6 becomes 0.3.
    EXPECT_NEAR(RunPixel(CLSID_D2D1Exposure, {{0, {-1}}}, {c}).b, 0.3f, 1e-6);
}

// ---- Chains realized to bytes.

std::shared_ptr<CpuImage> Photo(int w, int h, uint8_t alpha = 255) {
    // Each colour byte is a position formula wrapped by & 255 and then scaled by alpha / 255 in
    // integer arithmetic, so the pixels are premultiplied. For example, green at x = 1 is 53, and
    // at alpha 128 it is 53 × 128 / 255 = 26.
    return MakeCpuImage(w, h, [alpha](int x, int y, uint8_t* px) {
        auto pm = [alpha](int v) { return uint8_t((v & 255) * alpha / 255); };
        px[0] = pm(x * 7 + y * 3), px[1] = pm(x * 13 + 40), px[2] = pm(y * 11 + x), px[3] = alpha;
    });
}

// Wraps one SoftwareEffectBackend, built with a null argument, for building a chain one effect at
// a time. Every backend call that is not S_OK is recorded as a non-fatal test failure and the test
// carries on with whatever reference came back. Realize then yields an empty CpuImage if no pixels
// were returned.
class Chain {
public:
    Chain() : backend_(nullptr) {}
    EffectImageRef Source(std::shared_ptr<CpuImage> photo) {
        EffectImageRef image;
        EXPECT_EQ(backend_.SourcePixels(photo, &image), S_OK);
        return image;
    }
    EffectRef Add(const GUID& clsid, std::vector<EffectImageRef> inputs) {
        EffectRef e;
        EXPECT_EQ(backend_.CreateEffect(clsid, &e), S_OK);
        for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(backend_.SetInput(e, uint32_t(i), inputs[i]), S_OK);
        return e;
    }
    template <typename T>
    void Set(const EffectRef& e, uint32_t index, D2D1_PROPERTY_TYPE type, const T& value) {
        // The size passed is sizeof the C++ value, so the value's type must match the property's
        // width, such as 4 bytes for a float or 16 for a D2D1_VECTOR_4F.
        EXPECT_EQ(backend_.SetProperty(e, index, type, &value, sizeof value), S_OK);
    }
    void Crop(const EffectRef& e, float l, float t, float r, float b) {
        // The rect is left, top, right, bottom in pixels, not an origin and size.
        Set(e, D2D1_CROP_PROP_RECT, D2D1_PROPERTY_TYPE_VECTOR4, D2D1_VECTOR_4F{l, t, r, b});
    }
    EffectImageRef Out(const EffectRef& e) { return backend_.Output(e); }
    CpuImage Realize(const EffectRef& e) {
        std::shared_ptr<const CpuImage> out;
        EXPECT_EQ(backend_.RealizePixels(Out(e), &out), S_OK);
        return out ? *out : CpuImage{};
    }
    SoftwareEffectBackend& Backend() { return backend_; }

private:
    SoftwareEffectBackend backend_;
};

// Scale 1 on both axes with no shear or offset.
const D2D1_MATRIX_3X2_F kIdentity3x2 = {1, 0, 0, 1, 0, 0};

// Variant 0 is a crop alone, variant 1 adds a border, and variants 2 and 3 add an identity affine
// transform with linear or high-quality cubic interpolation and a hard border. Every variant must
// give back the source bytes exactly, using odd sizes, 37 × 23.
TEST(SoftwareChain, GeometryStagesThatChangeNothingGiveTheSourceBytes) {
    auto photo = Photo(37, 23);
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        Chain c;
        EffectImageRef current = c.Source(photo);
        if (variant == 1) {
            EffectRef border = c.Add(CLSID_D2D1Border, {current});
            current = c.Out(border);
        }
        if (variant >= 2) {
            EffectRef affine = c.Add(CLSID_D2D12DAffineTransform, {current});
            c.Set(affine, D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_3X2, kIdentity3x2);
            uint32_t mode = variant == 2 ? D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_LINEAR
                                         : D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC;
            c.Set(affine, D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE, D2D1_PROPERTY_TYPE_ENUM, mode);
            c.Set(affine, D2D1_2DAFFINETRANSFORM_PROP_BORDER_MODE, D2D1_PROPERTY_TYPE_ENUM, uint32_t(D2D1_BORDER_MODE_HARD));
            current = c.Out(affine);
        }
        EffectRef crop = c.Add(CLSID_D2D1Crop, {current});
        c.Crop(crop, 0, 0, 37, 23);
        CpuImage out = c.Realize(crop);
        ASSERT_EQ(out.width, 37);
        ASSERT_EQ(out.height, 23);
        EXPECT_EQ(out.bgra, photo->bgra);
    }
}

TEST(SoftwareChain, IdentityResamplersAndTablesChangeNothing) {
    auto photo = Photo(40, 30);
    const float flat[4] = {0.5f, 0.5f, 0, 1};
    std::vector<float> map(16 * 16 * 4);
    // A 16 × 16 float map where every pixel is (0.5, 0.5, 0, 1).
    for (size_t i = 0; i < map.size(); ++i) map[i] = flat[i % 4];
    const uint32_t n = 33;
    std::vector<float> identity(n * n * n * 4), swap(n * n * n * 4);
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t g = 0; g < n; ++g)
            for (uint32_t b = 0; b < n; ++b) {
                size_t i = ((r * n + g) * n + b) * 4;
                float rv = r / 32.f, gv = g / 32.f, bv = b / 32.f;
                identity[i] = rv, identity[i + 1] = gv, identity[i + 2] = bv, identity[i + 3] = 1;
                swap[i] = gv, swap[i + 1] = rv, swap[i + 2] = bv, swap[i + 3] = 1;
            }
    // Strides are in bytes: one row of 33 float4 entries is 33 × 16, and one plane is 33 × 33 ×
    // 16.
    const uint32_t extents[3] = {n, n, n}, strides[2] = {n * 16, n * n * 16};
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        Chain c;
        EffectImageRef source = c.Source(photo), current = source;
        if (variant == 0) {  // a flat 0.5 displacement map
            EffectImageRef mapImage;
            // Pitch 16 × 16 is 16 pixels of four 4-byte floats per row.
            ASSERT_EQ(c.Backend().CreateImage(MemoryImageFormat::kRgbaFloatAlphaIgnored, 16, 16, map.data(), 16 * 16, &mapImage), S_OK);
            EffectRef scale = c.Add(CLSID_D2D1Scale, {mapImage});
            // The 16 × 16 map is scaled to the 40 × 30 photo, so every photo pixel has a map
            // value.
            c.Set(scale, kScaleScale, D2D1_PROPERTY_TYPE_VECTOR2, D2D1_VECTOR_2F{40 / 16.f, 30 / 16.f});
            EffectRef border = c.Add(CLSID_D2D1Border, {current});
            EffectRef displace = c.Add(CLSID_D2D1DisplacementMap, {c.Out(border), c.Out(scale)});
            // The displacement has scale 50, takes x from red and y from green, and reads the
            // map's 0.5 in both. The test expects this to move no pixel.
            c.Set(displace, 0, D2D1_PROPERTY_TYPE_FLOAT, 50.f);
            c.Set(displace, 1, D2D1_PROPERTY_TYPE_ENUM, uint32_t(D2D1_CHANNEL_SELECTOR_R));
            c.Set(displace, 2, D2D1_PROPERTY_TYPE_ENUM, uint32_t(D2D1_CHANNEL_SELECTOR_G));
            current = c.Out(displace);
        } else if (variant == 1) {  // identity 3D transform, cubic
            EffectRef t = c.Add(CLSID_D2D13DTransform, {current});
            D2D1_MATRIX_4X4_F m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            c.Set(t, k3DTransformTransformMatrix, D2D1_PROPERTY_TYPE_MATRIX_4X4, m);
            c.Set(t, k3DTransformInterpolationMode, D2D1_PROPERTY_TYPE_ENUM, uint32_t(2));
            c.Set(t, k3DTransformBorderMode, D2D1_PROPERTY_TYPE_ENUM, uint32_t(D2D1_BORDER_MODE_HARD));
            current = c.Out(t);
        } else {
            EffectTableRef table;
            ASSERT_EQ(c.Backend().CreateLookupTable3D(D2D1_BUFFER_PRECISION_32BPC_FLOAT, extents,
                                                      (variant == 2 ? identity : swap).data(), n * n * n * 16, strides, &table),
                      S_OK);
            EffectRef lut = c.Add(CLSID_D2D1LookupTable3D, {current});
            ASSERT_EQ(c.Backend().SetLookupTable(lut, kLookupTable3DLut, table), S_OK);
            current = c.Out(lut);
        }
        EffectRef crop = c.Add(CLSID_D2D1Crop, {current});
        c.Crop(crop, 0, 0, 40, 30);
        CpuImage out = c.Realize(crop);
        ASSERT_EQ(out.bgra.size(), photo->bgra.size());
        // Bytes are blue, green, red, alpha. The swap table exchanges red and green, so in variant
        // 3 only bytes 1 and 2 trade places, while blue and the 255 alpha stay.
        for (size_t i = 0; i < out.bgra.size(); i += 4) {
            bool swapped = variant == 3;
            ASSERT_EQ(out.bgra[i], photo->bgra[i]) << i;
            ASSERT_EQ(out.bgra[i + 1], photo->bgra[swapped ? i + 2 : i + 1]) << i;
            ASSERT_EQ(out.bgra[i + 2], photo->bgra[swapped ? i + 1 : i + 2]) << i;
            ASSERT_EQ(out.bgra[i + 3], 255);
        }
    }
}

// On the opaque photo, invert gives 1 − c, and a half cross fade with the original gives 0.5 × (1
// − c) + 0.5 × c = 0.5 for every channel. As a byte that is 127.5, so either 127 or 128 passes.
TEST(SoftwareChain, HalfCrossFadeOfInvertIsEvenGrey) {
    auto photo = Photo(20, 10);
    Chain c;
    EffectImageRef source = c.Source(photo);
    EffectRef invert = c.Add(CLSID_D2D1Invert, {source});
    EffectRef fade = c.Add(CLSID_D2D1CrossFade, {c.Out(invert), source});
    c.Set(fade, kCrossFadeWeight, D2D1_PROPERTY_TYPE_FLOAT, 0.5f);
    EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(fade)});
    c.Crop(crop, 0, 0, 20, 10);
    CpuImage out = c.Realize(crop);
    for (size_t i = 0; i < out.bgra.size(); i += 4)
        for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(out.bgra[i + ch], 127.5, 0.5);
    // On floats it is 0.5 exactly.
    SoftPixel s{0.3f, 0.9f, 0.01f, 1};
    SoftPixel inv = RunPixel(CLSID_D2D1Invert, {}, {s});
    ExpectPixel(RunPixel(CLSID_D2D1CrossFade, {{0, {0.5f}}}, {inv, s}), {0.5f, 0.5f, 0.5f, 1});
}

TEST(SoftwareChain, BlurKeepsFlatAreasAndSpreadsAnEdge) {
    // An opaque image 60 × 8: columns 0 to 29 are black and 30 to 59 are white.
    auto photo = std::make_shared<CpuImage>();
    photo->width = 60;
    photo->height = 8;
    photo->bgra.resize(60 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 60; ++x) {
            uint8_t v = x < 30 ? 0 : 255;
            uint8_t* p = &photo->bgra[(y * 60 + x) * 4];
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    for (float sigma : {1.5f, 6.f}) {  // a sampled Gaussian and box passes
        SCOPED_TRACE(sigma);
        Chain c;
        EffectRef blur = c.Add(CLSID_D2D1GaussianBlur, {c.Source(photo)});
        c.Set(blur, D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, D2D1_PROPERTY_TYPE_FLOAT, sigma);
        c.Set(blur, D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, D2D1_PROPERTY_TYPE_ENUM, uint32_t(D2D1_BORDER_MODE_HARD));
        EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(blur)});
        c.Crop(crop, 0, 0, 60, 8);
        CpuImage out = c.Realize(crop);
        auto at = [&](int x, int y) { return int(out.bgra[(y * 60 + x) * 4]); };
        EXPECT_EQ(at(0, 0), 0);
        EXPECT_EQ(at(59, 7), 255);  // hard border: opaque to the edge
        EXPECT_EQ(out.bgra[3], 255);
        // The blur is expected to be mirror-symmetric about the edge, so the two columns beside it
        // sum to about 255. Column 30 must also lie strictly between 128 and 250, which shows the
        // edge was softened but not flattened.
        EXPECT_NEAR(at(29, 3) + at(30, 3), 255, 2);  // symmetric about the edge
        EXPECT_GT(at(30, 3), 128);
        EXPECT_LT(at(30, 3), 250);
    }
}

// Neighbourhood approximations on a flat grey image: sharpening, emboss and edge
// detection have nothing to find, vignette darkens only towards the corners, and
// posterize with two levels leaves only 0 and 255.
TEST(SoftwareChain, NeighbourhoodApproximationsOnFlatAndRampImages) {
    // Every byte is 100, then each alpha byte is set to 255, giving opaque grey 100.
    auto flat = std::make_shared<CpuImage>();
    flat->width = 32;
    flat->height = 20;
    flat->bgra.assign(32 * 20 * 4, 100);
    for (size_t i = 3; i < flat->bgra.size(); i += 4) flat->bgra[i] = 255;
    struct Case {
        const char* name;
        GUID clsid;
        std::function<void(Chain&, const EffectRef&)> set;
        int centre, corner;  // expected blue byte
    };
    const std::vector<Case> cases = {
        {"sharpen", CLSID_D2D1Sharpen,
         [](Chain& c, const EffectRef& e) { c.Set(e, kSharpenSharpness, D2D1_PROPERTY_TYPE_FLOAT, 6.f); }, 100, 100},
        {"emboss gives mid grey", CLSID_D2D1Emboss,
         [](Chain& c, const EffectRef& e) { c.Set(e, kEmbossHeight, D2D1_PROPERTY_TYPE_FLOAT, 2.f); }, 128, 128},
        {"edge detection finds no edge", CLSID_D2D1EdgeDetection,
         [](Chain& c, const EffectRef& e) { c.Set(e, kEdgeDetectionStrength, D2D1_PROPERTY_TYPE_FLOAT, 1.f); }, 0, 0},
        {"vignette", CLSID_D2D1Vignette,
         [](Chain& c, const EffectRef& e) {
             c.Set(e, kVignetteStrength, D2D1_PROPERTY_TYPE_FLOAT, 1.f);
             c.Set(e, kVignetteTransitionSize, D2D1_PROPERTY_TYPE_FLOAT, 0.5f);
         },
         100, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Chain c;
        // The source is cropped to its own size before the effect and again after it. Blue is read
        // at the centre (16, 10) and at the corner (0, 0).
        EffectRef crop0 = c.Add(CLSID_D2D1Crop, {c.Source(flat)});
        c.Crop(crop0, 0, 0, 32, 20);
        EffectRef e = c.Add(k.clsid, {c.Out(crop0)});
        k.set(c, e);
        EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(e)});
        c.Crop(crop, 0, 0, 32, 20);
        CpuImage out = c.Realize(crop);
        EXPECT_NEAR(out.bgra[(10 * 32 + 16) * 4], k.centre, 1);
        EXPECT_NEAR(out.bgra[0], k.corner, 3);
    }
    Chain c;
    EffectRef poster = c.Add(CLSID_D2D1Posterize, {c.Source(Photo(64, 32))});
    // Posterize is set to two levels on all three channels as UINT32. Every byte, including alpha,
    // which stays 255, must come out as 0 or 255.
    for (uint32_t i = 0; i < 3; ++i) c.Set(poster, i, D2D1_PROPERTY_TYPE_UINT32, uint32_t(2));
    EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(poster)});
    c.Crop(crop, 0, 0, 64, 32);
    for (uint8_t v : c.Realize(crop).bgra) ASSERT_TRUE(v == 0 || v == 255) << int(v);
}

// ---- The seam.

TEST(SoftwareSeam, ChainReadsBackInOrderWithItsValues) {
    Chain c;
    EffectImageRef source = c.Source(Photo(8, 8));
    EffectRef exposure = c.Add(CLSID_D2D1Exposure, {source});
    c.Set(exposure, kExposureValue, D2D1_PROPERTY_TYPE_FLOAT, 0.5f);
    EffectRef matrix = c.Add(CLSID_D2D1ColorMatrix, {c.Out(exposure)});
    c.Set(matrix, D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, D2D1_PROPERTY_TYPE_BOOL, BOOL(TRUE));
    EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(matrix)});
    c.Crop(crop, 0, 0, 8, 4);
    c.Set(crop, D2D1_CROP_PROP_BORDER_MODE, D2D1_PROPERTY_TYPE_ENUM, uint32_t(D2D1_BORDER_MODE_HARD));
    // The description lists effects from the one nearest the source to the crop. Inputs are named
    // "source" for the image or "#k" for the k-th listed effect. Only properties that were set
    // appear, with an enum printed as its number, as in BorderMode=1. Realize records the same
    // three-entry chain for LastSoftwareChainForTesting.
    auto chain = DescribeSoftwareChain(c.Out(crop));
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].name, "Exposure");
    EXPECT_EQ(chain[0].inputs, std::vector<std::string>{"source"});
    EXPECT_EQ(chain[0].properties, std::vector<std::string>{"ExposureValue=0.5"});
    EXPECT_EQ(chain[1].name, "ColorMatrix");
    EXPECT_EQ(chain[1].inputs, std::vector<std::string>{"#0"});
    EXPECT_EQ(chain[1].properties, std::vector<std::string>{"ClampOutput=true"});
    EXPECT_EQ(chain[2].name, "Crop");
    EXPECT_EQ(chain[2].properties, (std::vector<std::string>{"Rect=0,0,8,4", "BorderMode=1"}));
    c.Realize(crop);
    EXPECT_EQ(LastSoftwareChainForTesting().size(), 3u);
}

TEST(SoftwareSeam, RefusesWhatDirect2DRefuses) {
    SoftwareEffectBackend b(nullptr);
    EffectRef e;
    EXPECT_EQ(b.CreateEffect(CLSID_D2D1Flood, &e), kEffectNotRegistered);  // not one the pipeline uses
    ASSERT_EQ(b.CreateEffect(CLSID_D2D1Exposure, &e), S_OK);
    float f = 1;
    double d = 1;
    uint32_t u = 1;
    struct Case {
        const char* name;
        uint32_t index;
        D2D1_PROPERTY_TYPE type;
        const void* data;
        uint32_t size;
        HRESULT want;
    };
    // A property type of UNKNOWN is accepted only when the size matches the property. The system
    // precision property takes only an ENUM.
    const Case cases[] = {
        {"float as float", kExposureValue, D2D1_PROPERTY_TYPE_FLOAT, &f, 4, S_OK},
        {"untyped float", kExposureValue, D2D1_PROPERTY_TYPE_UNKNOWN, &f, 4, S_OK},
        {"wrong size", kExposureValue, D2D1_PROPERTY_TYPE_FLOAT, &d, 8, E_INVALIDARG},
        {"wrong type", kExposureValue, D2D1_PROPERTY_TYPE_UINT32, &u, 4, E_INVALIDARG},
        {"untyped wrong size", kExposureValue, D2D1_PROPERTY_TYPE_UNKNOWN, &d, 8, E_INVALIDARG},
        {"no such property", 5, D2D1_PROPERTY_TYPE_FLOAT, &f, 4, E_INVALIDARG},
        {"precision", D2D1_PROPERTY_PRECISION, D2D1_PROPERTY_TYPE_ENUM, &u, 4, S_OK},
        {"precision as float", D2D1_PROPERTY_PRECISION, D2D1_PROPERTY_TYPE_FLOAT, &f, 4, E_INVALIDARG},
    };
    for (const auto& c : cases) EXPECT_EQ(b.SetProperty(e, c.index, c.type, c.data, c.size), c.want) << c.name;
    EffectRef border;
    ASSERT_EQ(b.CreateEffect(CLSID_D2D1Border, &border), S_OK);
    uint32_t badMode = 3;
    // An out-of-range border mode is refused, and so is input index 1 on the one-input border
    // effect.
    EXPECT_EQ(b.SetProperty(border, 0, D2D1_PROPERTY_TYPE_ENUM, &badMode, 4), E_INVALIDARG);
    EXPECT_EQ(b.SetInput(border, 1, nullptr), E_INVALIDARG);

    // The fault switch is a free function, not set on b, so it is cleared again before the test
    // ends. While it is on, creating Exposure returns that failure HRESULT and HasLookupTables
    // reports false.
    SetSoftwareEffectFaultsForTesting({CLSID_D2D1Exposure}, true);
    EXPECT_EQ(b.CreateEffect(CLSID_D2D1Exposure, &e), static_cast<HRESULT>(0x88990028));
    EXPECT_FALSE(b.HasLookupTables());
    SetSoftwareEffectFaultsForTesting({}, false);
    EXPECT_EQ(b.CreateEffect(CLSID_D2D1Exposure, &e), S_OK);
    EXPECT_TRUE(b.HasLookupTables());
}

TEST(SoftwareSeam, UnchangedChainRendersOnceAndCropLimitsTheWork) {
    Chain c;
    EffectRef exposure = c.Add(CLSID_D2D1Exposure, {c.Source(Photo(100, 80))});
    c.Set(exposure, kExposureValue, D2D1_PROPERTY_TYPE_FLOAT, 0.25f);
    EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(exposure)});
    // The crop keeps x 10 to 30 and y 20 to 25, so only 20 × 5 = 100 source pixels are read. The
    // output still spans 30 × 25 from the origin, and pixel (0, 0) lies outside the crop and is
    // transparent.
    c.Crop(crop, 10, 20, 30, 25);
    CpuImage first = c.Realize(crop);
    EXPECT_EQ(c.Backend().Stats().sourcePixelsRead, 20u * 5u);
    EXPECT_EQ(first.width, 30);
    EXPECT_EQ(first.height, 25);
    EXPECT_EQ(first.bgra[0 + 3], 0);  // outside the crop: transparent
    // With nothing changed, the second Realize reuses the first result: renders stays at 1 and
    // reuses becomes 1. Setting a new exposure value makes the next Realize render again.
    CpuImage second = c.Realize(crop);
    EXPECT_EQ(c.Backend().Stats().renders, 1);
    EXPECT_EQ(c.Backend().Stats().reuses, 1);
    EXPECT_EQ(second.bgra, first.bgra);
    c.Set(exposure, kExposureValue, D2D1_PROPERTY_TYPE_FLOAT, 0.5f);
    c.Realize(crop);
    EXPECT_EQ(c.Backend().Stats().renders, 2);
}

TEST(SoftwareSeam, CachesRealizingOnThreeThreadsAgreeWithOneAtATime) {
    auto photo = Photo(300, 200);
    // Each call builds its own Chain and backend and only reads the shared photo. The blur's
    // output feeds both invert and the cross fade, so one output is used twice.
    auto render = [&photo]() {
        Chain c;
        EffectImageRef source = c.Source(photo);
        EffectRef blur = c.Add(CLSID_D2D1GaussianBlur, {source});
        c.Set(blur, D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, D2D1_PROPERTY_TYPE_FLOAT, 4.f);
        EffectRef invert = c.Add(CLSID_D2D1Invert, {c.Out(blur)});
        EffectRef fade = c.Add(CLSID_D2D1CrossFade, {c.Out(invert), c.Out(blur)});
        c.Set(fade, kCrossFadeWeight, D2D1_PROPERTY_TYPE_FLOAT, 0.3f);
        EffectRef crop = c.Add(CLSID_D2D1Crop, {c.Out(fade)});
        c.Crop(crop, 0, 0, 300, 200);
        return c.Realize(crop).bgra;
    };
    std::vector<uint8_t> alone = render();
    std::vector<uint8_t> results[3];
    std::thread threads[3];
    // Three threads each render the same chain. Every result must match the single-threaded bytes
    // exactly.
    for (int i = 0; i < 3; ++i) threads[i] = std::thread([&, i] { results[i] = render(); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, alone);
}

}  // namespace
