#pragma once
// The seam between the effect graph and whatever draws it: Direct2D's built-in
// effects where the platform has them, the program's own CPU renderer where it
// does not. The graph code creates effects by CLSID, wires inputs and sets
// properties by index with their type and bytes, exactly as it would on an
// ID2D1Effect; one graph code therefore serves both backends. Handles are
// shared and opaque; an EffectCache keeps them between builds.
#include <windows.h>
#include <d2d1_1.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class EffectBackendKind { kDirect2D, kSoftware };

// Opaque objects of one backend; a handle from another backend is refused.
struct EffectObject {
    virtual ~EffectObject() = default;
    virtual EffectBackendKind Kind() const = 0;
};
struct EffectImageObject {
    virtual ~EffectImageObject() = default;
    virtual EffectBackendKind Kind() const = 0;
};
struct EffectTableObject {
    virtual ~EffectTableObject() = default;
    virtual EffectBackendKind Kind() const = 0;
};
using EffectRef = std::shared_ptr<EffectObject>;
using EffectImageRef = std::shared_ptr<EffectImageObject>;
using EffectTableRef = std::shared_ptr<EffectTableObject>;

// Pixels of an image made from memory. Mask weights are 8-bit BGRA with
// premultiplied alpha; the lens map is 32-bit float RGBA whose alpha is ignored.
enum class MemoryImageFormat { kBgra8Premultiplied, kRgbaFloatAlphaIgnored };

// A photo already on the CPU: 8-bit BGRA, premultiplied, rows of width * 4 bytes.
struct CpuImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};

class EffectBackend {
public:
    virtual ~EffectBackend() = default;
    virtual EffectBackendKind Kind() const = 0;

    // S_OK with a new effect, or the failure (D2DERR_EFFECT_IS_NOT_REGISTERED for a class the platform lacks).
    virtual HRESULT CreateEffect(REFCLSID clsid, EffectRef* effect) = 0;
    // A null image clears the input. E_INVALIDARG for an index beyond the effect's inputs.
    virtual HRESULT SetInput(const EffectRef& effect, uint32_t index, const EffectImageRef& image) = 0;
    // As ID2D1Effect::SetValue: E_INVALIDARG for an unknown index or a wrong type or size.
    // D2D1_PROPERTY_TYPE_UNKNOWN skips the type check, not the size check.
    virtual HRESULT SetProperty(const EffectRef& effect, uint32_t index, D2D1_PROPERTY_TYPE type, const void* data,
                                uint32_t size) = 0;
    // The lookup-table property (an IUnknown on Direct2D) of LookupTable3D.
    virtual HRESULT SetLookupTable(const EffectRef& effect, uint32_t index, const EffectTableRef& table) = 0;
    virtual EffectImageRef Output(const EffectRef& effect) = 0;

    virtual HRESULT CreateImage(MemoryImageFormat format, uint32_t width, uint32_t height, const void* pixels,
                                uint32_t pitch, EffectImageRef* image) = 0;
    // The caller's photo bitmap (kept referenced while the image lives).
    virtual HRESULT SourceBitmap(ID2D1Bitmap* bitmap, EffectImageRef* image) = 0;
    // The same photo from pixels the caller already holds on the CPU.
    virtual HRESULT SourcePixels(std::shared_ptr<const CpuImage> pixels, EffectImageRef* image) = 0;

    virtual bool HasLookupTables() = 0;
    // extents: red, green, blue grid sizes; strides: bytes of one row (fixed red and green) and one plane.
    virtual HRESULT CreateLookupTable3D(D2D1_BUFFER_PRECISION precision, const uint32_t extents[3], const void* data,
                                        uint32_t dataSize, const uint32_t strides[2], EffectTableRef* table) = 0;

    // The chain's output as an image to draw on the backend's context at (0, 0).
    virtual HRESULT ChainOutput(const EffectImageRef& output, ID2D1Image** image) = 0;
};

// The backend for one device context, of the kind the process chose.
std::unique_ptr<EffectBackend> CreateEffectBackend(ID2D1DeviceContext* context);
std::unique_ptr<EffectBackend> CreateDirect2DEffectBackend(ID2D1DeviceContext* context);
// context may be null: the backend then renders to CPU images only.
std::unique_ptr<EffectBackend> CreateSoftwareEffectBackend(ID2D1DeviceContext* context);

// Which backend this process uses and why; decided once, on first use, from
// QE_EFFECTS ("d2d" or "software") or else a probe of a private Direct3D 11 device.
struct EffectBackendChoice {
    EffectBackendKind kind = EffectBackendKind::kSoftware;
    std::string reason;
};
const EffectBackendChoice& ChosenEffectBackend();

// The probe's steps, behind a seam so the decision can be tested with a fake.
class EffectProbeTarget {
public:
    virtual ~EffectProbeTarget() = default;
    virtual HRESULT MakeDevice() = 0;  // a Direct3D 11 device (hardware, else WARP) with a Direct2D context
    virtual HRESULT CreateEffect(REFCLSID clsid) = 0;
    virtual bool HasDeviceContext2() = 0;
    // Draws a Crop of a 1 x 1 opaque red bitmap into a 1 x 1 target cleared to transparent and reads back
    // the pixel as 0xAARRGGBB.
    virtual HRESULT DrawCroppedRedPixel(uint32_t* argb) = 0;
};
EffectBackendChoice DecideEffectBackend(const char* environmentValue, EffectProbeTarget& probe);
std::unique_ptr<EffectProbeTarget> CreateDirect3DProbeTarget();
