// qe_effects_bench compare [iterations]: one-stage recipes through the real
// effect graph on Direct2D's built-in effects and on the software renderer, on
// the same generated 1920 x 1080 photo, side by side. Per stage: the mean and
// the largest difference per channel (0-255, premultiplied BGRA) and each
// backend's mean time from the photo's pixels to the result's pixels on the
// CPU (Direct2D: source upload, build, draw and read-back). Direct2D is used
// only when the probe the program itself runs (QE_EFFECTS aside) says its
// effects draw; otherwise the reason is printed and only the software column
// is measured.
#include "tests/edit/engine/effects_compare.h"

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "edit/engine/cube_lut.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/software_effect_backend.h"
#include "photo/data_dirs.h"
#include "tests/edit/engine/cpu_image_fixture.h"

using Microsoft::WRL::ComPtr;

namespace {

// The photo's size, and so the size both backends must return for every stage that keeps the
// frame; a stage whose two outputs differ in size is counted as a failure.
constexpr int kWidth = 1920, kHeight = 1080;
// The "33^3 LUT" recipe names this file, so that row only finds a table when WriteCompareLut wrote
// it into the luts folder of the private data folder.
constexpr wchar_t kLutName[] = L"compare.cube";

// One table row: the printed label and the recipe text handed to ParseRecipe; each row is
// rendered, timed and printed on one line in table order.
struct StageRecipe {
    const char* stage;
    const wchar_t* recipe;
};

// One stage each (a stage that needs another to act names both).
const StageRecipe kStages[] = {
    {"light", L"light=0.6"},
    {"exposure", L"exp=0.7"},
    {"highlights", L"hi=-0.6"},
    {"shadows", L"sh=0.6"},
    {"brightness", L"bri=0.4"},
    {"contrast", L"con=0.5"},
    {"blacks", L"blk=0.4"},
    {"color", L"color=0.6"},
    {"saturation", L"sat=0.6"},
    {"vibrance (table)", L"vib=0.7"},
    {"cast", L"cast=0.6"},
    {"temperature", L"temp=0.6"},
    {"tint", L"tint=0.6"},
    {"black and white", L"bw=1"},
    {"bw tone (with bw)", L"bw=1;bwtone=0.6"},
    {"bw neutral (with bw)", L"bw=1;bwneu=0.6"},
    {"sharpen", L"sharp=0.7"},
    {"vignette", L"vig=0.7"},
    {"vignette radius", L"vig=-0.7;vigr=0.8"},
    {"gamma", L"gamma=0.6"},
    {"hue", L"hue=60"},
    {"tint colour", L"tintamt=0.6;tinthue=200"},
    {"curves", L"curve_rgb=0,0;0.3,0.2;0.7,0.85;1,1;curve_b=0,0.1;1,0.9"},
    {"sepia", L"sepia=0.8"},
    {"invert", L"invert=0.6"},
    {"posterize", L"poster=0.6"},
    {"emboss", L"emboss=0.7;embossangle=30"},
    {"edges", L"edges=0.7"},
    {"gaussian blur", L"blur=0.5"},
    {"directional blur", L"motion=0.5;motionangle=30"},
    {"lens distortion +", L"lensdist=0.6"},
    {"lens distortion -", L"lensdist=-0.6"},
    {"perspective h", L"persph=0.7"},
    {"perspective v", L"perspv=-0.7"},
    {"linear mask", L"mask=lin,0.5,0.2,0.5,0.8,0,0.3,0,0.6,0.3,-0.3,0.3,0.2,0,0.3,0.4"},
    {"radial mask", L"mask=rad,0.5,0.5,0.3,0.25,20,0.5,0,0.6,0,0,0,-0.4,0.2,0.3,0"},
    {"33^3 LUT", L"lut=compare.cube;lutamt=0.8"},
    {"crop + straighten", L"straight=7;crop=0.1,0.1,0.8,0.7"},
};

// Each pixel is BGRA: B is a sine wave across the frame, G rises with y, R is a diagonal ramp plus
// 20 on a checker of 7 x 5 pixel cells, so blur, sharpen and edge stages have detail to act on. At
// x=0, y=0: B = 255 * 0.5 = 127 after truncation, G = 0, R = 0. At x=7, y=0 the checker adds 20.
// Alpha is 255, so premultiplied and straight values agree.
std::shared_ptr<CpuImage> Photo() {
    return MakeCpuImage(kWidth, kHeight, [](int x, int y, uint8_t* px) {
        const double u = double(x) / kWidth, v = double(y) / kHeight;
        px[0] = uint8_t(255 * (0.5 + 0.5 * std::sin(9 * u + 3 * v)));
        px[1] = uint8_t(255 * v);
        px[2] = uint8_t(255 * u * (1 - v) + 20 * ((x / 7 + y / 5) % 2));
        px[3] = 255;
    });
}

// A 33-point LUT that bends every channel, in the luts folder of a private data folder.
bool WriteCompareLut(std::wstring* folder) {
    // GetTempPathW returns 0 on failure, or the size it needs when the buffer is too small, which
    // is larger than MAX_PATH here; the buffer of MAX_PATH + 1 holds the longest answer and its
    // terminator.
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return false;
    *folder = std::wstring(temp) + L"qe-effects-compare";
    // The result is ignored: a folder left by an earlier run makes creation fail but can still be
    // used.
    CreateDirectoryW(folder->c_str(), nullptr);
    // LutFolderPath below is then expected to answer under this folder, and RemoveCompareLut
    // expects that folder to be folder\luts.
    SetDataDirOverride(*folder);
    const std::wstring luts = LutFolderPath();
    // On an early false the folder is already set, so RunEffectsCompare still calls
    // RemoveCompareLut for it at the end.
    if (luts.empty()) return false;
    FILE* f = _wfopen((luts + L"\\" + kLutName).c_str(), L"wb");
    if (!f) return false;
    // A .cube text header: a title, then 33 points per axis, giving 33^3 = 35937 value lines
    // below.
    std::fprintf(f, "TITLE \"compare\"\nLUT_3D_SIZE 33\n");
    // Red runs fastest, then green, then blue. For example r=32, g=0, b=0 writes 1.000000 0.050000
    // 0.300000.
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r)
                std::fprintf(f, "%.6f %.6f %.6f\n", std::pow(r / 32.0, 0.8), 0.05 + 0.9 * g / 32.0,
                             std::min(1.0, b / 32.0 * 0.7 + r / 32.0 * 0.3));
    // The fclose result is checked because buffered writes can fail only when they are flushed.
    return std::fclose(f) == 0;
}

// Removes in the reverse order of creation; RemoveDirectoryW only removes an empty folder, so
// anything else left in either folder keeps it in place.
void RemoveCompareLut(const std::wstring& folder) {
    const std::wstring luts = folder + L"\\luts";
    DeleteFileW((luts + L"\\" + kLutName).c_str());
    RemoveDirectoryW(luts.c_str());
    RemoveDirectoryW(folder.c_str());
}

// Converts a steady_clock span to fractional milliseconds.
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A render's pixels, or why there are none.
struct Rendered {
    // Null exactly when failure holds the reason, which SizeText and the verdicts print.
    std::shared_ptr<const CpuImage> pixels;
    std::string failure;
};

// The Direct2D side: a private Direct3D 11 device (hardware, else WARP, as the probe makes it).
class Direct2DRenderer {
public:
    // Must succeed before Render, which dereferences backend_ and context_. The loop keeps the
    // last attempt's code, so when both driver types fail the WARP code is returned. BGRA support
    // is requested because Direct2D needs it on a Direct3D device. Each step feeds the next:
    // Direct3D device, its DXGI interface, the Direct2D factory, device, context and then the
    // effect backend.
    HRESULT Start() {
        ComPtr<ID3D11Device> device;
        HRESULT hr = E_FAIL;
        for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
            hr = D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                                   &device, nullptr, nullptr);
            if (SUCCEEDED(hr)) break;
        }
        if (FAILED(hr)) return hr;
        ComPtr<IDXGIDevice> dxgi;
        if (FAILED(hr = device.As(&dxgi))) return hr;
        D2D1_FACTORY_OPTIONS options = {};
        hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &options,
                               reinterpret_cast<void**>(factory_.GetAddressOf()));
        if (FAILED(hr)) return hr;
        ComPtr<ID2D1Device> d2dDevice;
        if (FAILED(hr = factory_->CreateDevice(dxgi.Get(), &d2dDevice))) return hr;
        if (FAILED(hr = d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context_))) return hr;
        backend_ = CreateDirect2DEffectBackend(context_.Get());
        return backend_ ? S_OK : E_FAIL;
    }

    // Builds the recipe on the kept cache, draws the output and reads it back.
    Rendered Render(const std::shared_ptr<const CpuImage>& photo, const Recipe& recipe, EffectCache& cache) {
        EffectImageRef source;
        if (FAILED(backend_->SourcePixels(photo, &source))) return {nullptr, "source bitmap"};
        EffectGraphResult result;
        // The same trailing arguments as in RenderSoftware, so both sides build from the same
        // inputs.
        if (!BuildEffectGraph(*backend_, source, float(photo->width), float(photo->height), recipe, cache, result, 0, true,
                              true, 1))
            return {nullptr, "build failed"};
        ComPtr<ID2D1Image> image;
        if (FAILED(backend_->ChainOutput(result.image, &image))) return {nullptr, "no output image"};
        D2D1_RECT_F bounds = {};
        if (FAILED(context_->GetImageLocalBounds(image.Get(), &bounds))) return {nullptr, "no bounds"};
        // The target starts at 0,0, so only the right and bottom bounds size it, rounded up
        // (1919.5 becomes 1920); std::max keeps a negative bound from wrapping when cast to
        // unsigned.
        const uint32_t w = uint32_t(std::max(0.0f, std::ceil(bounds.right)));
        const uint32_t h = uint32_t(std::max(0.0f, std::ceil(bounds.bottom)));
        // Rejects empty or runaway bounds before two bitmaps of that size are allocated.
        if (w == 0 || h == 0 || w > 16384 || h > 16384) return {nullptr, "output bounds out of range"};
        D2D1_BITMAP_PROPERTIES1 props = {};
        props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
        props.dpiX = props.dpiY = 96;
        // The target can be drawn to but not mapped; the second bitmap can be mapped but not drawn
        // to, so the pixels travel by CopyFromBitmap.
        props.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET;
        ComPtr<ID2D1Bitmap1> target, readable;
        if (FAILED(context_->CreateBitmap({w, h}, nullptr, 0, &props, &target))) return {nullptr, "target bitmap"};
        props.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
        if (FAILED(context_->CreateBitmap({w, h}, nullptr, 0, &props, &readable))) return {nullptr, "read-back bitmap"};
        context_->SetTarget(target.Get());
        context_->BeginDraw();
        // Clearing to transparent and then drawing with SOURCE_COPY writes the image's pixels,
        // alpha included, without blending into what was there.
        context_->Clear(D2D1::ColorF(0, 0, 0, 0));
        context_->DrawImage(image.Get(), D2D1_INTERPOLATION_MODE_LINEAR, D2D1_COMPOSITE_MODE_SOURCE_COPY);
        const HRESULT drawn = context_->EndDraw();
        // The target is detached before any early return, so the context does not keep it.
        context_->SetTarget(nullptr);
        if (FAILED(drawn)) return {nullptr, "EndDraw failed"};
        if (FAILED(readable->CopyFromBitmap(nullptr, target.Get(), nullptr))) return {nullptr, "copy failed"};
        D2D1_MAPPED_RECT mapped = {};
        if (FAILED(readable->Map(D2D1_MAP_OPTIONS_READ, &mapped))) return {nullptr, "map failed"};
        auto out = std::make_shared<CpuImage>();
        out->width = int(w);
        out->height = int(h);
        out->bgra.resize(size_t(w) * h * 4);
        // Rows are copied one at a time because mapped.pitch can be wider than w * 4 bytes.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(&out->bgra[size_t(y) * w * 4], mapped.bits + size_t(y) * mapped.pitch, w * 4);
        readable->Unmap();
        return {std::move(out), ""};
    }

private:
    ComPtr<ID2D1Factory1> factory_;
    ComPtr<ID2D1DeviceContext> context_;
    std::unique_ptr<EffectBackend> backend_;
};

// A fresh backend per render: its unchanged-chain shortcut must never answer.
Rendered RenderSoftware(const std::shared_ptr<const CpuImage>& photo, const Recipe& recipe) {
    SoftwareEffectBackend backend(nullptr);
    EffectCache cache;  // dropped before the backend that made its objects
    EffectImageRef source;
    if (FAILED(backend.SourcePixels(photo, &source))) return {nullptr, "source"};
    EffectGraphResult result;
    if (!BuildEffectGraph(backend, source, float(photo->width), float(photo->height), recipe, cache, result, 0, true,
                          true, 1))
        return {nullptr, "build failed"};
    std::shared_ptr<const CpuImage> pixels;
    // A null image is treated as a failure even when the call itself succeeds.
    if (FAILED(backend.RealizePixels(result.image, &pixels)) || !pixels) return {nullptr, "realize failed"};
    // The backend reuses its buffers: the caller gets its own copy.
    return {std::make_shared<CpuImage>(*pixels), ""};
}

// Indexed in byte order of the pixels: 0 B, 1 G, 2 R, 3 A.
struct ChannelDifference {
    double mean[4] = {};
    int largest[4] = {};
};

// Reads b with a's width and height, so the caller must first check that the sizes match. Example:
// two pixels whose B differs by 3 and by 1 give mean 2 and largest 3 for B.
ChannelDifference Difference(const CpuImage& a, const CpuImage& b) {
    ChannelDifference d;
    uint64_t sum[4] = {};
    const size_t pixels = size_t(a.width) * a.height;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 4; ++c) {
            const int diff = std::abs(int(a.bgra[i * 4 + c]) - int(b.bgra[i * 4 + c]));
            // A 64-bit sum: at the 16384 x 16384 limit of Render, 268435456 pixels times 255 does
            // not fit in 32 bits.
            sum[c] += uint64_t(diff);
            d.largest[c] = std::max(d.largest[c], diff);
        }
    // An empty image gives means of 0 instead of dividing by zero.
    for (int c = 0; c < 4; ++c) d.mean[c] = pixels ? double(sum[c]) / double(pixels) : 0;
    return d;
}

// Times iterations calls and discards their results; iterations must be at least 1, which
// RunEffectsCompare ensures, or the mean divides by zero.
template <class RenderFn>
double MeanMs(int iterations, RenderFn render) {
    double total = 0;
    for (int i = 0; i < iterations; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        render();
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    return total / iterations;
}

// "WxH" for a render with pixels, otherwise its failure reason.
std::string SizeText(const Rendered& r) {
    return r.pixels ? std::to_string(r.pixels->width) + "x" + std::to_string(r.pixels->height) : r.failure;
}

}  // namespace

int RunEffectsCompare(int iterations) {
    iterations = std::max(1, iterations);
    // The probe is decided on and released before the compare device is made, so the two devices
    // are not alive together.
    auto probe = CreateDirect3DProbeTarget();
    const EffectBackendChoice choice = DecideEffectBackend(nullptr, *probe);
    probe.reset();
    Direct2DRenderer d2d;
    bool haveD2d = choice.kind == EffectBackendKind::kDirect2D;
    std::string unavailable = choice.reason;
    if (haveD2d) {
        // A device that fails to start turns the run into software only, and prints its HRESULT in
        // hex instead of the probe's reason.
        if (HRESULT hr = d2d.Start(); FAILED(hr)) {
            char text[64];
            std::snprintf(text, sizeof text, "the compare device failed (0x%08X)", unsigned(hr));
            haveD2d = false;
            unavailable = text;
        }
    }
    if (haveD2d) {
        std::printf("Direct2D effects available: %s\n", choice.reason.c_str());
    } else {
        std::printf("Direct2D is unavailable: %s\n", unavailable.c_str());
        std::printf("Only the software renderer is timed; no difference can be measured here.\n");
    }
    std::wstring dataFolder;
    // A missing LUT is only noted; the LUT row then runs without a table and is not counted as a
    // failure.
    if (!WriteCompareLut(&dataFolder)) std::printf("note: the LUT file could not be written; the LUT row shows no LUT\n");

    std::printf("%d x %d, premultiplied BGRA, differences 0-255 per channel (mean / largest), %d timed render(s) each\n",
                kWidth, kHeight, iterations);
    std::printf("%-22s %9s %9s  %-13s %-13s %-13s %-13s %s\n", "stage", "d2d ms", "sw ms", "B", "G", "R", "A",
                "verdict");
    // One photo is shared by every render of every stage.
    const std::shared_ptr<const CpuImage> photo = Photo();
    int failures = 0;
    for (const StageRecipe& s : kStages) {
        const Recipe recipe = ParseRecipe(s.recipe);
        // This render is kept for comparison; the timed renders below are separate calls whose
        // results are discarded.
        const Rendered soft = RenderSoftware(photo, recipe);
        const double softMs = MeanMs(iterations, [&] { RenderSoftware(photo, recipe); });
        if (!haveD2d) {
            const bool ok = soft.pixels != nullptr;
            failures += ok ? 0 : 1;
            const std::string verdict = ok ? "software only" : "FAIL software " + soft.failure;
            std::printf("%-22s %9s %9.1f  %-55s %s\n", s.stage, "-", softMs, "", verdict.c_str());
            continue;
        }
        // A fresh cache per stage, shared by the kept render and all of its timed renders.
        EffectCache cache;
        const Rendered hard = d2d.Render(photo, recipe, cache);
        const double hardMs = MeanMs(iterations, [&] { d2d.Render(photo, recipe, cache); });
        // Either side failing, or a size mismatch, is a failure; Difference is only reached when
        // both images have the same size.
        if (!soft.pixels || !hard.pixels || soft.pixels->width != hard.pixels->width ||
            soft.pixels->height != hard.pixels->height) {
            ++failures;
            std::printf("%-22s %9.1f %9.1f  %-55s FAIL size d2d %s, software %s\n", s.stage, hardMs, softMs, "",
                        SizeText(hard).c_str(), SizeText(soft).c_str());
            continue;
        }
        const ChannelDifference d = Difference(*hard.pixels, *soft.pixels);
        char cells[4][16];
        // Each cell reads like "0.37 / 4": the mean, then the largest difference.
        for (int c = 0; c < 4; ++c) std::snprintf(cells[c], sizeof cells[c], "%.2f / %d", d.mean[c], d.largest[c]);
        // Differences are printed but never judged; only build, render and size failures count
        // toward the exit code.
        std::printf("%-22s %9.1f %9.1f  %-13s %-13s %-13s %-13s %s\n", s.stage, hardMs, softMs, cells[0], cells[1],
                    cells[2], cells[3], SizeText(hard).c_str());
    }
    if (!dataFolder.empty()) RemoveCompareLut(dataFolder);
    std::printf("%d stage(s), %d failure(s)\n", int(std::size(kStages)), failures);
    // Exit code 0 only when no stage failed.
    return failures == 0 ? 0 : 1;
}
