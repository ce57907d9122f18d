// qe_effects_bench: speed of the software effect renderer, run by hand.
//   qe_effects_bench.exe [iterations] [quick]   (quick: only the 1920 x 1080 medians)
//   qe_effects_bench.exe compare [iterations]   (Direct2D beside the software renderer; effects_compare.cpp)
// Builds two edit chains by hand on a generated photo and realizes them with a
// parameter that changes every iteration, so the unchanged-chain shortcut never
// answers: recipe A (exposure, highlights and shadows, contrast, saturation,
// vignette) and recipe B (lens distortion, two local masks, blur, a 33³ LUT).
// Then the edit panel's exposure drag through the real effect graph, and the
// histogram worker's answer for a 24-megapixel photo (needs a display under
// Wine: the worker draws on its own Direct2D device).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/histogram_counts.h"
#include "edit/engine/histogram_worker.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/software_effect_backend.h"
#include "edit/engine/software_pool.h"
#include "tests/edit/engine/cpu_image_fixture.h"
#include "tests/edit/engine/effects_compare.h"

namespace {

using namespace d2dx;

std::shared_ptr<CpuImage> Photo(int w, int h) {
    return MakeCpuImage(w, h, [w, h](int x, int y, uint8_t* px) {
        double u = double(x) / w, v = double(y) / h;
        px[0] = uint8_t(255 * (0.5 + 0.5 * std::sin(9 * u + 3 * v)));
        px[1] = uint8_t(255 * v);
        px[2] = uint8_t(255 * u * (1 - v) + 20 * ((x / 7 + y / 5) % 2));
        px[3] = 255;
    });
}

struct Builder {
    SoftwareEffectBackend& b;
    EffectRef Add(const GUID& clsid, std::vector<EffectImageRef> in) {
        EffectRef e;
        b.CreateEffect(clsid, &e);
        for (size_t i = 0; i < in.size(); ++i) b.SetInput(e, uint32_t(i), in[i]);
        return e;
    }
    template <typename T>
    void Set(const EffectRef& e, uint32_t index, const T& v) {
        b.SetProperty(e, index, D2D1_PROPERTY_TYPE_UNKNOWN, &v, sizeof v);
    }
};

// Each recipe is a list of stages; stage k's output image closes a prefix of the chain.
using Stages = std::vector<std::pair<const char*, EffectImageRef>>;

EffectImageRef CropTo(Builder& c, EffectImageRef in, int w, int h) {
    EffectRef crop = c.Add(CLSID_D2D1Crop, {in});
    c.Set(crop, D2D1_CROP_PROP_RECT, D2D1_VECTOR_4F{0, 0, float(w), float(h)});
    return c.b.Output(crop);
}

Stages RecipeA(Builder& c, EffectImageRef source, int w, int h, float jitter) {
    Stages s;
    EffectRef border = c.Add(CLSID_D2D1Border, {source});
    EffectRef exposure = c.Add(CLSID_D2D1Exposure, {c.b.Output(border)});
    c.Set(exposure, kExposureValue, 0.4f / 2.2f + jitter);
    s.push_back({"Exposure", c.b.Output(exposure)});
    EffectRef hs = c.Add(CLSID_D2D1HighlightsShadows, {c.b.Output(exposure)});
    c.Set(hs, kHighlightsShadowsHighlights, -0.3f);
    c.Set(hs, kHighlightsShadowsShadows, 0.3f);
    s.push_back({"HighlightsShadows", c.b.Output(hs)});
    EffectRef contrast = c.Add(CLSID_D2D1Contrast, {c.b.Output(hs)});
    c.Set(contrast, kContrastContrast, 0.2f);
    s.push_back({"Contrast", c.b.Output(contrast)});
    float sat = 1.15f, L[3] = {0.2126f, 0.7152f, 0.0722f};
    D2D1_MATRIX_5X4_F m = {};
    float* mm = &m._11;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mm[i * 4 + j] = (1 - sat) * L[i] + (i == j ? sat : 0);
    m._44 = 1;
    EffectRef matrix = c.Add(CLSID_D2D1ColorMatrix, {c.b.Output(contrast)});
    c.Set(matrix, D2D1_COLORMATRIX_PROP_COLOR_MATRIX, m);
    s.push_back({"ColorMatrix", c.b.Output(matrix)});
    EffectImageRef cropped = CropTo(c, c.b.Output(matrix), w, h);
    EffectRef vignette = c.Add(CLSID_D2D1Vignette, {cropped});
    c.Set(vignette, kVignetteColor, D2D1_VECTOR_4F{0, 0, 0, 1});
    c.Set(vignette, kVignetteStrength, 0.18f);
    c.Set(vignette, kVignetteTransitionSize, 0.7f);
    s.push_back({"Vignette", c.b.Output(vignette)});
    return s;
}

Stages RecipeB(Builder& c, EffectImageRef source, int w, int h, float jitter, const std::vector<float>& lut) {
    Stages s;
    // Lens distortion through a 256 × 256 displacement map.
    double diag = std::sqrt(double(w) * w + double(h) * h), a = 0.125, s0 = 1.04;
    std::vector<float> map(256 * 256 * 4);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            double x = (j + 0.5) * w / 256, y = (i + 0.5) * h / 256, nx = (x - w / 2.0) / s0, ny = (y - h / 2.0) / s0;
            double f = 1 + a * (nx * nx + ny * ny) / std::max((double(w) * w + double(h) * h) / 4, 1.0);
            float* e = &map[(i * 256 + j) * 4];
            e[0] = float((f * nx + w / 2.0 - x) / diag + 0.5), e[1] = float((f * ny + h / 2.0 - y) / diag + 0.5), e[2] = 0, e[3] = 1;
        }
    EffectImageRef mapImage;
    c.b.CreateImage(MemoryImageFormat::kRgbaFloatAlphaIgnored, 256, 256, map.data(), 4096, &mapImage);
    EffectRef scale = c.Add(CLSID_D2D1Scale, {mapImage});
    c.Set(scale, kScaleScale, D2D1_VECTOR_2F{w / 256.f, h / 256.f});
    EffectRef border = c.Add(CLSID_D2D1Border, {source});
    EffectRef displace = c.Add(CLSID_D2D1DisplacementMap, {c.b.Output(border), c.b.Output(scale)});
    c.Set(displace, 0, float(diag));
    c.Set(displace, 1, uint32_t(0));
    c.Set(displace, 2, uint32_t(1));
    EffectImageRef current = CropTo(c, c.b.Output(displace), w, h);
    s.push_back({"LensDistortion", current});
    // Two masks, each an exposure blended through a 512-wide weight bitmap.
    int mw = 512, mh = std::max(1, int(std::lround(512.0 * h / w)));
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t> weight(size_t(mw) * mh * 4);
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) {
                double t = k == 0 ? double(y) / mh : std::hypot(x - mw / 2.0, y - mh / 2.0) / (mh / 2.0);
                uint8_t v = uint8_t(255 * std::clamp(1 - t, 0.0, 1.0));
                std::fill_n(&weight[(size_t(y) * mw + x) * 4], 4, v);
            }
        EffectImageRef maskImage;
        c.b.CreateImage(MemoryImageFormat::kBgra8Premultiplied, mw, mh, weight.data(), mw * 4, &maskImage);
        EffectRef adjust = c.Add(CLSID_D2D1Exposure, {current});
        c.Set(adjust, kExposureValue, 0.5f + jitter);
        EffectRef scaleMask = c.Add(CLSID_D2D12DAffineTransform, {maskImage});
        c.Set(scaleMask, D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX,
              D2D1_MATRIX_3X2_F{float(w) / mw, 0, 0, float(h) / mh, 0, 0});
        EffectRef alpha = c.Add(CLSID_D2D1AlphaMask, {c.b.Output(adjust), c.b.Output(scaleMask)});
        EffectRef composite = c.Add(CLSID_D2D1Composite, {current, c.b.Output(alpha)});
        current = c.b.Output(composite);
        s.push_back({k == 0 ? "Local(Linear)" : "Local(Radial)", current});
    }
    EffectRef blur = c.Add(CLSID_D2D1GaussianBlur, {current});
    c.Set(blur, D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, std::min(20.f * std::max(w, h) / 1600, 250.f));
    c.Set(blur, D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, uint32_t(D2D1_BORDER_MODE_HARD));
    current = CropTo(c, c.b.Output(blur), w, h);
    s.push_back({"GaussianBlur", current});
    EffectTableRef table;
    const uint32_t ext[3] = {33, 33, 33}, strides[2] = {33 * 16, 33 * 33 * 16};
    c.b.CreateLookupTable3D(D2D1_BUFFER_PRECISION_32BPC_FLOAT, ext, lut.data(), uint32_t(lut.size() * 4), strides, &table);
    EffectRef matrix = c.Add(CLSID_D2D1ColorMatrix, {current});
    EffectRef lookup = c.Add(CLSID_D2D1LookupTable3D, {c.b.Output(matrix)});
    c.b.SetLookupTable(lookup, kLookupTable3DLut, table);
    EffectRef mix = c.Add(CLSID_D2D1ArithmeticComposite, {c.b.Output(lookup), current});
    c.Set(mix, 0, D2D1_VECTOR_4F{0, 0.8f, 0.2f, 0});
    s.push_back({"Custom(LookupTable3D)", c.b.Output(mix)});
    return s;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

using ChainRecipe = std::function<Stages(Builder&, EffectImageRef, int, int, float)>;

// Realizes the recipe's last stage iterations times with a changing parameter.
std::vector<double> Time(const ChainRecipe& recipe, std::shared_ptr<CpuImage> photo, int iterations, size_t stage) {
    std::vector<double> ms;
    SoftwareEffectBackend backend(nullptr);
    Builder c{backend};
    EffectImageRef source;
    backend.SourcePixels(photo, &source);
    for (int i = 0; i < iterations; ++i) {
        Stages s = recipe(c, source, photo->width, photo->height, 0.001f * (i % 50));
        EffectImageRef out = stage < s.size() ? CropTo(c, s[stage].second, photo->width, photo->height) : nullptr;
        std::shared_ptr<const CpuImage> pixels;
        auto t0 = std::chrono::steady_clock::now();
        backend.RealizePixels(out, &pixels);
        ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    return ms;
}

// The edit panel's exposure drag on a 6000 x 4000 photo in a 1920 x 1080
// window: the preview is built from the viewer's screen-size copy (1620 x 1080),
// and every frame rebuilds the graph on the panel's one cache with the new
// exposure and realizes it, as a slider drag repaints.
std::vector<double> ExposureDragFrames(int iterations) {
    auto screen = Photo(1620, 1080);
    SoftwareEffectBackend backend(nullptr);
    EffectImageRef source;
    backend.SourcePixels(screen, &source);
    EffectCache cache;
    std::vector<double> ms;
    for (int i = 0; i < iterations; ++i) {
        wchar_t text[96];
        std::swprintf(text, 96, L"exp=%.3f;hi=-0.3;sh=0.3;con=0.2;sat=0.15;vig=0.3", 0.2 + 0.01 * (i % 50));
        const Recipe recipe = ParseRecipe(text);
        auto t0 = std::chrono::steady_clock::now();
        EffectGraphResult result;
        std::shared_ptr<const CpuImage> pixels;
        if (!BuildEffectGraph(backend, source, 1620, 1080, recipe, cache, result, 1, true, true, 1) ||
            FAILED(backend.RealizePixels(result.image, &pixels)))
            return {};
        ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    return ms;
}

// The histogram of a decoded 6000 x 4000 photo: its reduction to the panel's
// copy, the request, the worker's render of recipe A and its counts, until
// TakeHistogram answers. The first request makes the worker's device; its time
// is reported apart. Requests are spaced past the worker's 100 ms throttle.
struct HistogramTimes {
    double firstMs = 0;
    std::vector<double> ms;
};
HistogramTimes HistogramReady(int iterations) {
    auto photo = Photo(6000, 4000);
    HistogramTimes times;
    for (int i = 0; i <= iterations; ++i) {
        wchar_t text[96];
        std::swprintf(text, 96, L"exp=%.3f;hi=-0.3;sh=0.3;con=0.2;sat=0.15;vig=0.3", 0.4 + 0.01 * (i % 50));
        const Recipe recipe = ParseRecipe(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        auto t0 = std::chrono::steady_clock::now();
        PreviewPixels reduced = ReducePreviewPixels(photo->bgra.data(), photo->bgra.size(), 6000, 4000);
        auto pixels = std::make_shared<const std::vector<uint8_t>>(std::move(reduced.bgra));
        RequestHistogram(nullptr, pixels, int(reduced.width), int(reduced.height), recipe);
        HistogramResult result;
        const auto deadline = t0 + std::chrono::seconds(20);
        while (!(TakeHistogram(result) && result.source == pixels.get())) {
            if (std::chrono::steady_clock::now() > deadline) {
                CancelHistogram();
                return {};
            }
            std::this_thread::yield();
        }
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        if (i == 0) times.firstMs = ms;
        else times.ms.push_back(ms);
    }
    CancelHistogram();
    return times;
}

size_t PeakWorkingSetMb() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakWorkingSetSize >> 20;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "compare") == 0) return RunEffectsCompare(argc > 2 ? std::atoi(argv[2]) : 5);
    int iterations = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    std::vector<float> lut(33 * 33 * 33 * 4);
    for (int r = 0; r < 33; ++r)
        for (int g = 0; g < 33; ++g)
            for (int b = 0; b < 33; ++b) {
                float* e = &lut[((r * 33 + g) * 33 + b) * 4];
                e[0] = std::pow(r / 32.f, 0.9f), e[1] = g / 32.f, e[2] = 0.1f + 0.8f * b / 32.f, e[3] = 1;
            }
    ChainRecipe a = [](Builder& c, EffectImageRef s, int w, int h, float j) { return RecipeA(c, s, w, h, j); };
    ChainRecipe b = [&lut](Builder& c, EffectImageRef s, int w, int h, float j) { return RecipeB(c, s, w, h, j, lut); };
    auto hd = Photo(1920, 1080);
    std::printf("software effects, 1920 x 1080, %d realizes each, pool of up to %d threads\n", iterations,
                EffectThreadLimit());
    for (int threads : {1, 4}) {
        SetEffectThreadLimit(threads);
        for (auto [name, recipe, stages] : {std::tuple{"A", a, 5}, std::tuple{"B", b, 5}}) {
            auto ms = Time(recipe, hd, iterations, size_t(stages - 1));
            std::printf("recipe %s, %d thread(s): median %.1f ms, p95 %.1f ms\n", name, threads, Percentile(ms, 0.5),
                        Percentile(ms, 0.95));
        }
    }
    SetEffectThreadLimit(4);
    if (auto drag = ExposureDragFrames(iterations); drag.empty()) {
        std::printf("exposure drag: the effect graph could not be built\n");
    } else {
        const double median = Percentile(drag, 0.5);
        std::printf("exposure drag, 1620 x 1080 preview, 4 threads: median %.1f ms (%.0f frames/s), p95 %.1f ms\n",
                    median, 1000 / median, Percentile(drag, 0.95));
    }
    if (HistogramTimes hist = HistogramReady(iterations); hist.ms.empty()) {
        std::printf("histogram: no answer from the worker (no device?)\n");
    } else {
        std::printf("histogram of a 6000 x 4000 photo, 4 threads: median %.1f ms, p95 %.1f ms (first, making the device: %.0f ms)\n",
                    Percentile(hist.ms, 0.5), Percentile(hist.ms, 0.95), hist.firstMs);
    }
    if (argc > 2 && std::strcmp(argv[2], "quick") == 0) return 0;
    for (auto [name, recipe] : {std::pair{"A", a}, std::pair{"B", b}}) {
        SoftwareEffectBackend probe(nullptr);
        Builder c{probe};
        EffectImageRef source;
        probe.SourcePixels(hd, &source);
        Stages names = recipe(c, source, 1920, 1080, 0);
        double previous = 0;
        std::printf("recipe %s per stage (4 threads, median of prefixes):", name);
        for (size_t k = 0; k < names.size(); ++k) {
            double t = Percentile(Time(recipe, hd, std::max(3, iterations / 3), k), 0.5);
            std::printf(" %s %.1f;", names[k].first, t - previous);
            previous = t;
        }
        std::printf("\n");
    }
    auto big = Photo(6000, 4000);
    size_t base = PeakWorkingSetMb();
    for (auto [name, recipe] : {std::pair{"A", a}, std::pair{"B", b}}) {
        auto ms = Time(recipe, big, 1, 4);
        std::printf("recipe %s, 6000 x 4000, 4 threads: %.0f ms, peak working set %zu MB (before: %zu MB; source %zu MB, result %zu MB)\n",
                    name, ms[0], PeakWorkingSetMb(), base, big->bgra.size() >> 20, big->bgra.size() >> 20);
    }
    return 0;
}
