// The once-per-process choice of effect backend, with a fake probe and with the
// platform's own Direct2D (under Xvfb), and a software result drawn on a real
// Direct2D target.
#include <d3d11.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <cstring>
#include <thread>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_backend.h"
#include "edit/engine/software_effect_backend.h"

using Microsoft::WRL::ComPtr;

namespace {

// Stands in for the platform probe. Each field sets what one probe step reports, and the defaults
// describe a platform where every step works. effectsCreated counts only the CreateEffect calls
// that succeed, so a test can see how many effects a decision tried.
class FakeProbe : public EffectProbeTarget {
public:
    // Returned by MakeDevice; any failing HRESULT here stands for a platform without a device.
    HRESULT device = S_OK;
    // The one class id that CreateEffect refuses with kEffectNotRegistered; every other id
    // succeeds.
    GUID failing = GUID_NULL;
    bool context2 = true;
    // The pixel DrawCroppedRedPixel reports, read as ARGB; the default is opaque red, and 0 stands
    // for a Crop that drew nothing.
    uint32_t cropPixel = 0xFFFF0000;
    int effectsCreated = 0;

    HRESULT MakeDevice() override { return device; }
    HRESULT CreateEffect(REFCLSID clsid) override {
        // The refused id is not counted, so effectsCreated holds successful creations only.
        if (IsEqualGUID(clsid, failing)) return d2dx::kEffectNotRegistered;
        ++effectsCreated;
        return S_OK;
    }
    bool HasDeviceContext2() override { return context2; }
    // Writes the configured pixel and always reports success, so only the pixel value can make
    // this step fail.
    HRESULT DrawCroppedRedPixel(uint32_t* argb) override {
        *argb = cropPixel;
        return S_OK;
    }
};

// Table test: each case changes one probe step from the all-working default, or sets the
// environment value, and checks both the chosen kind and the exact reason text.
TEST(EffectBackendChoice, ProbeAndEnvironmentDecide) {
    struct Case {
        const char* name;
        const char* env;
        void (*arrange)(FakeProbe&);
        EffectBackendKind want;
        const char* reason;
    };
    // The environment value "d2d" forces Direct2D even when the Crop draws nothing, and "software"
    // forces software. An unrecognised value such as "gpu" falls through to the probe, so it gets
    // the probe's own reason.
    const Case cases[] = {
        {"a platform that draws", nullptr, [](FakeProbe&) {}, EffectBackendKind::kDirect2D, "the built-in effects draw"},
        {"a Crop that draws nothing (Wine)", nullptr, [](FakeProbe& p) { p.cropPixel = 0; },
         EffectBackendKind::kSoftware, "a Crop of a red pixel drew 0x00000000"},
        {"an unregistered effect", nullptr, [](FakeProbe& p) { p.failing = d2dx::CLSID_D2D1Exposure; },
         EffectBackendKind::kSoftware, "Exposure cannot be created (0x88990028)"},
        {"no lookup tables", nullptr, [](FakeProbe& p) { p.context2 = false; }, EffectBackendKind::kSoftware,
         "no ID2D1DeviceContext2"},
        {"no device", nullptr, [](FakeProbe& p) { p.device = static_cast<HRESULT>(0x887A0004); },
         EffectBackendKind::kSoftware, "no Direct3D 11 device (0x887A0004)"},
        {"forced Direct2D", "d2d", [](FakeProbe& p) { p.cropPixel = 0; }, EffectBackendKind::kDirect2D, "QE_EFFECTS=d2d"},
        {"forced software", "software", [](FakeProbe&) {}, EffectBackendKind::kSoftware, "QE_EFFECTS=software"},
        {"another value is ignored", "gpu", [](FakeProbe& p) { p.cropPixel = 0; }, EffectBackendKind::kSoftware,
         "a Crop of a red pixel drew 0x00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh probe per case, so no arrangement leaks into the next case.
        FakeProbe probe;
        c.arrange(probe);
        EffectBackendChoice choice = DecideEffectBackend(c.env, probe);
        EXPECT_EQ(choice.kind, c.want);
        EXPECT_EQ(choice.reason, c.reason);
    }
    // With every step succeeding, the probe is asked for all its effects. 31 is how many it
    // creates, so adding or dropping an effect from the probe changes this count.
    FakeProbe all;
    DecideEffectBackend(nullptr, all);
    EXPECT_EQ(all.effectsCreated, 31);
}

// Detects Wine by whether ntdll exports wine_get_version.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// One Direct2D context on a private device for the tests below (a device costs ~0.5 s under Wine).
ID2D1DeviceContext* SharedContext() {
    // A function-local static is built once, on the first call. If any step fails, dc stays null,
    // and every caller skips its test on a null context.
    static ComPtr<ID2D1DeviceContext> context = [] {
        ComPtr<ID2D1DeviceContext> dc;
        ComPtr<ID3D11Device> device;
        // Tries a hardware device first and falls back to WARP; the loop stops at the first one
        // created.
        for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP})
            if (SUCCEEDED(D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                                            D3D11_SDK_VERSION, &device, nullptr, nullptr)))
                break;
        ComPtr<IDXGIDevice> dxgi;
        ComPtr<ID2D1Factory1> factory;
        ComPtr<ID2D1Device> d2d;
        // Each step runs only if the one before it succeeded, so a failure anywhere leaves dc
        // empty.
        if (device && SUCCEEDED(device.As(&dxgi)) &&
            SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), nullptr,
                                        reinterpret_cast<void**>(factory.GetAddressOf()))) &&
            SUCCEEDED(factory->CreateDevice(dxgi.Get(), &d2d)))
            d2d->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &dc);
        return dc;
    }();
    return context.Get();
}

TEST(EffectBackendChoice, UnderWineTheProbePicksSoftwareAndForcedDirect2DLacksTheEffects) {
    // The context check comes first, so a machine without a device skips before the platform
    // check.
    if (!SharedContext()) GTEST_SKIP() << "no Direct3D device without a display";
    if (!UnderWine()) GTEST_SKIP() << "the platform's answer is checked on Wine only";
    // The real probe, so this case checks the platform's own answer, not a fake.
    auto probe = CreateDirect3DProbeTarget();
    EffectBackendChoice choice = DecideEffectBackend(nullptr, *probe);
    EXPECT_EQ(choice.kind, EffectBackendKind::kSoftware);
    EXPECT_FALSE(choice.reason.empty());
    // The UI, histogram and export threads may ask first at the same time: one decision.
    const EffectBackendChoice* seen[3] = {};
    std::thread askers[3];
    for (int i = 0; i < 3; ++i) askers[i] = std::thread([&seen, i] { seen[i] = &ChosenEffectBackend(); });
    for (auto& t : askers) t.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], seen[2]);
    EXPECT_EQ(seen[0]->kind, EffectBackendKind::kSoftware);

    // Forcing Direct2D on this platform still lacks Exposure and the lookup tables, which is why
    // the probe chose software.
    auto d2d = CreateDirect2DEffectBackend(SharedContext());
    EffectRef effect;
    EXPECT_EQ(d2d->CreateEffect(d2dx::CLSID_D2D1Exposure, &effect), d2dx::kEffectNotRegistered);
    EXPECT_FALSE(d2d->HasLookupTables());
}

// Builds the same Exposure and Crop chain twice. Once on the context, its output is drawn to a
// target and read back. Once headless, it is computed on the CPU. The two byte arrays must match.
TEST(SoftwareBackendOnDirect2D, RealizedChainDrawnOnATargetReadsBackAsTheCpuResult) {
    ID2D1DeviceContext* dc = SharedContext();
    if (!dc) GTEST_SKIP() << "no Direct3D device without a display";
    const int w = 24, h = 16;
    auto photo = std::make_shared<CpuImage>();
    photo->width = w;
    photo->height = h;
    photo->bgra.resize(w * h * 4);
    // Every pixel gets a different colour from its index, and alpha is 255. With full alpha,
    // premultiplied and straight bytes are equal, so the bitmap holds exactly these bytes.
    for (int i = 0; i < w * h; ++i) {
        uint8_t* p = &photo->bgra[i * 4];
        p[0] = uint8_t(i * 5), p[1] = uint8_t(i * 3 + 17), p[2] = uint8_t(255 - i), p[3] = 255;
    }
    D2D1_BITMAP_PROPERTIES1 props = {};
    props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    props.dpiX = props.dpiY = 96;
    ComPtr<ID2D1Bitmap1> sourceBitmap, target, readable;
    ASSERT_EQ(dc->CreateBitmap({w, h}, photo->bgra.data(), w * 4, &props, &sourceBitmap), S_OK);

    // The same chain on the context (source read back from the bitmap) and headless.
    auto build = [&](EffectBackend& b, EffectImageRef source) {
        EffectRef exposure, crop;
        EXPECT_EQ(b.CreateEffect(d2dx::CLSID_D2D1Exposure, &exposure), S_OK);
        b.SetInput(exposure, 0, source);
        // Exposure value 0.4; the size passed below is 4, the size of a float.
        float ev = 0.4f;
        EXPECT_EQ(b.SetProperty(exposure, d2dx::kExposureValue, D2D1_PROPERTY_TYPE_FLOAT, &ev, 4), S_OK);
        EXPECT_EQ(b.CreateEffect(CLSID_D2D1Crop, &crop), S_OK);
        b.SetInput(crop, 0, b.Output(exposure));
        // The crop rectangle covers the whole image, so the Crop keeps every pixel and only the
        // exposure changes them.
        D2D1_VECTOR_4F rect = {0, 0, float(w), float(h)};
        EXPECT_EQ(b.SetProperty(crop, D2D1_CROP_PROP_RECT, D2D1_PROPERTY_TYPE_VECTOR4, &rect, sizeof rect), S_OK);
        return b.Output(crop);
    };
    // onContext takes its source from a Direct2D bitmap and yields a drawable image; headless,
    // with no context, works on CPU pixels only.
    SoftwareEffectBackend onContext(dc), headless(nullptr);
    EffectImageRef source, cpuSource;
    ASSERT_EQ(onContext.SourceBitmap(sourceBitmap.Get(), &source), S_OK);
    ASSERT_EQ(headless.SourcePixels(photo, &cpuSource), S_OK);
    std::shared_ptr<const CpuImage> expected;
    ASSERT_EQ(headless.RealizePixels(build(headless, cpuSource), &expected), S_OK);

    ComPtr<ID2D1Image> image;
    // ChainOutput turns the software result into an ID2D1Image that the context can draw.
    ASSERT_EQ(onContext.ChainOutput(build(onContext, source), &image), S_OK);
    // The same props are reused; only the options change. The first bitmap can be drawn into, and
    // the second can only be mapped for CPU reads.
    props.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET;
    ASSERT_EQ(dc->CreateBitmap({w, h}, nullptr, 0, &props, &target), S_OK);
    props.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
    ASSERT_EQ(dc->CreateBitmap({w, h}, nullptr, 0, &props, &readable), S_OK);
    dc->SetTarget(target.Get());
    dc->BeginDraw();
    // Cleared to transparent black, so any pixel the image missed would show as zero and fail the
    // comparison.
    dc->Clear(D2D1::ColorF(0, 0, 0, 0));
    dc->DrawImage(image.Get());
    ASSERT_EQ(dc->EndDraw(), S_OK);
    // The target is detached before its pixels are copied out.
    dc->SetTarget(nullptr);
    ASSERT_EQ(readable->CopyFromBitmap(nullptr, target.Get(), nullptr), S_OK);
    D2D1_MAPPED_RECT mapped = {};
    ASSERT_EQ(readable->Map(D2D1_MAP_OPTIONS_READ, &mapped), S_OK);
    std::vector<uint8_t> drawn(w * h * 4);
    // Copied row by row, because the mapped pitch may be wider than w * 4 bytes.
    for (int y = 0; y < h; ++y) std::memcpy(&drawn[y * w * 4], mapped.bits + y * mapped.pitch, w * 4);
    readable->Unmap();
    EXPECT_EQ(drawn, expected->bgra);
    // Guards against a chain that passed the source through unchanged, which would also make both
    // sides equal.
    EXPECT_NE(drawn, photo->bgra);  // the exposure did something
}

}  // namespace
