#pragma once
// The program's own CPU renderer behind the effect seam, for platforms whose
// Direct2D lacks the built-in effects or draws nothing with them. Effects are
// lazy nodes; realizing the chain's output computes only the rectangle the
// output needs, point effects fused row band by row band over the process-wide
// pool, and hands the result over as 8-bit premultiplied BGRA. A chain that did
// not change since the last realize (same classes, wiring, property bytes,
// source and tables) is not computed again.
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edit/engine/effect_backend.h"

// One effect of a chain as the tests read it back: its class name, its inputs
// ("#k" = the k-th effect of the list, "source", "image" or "none") and the
// properties written to it, as "Name=value" in index order.
struct RecordedEffect {
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> properties;
};

struct SoftwareRealizeStats {
    int renders = 0;                  // realizes that computed pixels
    int reuses = 0;                   // realizes answered from the unchanged last result
    uint64_t sourcePixelsRead = 0;    // pixels read from sources and memory images by the last render
    int outputWidth = 0, outputHeight = 0;
};

class SoftwareEffectBackend : public EffectBackend {
public:
    explicit SoftwareEffectBackend(ID2D1DeviceContext* context);
    ~SoftwareEffectBackend() override;

    EffectBackendKind Kind() const override { return EffectBackendKind::kSoftware; }
    HRESULT CreateEffect(REFCLSID clsid, EffectRef* effect) override;
    HRESULT SetInput(const EffectRef& effect, uint32_t index, const EffectImageRef& image) override;
    HRESULT SetProperty(const EffectRef& effect, uint32_t index, D2D1_PROPERTY_TYPE type, const void* data,
                        uint32_t size) override;
    HRESULT SetLookupTable(const EffectRef& effect, uint32_t index, const EffectTableRef& table) override;
    EffectImageRef Output(const EffectRef& effect) override;
    HRESULT CreateImage(MemoryImageFormat format, uint32_t width, uint32_t height, const void* pixels, uint32_t pitch,
                        EffectImageRef* image) override;
    HRESULT SourceBitmap(ID2D1Bitmap* bitmap, EffectImageRef* image) override;
    HRESULT SourcePixels(std::shared_ptr<const CpuImage> pixels, EffectImageRef* image) override;
    bool HasLookupTables() override;
    HRESULT CreateLookupTable3D(D2D1_BUFFER_PRECISION precision, const uint32_t extents[3], const void* data,
                                uint32_t dataSize, const uint32_t strides[2], EffectTableRef* table) override;
    HRESULT ChainOutput(const EffectImageRef& output, ID2D1Image** image) override;

    // Realizes the chain to CPU pixels: (0, 0) to the right and bottom of the output's bounds.
    // The pixels stay valid while the caller holds them; the backend does not write them again.
    HRESULT RealizePixels(const EffectImageRef& output, std::shared_ptr<const CpuImage>* result);
    const SoftwareRealizeStats& Stats() const { return stats_; }

private:
    struct Last;
    HRESULT Realize(const EffectImageRef& output, std::shared_ptr<const CpuImage>* result);
    std::shared_ptr<CpuImage> ResultBuffer(int width, int height);

    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context_;
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> target_;  // the realized result on the context, reused
    std::shared_ptr<const CpuImage> targetPixels_;  // what target_ holds
    std::unique_ptr<Last> last_;
    std::vector<EffectImageRef> sourceCache_;
    // Results are written into one of two buffers that nobody else holds: a fresh
    // allocation of a whole photo costs more than the effects under Wine.
    std::shared_ptr<CpuImage> buffers_[2];  // the last source read back or handed over
    SoftwareRealizeStats stats_;
};

// The chain that ends in output, inputs before the effects that read them.
std::vector<RecordedEffect> DescribeSoftwareChain(const EffectImageRef& output);

// The chain of the last realize in this process (any backend, any thread), for tests
// that can reach only what a build drew.
std::vector<RecordedEffect> LastSoftwareChainForTesting();

// Makes CreateEffect fail with D2DERR_EFFECT_IS_NOT_REGISTERED for these classes and
// HasLookupTables answer false, in every software backend of the process; an empty
// list and false restore the normal behaviour.
void SetSoftwareEffectFaultsForTesting(std::vector<GUID> failingClasses, bool noLookupTables);
