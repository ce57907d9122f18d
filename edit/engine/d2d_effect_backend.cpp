// The Direct2D side of the effect seam: every call goes straight to the
// context's built-in effects, as the platform documents them.
#include <d3d11.h>
#include <wrl/client.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/edit_hooks.h"
#include "edit/engine/effect_backend.h"
#include "edit/engine/offscreen_device.h"

using Microsoft::WRL::ComPtr;

namespace {

// Each wrapper reports the backend that made it through Kind(), so the As helpers below can refuse
// an object from the software backend before they cast it.
struct D2dEffect : EffectObject {
    EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }
    // The ComPtr holds the effect's reference; it is released when the last EffectRef sharing this
    // wrapper goes away.
    ComPtr<ID2D1Effect> effect;
};
struct D2dImage : EffectImageObject {
    EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }
    ComPtr<ID2D1Image> image;
};
// Keeps the table from CreateLookupTable3D alive for as long as any EffectTableRef shares the
// wrapper.
struct D2dTable : EffectTableObject {
    EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }
    ComPtr<ID2D1LookupTable3D> table;
};

// Null for an empty ref or for one from another backend; the Kind check is what lets the
// static_cast assume a D2dEffect.
ID2D1Effect* AsEffect(const EffectRef& e) {
    return e && e->Kind() == EffectBackendKind::kDirect2D ? static_cast<D2dEffect*>(e.get())->effect.Get() : nullptr;
}
ID2D1Image* AsImage(const EffectImageRef& i) {
    return i && i->Kind() == EffectBackendKind::kDirect2D ? static_cast<D2dImage*>(i.get())->image.Get() : nullptr;
}

// Assigning to the ComPtr adds a reference, so the caller keeps its own. Wrap(nullptr) gives a
// non-empty ref holding no image, which AsImage then turns back into null.
EffectImageRef Wrap(ID2D1Image* image) {
    auto out = std::make_shared<D2dImage>();
    out->image = image;
    return out;
}

// At 96 DPI one bitmap pixel is one device-independent unit. image is written only on success; on
// failure it keeps whatever it held before.
HRESULT CreateBitmapFrom(ID2D1DeviceContext* context, DXGI_FORMAT format, D2D1_ALPHA_MODE alpha, uint32_t width,
                         uint32_t height, const void* pixels, uint32_t pitch, EffectImageRef* image) {
    D2D1_BITMAP_PROPERTIES1 props = {};
    props.pixelFormat = {format, alpha};
    props.dpiX = props.dpiY = 96;
    ComPtr<ID2D1Bitmap1> bitmap;
    HRESULT hr = context->CreateBitmap({width, height}, pixels, pitch, &props, &bitmap);
    if (SUCCEEDED(hr)) *image = Wrap(bitmap.Get());
    return hr;
}

// Bound to one context for its whole life. Most methods first check that their arguments come from
// this backend and report a refusal as an HRESULT.
class Direct2DEffectBackend : public EffectBackend {
public:
    explicit Direct2DEffectBackend(ID2D1DeviceContext* context) : context_(context) {}
    EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }

    // effect is reset before anything else, so a failure never leaves an older effect in it; a
    // missing context gives ERROR_INVALID_STATE as an HRESULT.
    HRESULT CreateEffect(REFCLSID clsid, EffectRef* effect) override {
        if (!effect) return E_POINTER;
        effect->reset();
        if (!context_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        auto out = std::make_shared<D2dEffect>();
        HRESULT hr = context_->CreateEffect(clsid, &out->effect);
        if (SUCCEEDED(hr)) *effect = std::move(out);
        return hr;
    }
    // ID2D1Effect::SetInput returns nothing, so a bad index has to be caught here against
    // GetInputCount. An empty image is passed as null and unsets the input; an image from another
    // backend is refused instead of being unset quietly.
    HRESULT SetInput(const EffectRef& effect, uint32_t index, const EffectImageRef& image) override {
        ID2D1Effect* e = AsEffect(effect);
        if (!e || index >= e->GetInputCount() || (image && !AsImage(image))) return E_INVALIDARG;
        e->SetInput(index, AsImage(image), TRUE);
        return S_OK;
    }
    // data and size pass through untouched. Matching them to the property type, such as 4 bytes
    // for a FLOAT, is up to the caller, and SetValue's HRESULT is the result.
    HRESULT SetProperty(const EffectRef& effect, uint32_t index, D2D1_PROPERTY_TYPE type, const void* data,
                        uint32_t size) override {
        ID2D1Effect* e = AsEffect(effect);
        if (!e) return E_INVALIDARG;
        return e->SetValue(index, type, static_cast<const BYTE*>(data), size);
    }
    // The property value is the IUnknown pointer itself, sizeof unknown bytes of it, not the
    // table's contents. An empty table sends a null pointer.
    HRESULT SetLookupTable(const EffectRef& effect, uint32_t index, const EffectTableRef& table) override {
        ID2D1Effect* e = AsEffect(effect);
        if (!e || (table && table->Kind() != EffectBackendKind::kDirect2D)) return E_INVALIDARG;
        IUnknown* unknown = table ? static_cast<D2dTable*>(table.get())->table.Get() : nullptr;
        return e->SetValue(index, D2D1_PROPERTY_TYPE_IUNKNOWN, reinterpret_cast<const BYTE*>(&unknown), sizeof unknown);
    }
    // GetOutput adds a reference into image; Wrap takes another, and the local ComPtr lets its
    // reference go on return.
    EffectImageRef Output(const EffectRef& effect) override {
        ID2D1Effect* e = AsEffect(effect);
        if (!e) return nullptr;
        ComPtr<ID2D1Image> image;
        e->GetOutput(&image);
        return Wrap(image.Get());
    }
    // Any format other than kBgra8Premultiplied is read as four 32-bit floats per pixel with alpha
    // ignored. pitch then has to cover width·16 bytes a row, against width·4 for the 8-bit form.
    HRESULT CreateImage(MemoryImageFormat format, uint32_t width, uint32_t height, const void* pixels, uint32_t pitch,
                        EffectImageRef* image) override {
        if (!image || !context_) return E_INVALIDARG;
        if (format == MemoryImageFormat::kBgra8Premultiplied)
            return CreateBitmapFrom(context_.Get(), DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED, width, height,
                                    pixels, pitch, image);
        return CreateBitmapFrom(context_.Get(), DXGI_FORMAT_R32G32B32A32_FLOAT, D2D1_ALPHA_MODE_IGNORE, width, height,
                                pixels, pitch, image);
    }
    // Shares the caller's bitmap without copying pixels; the wrapper and the caller each hold a
    // reference.
    HRESULT SourceBitmap(ID2D1Bitmap* bitmap, EffectImageRef* image) override {
        if (!image || !bitmap) return E_INVALIDARG;
        *image = Wrap(bitmap);
        return S_OK;
    }
    // Copies the CPU pixels into a new bitmap. The pitch assumes rows packed with no padding at 4
    // bytes a pixel, so a width of 1920 gives 7680.
    HRESULT SourcePixels(std::shared_ptr<const CpuImage> pixels, EffectImageRef* image) override {
        if (!image || !pixels || !context_) return E_INVALIDARG;
        return CreateBitmapFrom(context_.Get(), DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED,
                                static_cast<uint32_t>(pixels->width), static_cast<uint32_t>(pixels->height),
                                pixels->bgra.data(), static_cast<uint32_t>(pixels->width) * 4, image);
    }
    // Queries the context again on each call; the interface is not kept.
    bool HasLookupTables() override { return Context2() != nullptr; }
    // A context without ID2D1DeviceContext2 gives E_NOINTERFACE. table is assigned only on
    // success.
    HRESULT CreateLookupTable3D(D2D1_BUFFER_PRECISION precision, const uint32_t extents[3], const void* data,
                                uint32_t dataSize, const uint32_t strides[2], EffectTableRef* table) override {
        if (!table) return E_POINTER;
        ComPtr<ID2D1DeviceContext2> dc2 = Context2();
        if (!dc2) return E_NOINTERFACE;
        auto out = std::make_shared<D2dTable>();
        HRESULT hr = dc2->CreateLookupTable3D(precision, extents, static_cast<const BYTE*>(data), dataSize, strides,
                                              &out->table);
        if (SUCCEEDED(hr)) *table = std::move(out);
        return hr;
    }
    // Hands back the chain's output as a raw ID2D1Image with one added reference, which the caller
    // owns and must Release. An empty output or one from another backend gives E_INVALIDARG with
    // *image set to null.
    HRESULT ChainOutput(const EffectImageRef& output, ID2D1Image** image) override {
        if (!image) return E_POINTER;
        *image = AsImage(output);
        if (!*image) return E_INVALIDARG;
        (*image)->AddRef();
        return S_OK;
    }

private:
    // Empty when there is no context or the QueryInterface fails.
    ComPtr<ID2D1DeviceContext2> Context2() {
        ComPtr<ID2D1DeviceContext2> dc2;
        if (context_) context_->QueryInterface(d2dx::IID_ID2D1DeviceContext2, reinterpret_cast<void**>(dc2.GetAddressOf()));
        return dc2;
    }
    ComPtr<ID2D1DeviceContext> context_;
};

// The probe on a private Direct3D 11 device.
class Direct3DProbe : public EffectProbeTarget {
public:
    // Has to run first and succeed: CreateEffect, HasDeviceContext2 and DrawCroppedRedPixel use
    // context_ without checking it.
    HRESULT MakeDevice() override {
        ComPtr<ID3D11Device> device;
        const HRESULT hr = CreateOffscreenDevice(device);
        if (FAILED(hr)) return hr;
        return CreateOffscreenContext(device.Get(), context_);
    }
    // The effect is made only to find out whether its class creates, and is released on return.
    HRESULT CreateEffect(REFCLSID clsid) override {
        ComPtr<ID2D1Effect> effect;
        return context_->CreateEffect(clsid, &effect);
    }
    bool HasDeviceContext2() override {
        ComPtr<ID2D1DeviceContext2> dc2;
        return SUCCEEDED(context_->QueryInterface(d2dx::IID_ID2D1DeviceContext2, reinterpret_cast<void**>(dc2.GetAddressOf())));
    }
    // Draws a one-pixel opaque red bitmap through Crop into a target cleared to transparent black,
    // copies the target to a CPU-readable bitmap and reads the pixel back. A Direct2D that draws
    // reads 0xFFFF0000; one that draws nothing reads 0.
    HRESULT DrawCroppedRedPixel(uint32_t* argb) override {
        *argb = 0;
        D2D1_BITMAP_PROPERTIES1 props = OffscreenBitmapProperties(D2D1_BITMAP_OPTIONS_NONE);
        const uint32_t red = 0xFFFF0000;
        ComPtr<ID2D1Bitmap1> source, target, readable;
        HRESULT hr = context_->CreateBitmap({1, 1}, &red, 4, &props, &source);
        if (FAILED(hr)) return hr;
        // props is reused with new options. A CPU-readable bitmap that cannot be drawn cannot be a
        // draw target either, which is why a separate target is drawn into and then copied.
        props.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET;
        if (FAILED(hr = context_->CreateBitmap({1, 1}, nullptr, 0, &props, &target))) return hr;
        props.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
        if (FAILED(hr = context_->CreateBitmap({1, 1}, nullptr, 0, &props, &readable))) return hr;
        ComPtr<ID2D1Effect> crop;
        if (FAILED(hr = context_->CreateEffect(CLSID_D2D1Crop, &crop))) return hr;
        crop->SetInput(0, source.Get(), TRUE);
        // The rectangle of the single pixel, in the order left, top, right, bottom.
        const D2D1_VECTOR_4F rect = {0, 0, 1, 1};
        if (FAILED(hr = crop->SetValue(D2D1_CROP_PROP_RECT, D2D1_PROPERTY_TYPE_VECTOR4,
                                       reinterpret_cast<const BYTE*>(&rect), sizeof rect)))
            return hr;
        ComPtr<ID2D1Image> output;
        crop->GetOutput(&output);
        // The target is unset whether or not EndDraw succeeded, so the context holds no bitmap of
        // this probe once it returns.
        context_->SetTarget(target.Get());
        context_->BeginDraw();
        context_->Clear(D2D1::ColorF(0, 0, 0, 0));
        context_->DrawImage(output.Get());
        hr = context_->EndDraw();
        context_->SetTarget(nullptr);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = readable->CopyFromBitmap(nullptr, target.Get(), nullptr))) return hr;
        D2D1_MAPPED_RECT mapped = {};
        if (FAILED(hr = readable->Map(D2D1_MAP_OPTIONS_READ, &mapped))) return hr;
        // Unmap follows only after the four bytes are copied; every earlier failure returns before
        // Map.
        std::memcpy(argb, mapped.bits, 4);
        readable->Unmap();
        return S_OK;
    }

private:
    ComPtr<ID2D1DeviceContext> context_;
};

// Ten characters such as 0x88990028, which the 16-byte buffer holds with its terminator.
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

}  // namespace

std::unique_ptr<EffectBackend> CreateDirect2DEffectBackend(ID2D1DeviceContext* context) {
    return std::make_unique<Direct2DEffectBackend>(context);
}

std::unique_ptr<EffectProbeTarget> CreateDirect3DProbeTarget() { return std::make_unique<Direct3DProbe>(); }

// The environment value comes first: exactly "d2d" or "software" skips the probe, and any other
// value is ignored. After that, each check must pass in this order: a device, every pipeline
// class, ID2D1DeviceContext2, then the drawn pixel. The first check to fail picks software, with
// its reason text.
EffectBackendChoice DecideEffectBackend(const char* environmentValue, EffectProbeTarget& probe) {
    using K = EffectBackendKind;
    // The match is case-sensitive, so "D2D" does not match and the probe runs.
    if (environmentValue && std::strcmp(environmentValue, "d2d") == 0) return {K::kDirect2D, "QE_EFFECTS=d2d"};
    if (environmentValue && std::strcmp(environmentValue, "software") == 0) return {K::kSoftware, "QE_EFFECTS=software"};
    HRESULT hr = probe.MakeDevice();
    if (FAILED(hr)) return {K::kSoftware, "no Direct3D 11 device (" + Hex(static_cast<uint32_t>(hr)) + ")"};
    for (const auto& effect : d2dx::kPipelineEffects) {
        hr = probe.CreateEffect(*effect.clsid);
        if (FAILED(hr))
            return {K::kSoftware, std::string(effect.name) + " cannot be created (" + Hex(static_cast<uint32_t>(hr)) + ")"};
    }
    // Checked because Direct2D should be chosen only where CreateLookupTable3D is available.
    if (!probe.HasDeviceContext2()) return {K::kSoftware, "no ID2D1DeviceContext2"};
    uint32_t argb = 0;
    hr = probe.DrawCroppedRedPixel(&argb);
    if (FAILED(hr)) return {K::kSoftware, "the Crop probe failed (" + Hex(static_cast<uint32_t>(hr)) + ")"};
    // Direct2D that creates effects but draws nothing would turn every export black.
    if (argb != 0xFFFF0000) return {K::kSoftware, "a Crop of a red pixel drew " + Hex(argb)};
    return {K::kDirect2D, "the built-in effects draw"};
}

const EffectBackendChoice& ChosenEffectBackend() {
    // A function-local static: the first caller decides, concurrent first callers wait for it.
    // Never destroyed: the background probe may still be deciding while exit runs.
    static const EffectBackendChoice* const choice = [] {
        char value[32] = {};
        DWORD n = GetEnvironmentVariableA("QE_EFFECTS", value, sizeof value);
        // GetEnvironmentVariableA returns 0 for an unset variable and the needed size, 32 or more,
        // for a value too long for the buffer. Either way the value counts as absent.
        const char* env = n > 0 && n < sizeof value ? value : nullptr;
        // Taken before the device is made: a probe that the exit stopped waiting
        // for (a slow or hung driver) must not reach for the hooks while exit
        // tears the process down. The hook itself writes only to what is never
        // destroyed.
        const auto report = TheEditHooks().effectEvent;
        auto probe = CreateDirect3DProbeTarget();
        EffectBackendChoice decided = DecideEffectBackend(env, *probe);
        // Reported once per process from inside the static's initializer: 1 for Direct2D, 0 for
        // software.
        report(EffectEvent::kBackendChosen, decided.kind == EffectBackendKind::kDirect2D ? 1 : 0);
        return new EffectBackendChoice(std::move(decided));
    }();
    return *choice;
}

// Every backend made in the process follows the one decision, and the first call may wait while
// the probe runs.
std::unique_ptr<EffectBackend> CreateEffectBackend(ID2D1DeviceContext* context) {
    if (ChosenEffectBackend().kind == EffectBackendKind::kDirect2D) return CreateDirect2DEffectBackend(context);
    return CreateSoftwareEffectBackend(context);
}
