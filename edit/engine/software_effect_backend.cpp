/*
 * Runs effect chains on the CPU. Effects are SoftEffect objects that hold raw property bytes,
 * input images and an optional 3D table. Output wraps an effect in a SoftImage, and memory images,
 * pixel buffers and read-back bitmaps become leaf SoftImages. Realize builds a Graph from the
 * output (inputs before readers) and fingerprints it so an unchanged chain reuses the last pixels.
 * Otherwise it plans bounds and demanded rectangles, stores the nodes that must exist whole, then
 * evaluates the output in 16-row bands through ParallelFor into a recycled BGRA buffer, which
 * ChainOutput can upload to a Direct2D bitmap.
 */
#include "edit/engine/software_effect_backend.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/software_kernels.h"
#include "edit/engine/software_pool.h"

using Microsoft::WRL::ComPtr;

namespace {

// Serials start at 1, so the 0 that Fingerprint writes for "no table" never matches a real table's
// serial.
std::atomic<uint64_t> g_serial{1};
// Post-increment on the atomic gives each object a distinct serial even when created on different
// threads.
uint64_t NextSerial() { return g_serial++; }

// Guards the fault-injection settings and g_lastOutput, which tests may touch from any thread.
std::mutex g_faultMutex;
std::weak_ptr<EffectImageObject> g_lastOutput;  // guarded by g_faultMutex
std::vector<GUID> g_failingClasses;
bool g_noLookupTables = false;

// Holds one byte vector per property, in the order of info->properties; written marks which ones a
// caller set, so descriptions list only those.
struct SoftEffect : EffectObject {
    EffectBackendKind Kind() const override { return EffectBackendKind::kSoftware; }
    const SoftEffectInfo* info = nullptr;
    std::vector<std::vector<uint8_t>> values;
    std::vector<bool> written;
    std::vector<EffectImageRef> inputs;
    EffectTableRef table;
    uint32_t precision = 0;
};

// The serial, not the table contents, identifies the table in fingerprints: a newly created table
// always forces a recompute, even with identical data.
struct SoftTable : EffectTableObject {
    EffectBackendKind Kind() const override { return EffectBackendKind::kSoftware; }
    SoftLut lut;
    uint64_t serial = NextSerial();
};

// Every SoftImage made in this file has exactly one of effect, cpu or floats set; the serial
// identifies a leaf in fingerprints.
struct SoftImage : EffectImageObject {
    EffectBackendKind Kind() const override { return EffectBackendKind::kSoftware; }
    std::shared_ptr<SoftEffect> effect;           // the output of an effect, or
    std::shared_ptr<const CpuImage> cpu;          // 8-bit pixels, or
    std::shared_ptr<const SoftBand> floats;       // float pixels
    ComPtr<ID2D1Bitmap> bitmap;                   // the caller's bitmap these pixels came from
    // Lets descriptions tell a source ("source") from a memory image ("image").
    bool isSource = false;
    uint64_t serial = NextSerial();
};

// The static_cast happens only after the kind check, so objects from another backend yield null
// instead.
SoftEffect* AsEffect(const EffectRef& e) {
    return e && e->Kind() == EffectBackendKind::kSoftware ? static_cast<SoftEffect*>(e.get()) : nullptr;
}
const SoftImage* AsImage(const EffectImageRef& i) {
    return i && i->Kind() == EffectBackendKind::kSoftware ? static_cast<const SoftImage*>(i.get()) : nullptr;
}

// ---- One realize: the chain as nodes, their bounds and the rectangles they must produce.

struct Node {
    // Exactly one of leaf or effect is set; Visit pushes a node after all its inputs, so every
    // input index is smaller than the node's own.
    const SoftImage* leaf = nullptr;
    const SoftEffect* effect = nullptr;
    std::vector<int> inputs;  // -1 for an unset input
    std::unique_ptr<SoftKernel> kernel;
    // bounds is the area the node can produce; demand is the union of what its readers need from
    // it, clipped to bounds.
    SoftRect bounds, demand;
    // consumers counts each input slot of a demanded reader that uses this node, so one reader
    // wired twice counts twice.
    int consumers = 0;
    // sampled means a reader reads the node at arbitrary positions rather than band by band; ready
    // means plane holds the whole demand.
    bool sampled = false, materialize = false, ready = false;
    SoftBand plane;
};

class Graph {
public:
    // Nodes are keyed by the effect object for effect outputs and by the image for leaves, so a
    // node reached along several paths appears once.
    HRESULT Build(const SoftImage* output) {
        std::map<const void*, int> seen;
        std::vector<const void*> visiting;
        outputNode_ = Visit(output, seen, visiting);
        return failed_ ? E_INVALIDARG : S_OK;
    }

    std::vector<Node>& Nodes() { return nodes_; }
    int OutputNode() const { return outputNode_; }

    // Two realizes with equal bytes have the same classes, property bytes, tables, leaves and
    // wiring in the same node order. The length prefix keeps values like [1,2][3] and [1][2,3]
    // apart.
    void Fingerprint(std::vector<uint8_t>* out) const {
        auto put = [out](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            out->insert(out->end(), b, b + n);
        };
        for (const Node& n : nodes_) {
            if (n.leaf) {
                put("L", 1);
                put(&n.leaf->serial, sizeof n.leaf->serial);
                continue;
            }
            put(&n.effect->info->clsid, sizeof(GUID));
            for (const auto& v : n.effect->values) {
                uint32_t size = static_cast<uint32_t>(v.size());
                put(&size, 4);
                put(v.data(), v.size());
            }
            uint64_t table = n.effect->table ? static_cast<const SoftTable*>(n.effect->table.get())->serial : 0;
            put(&table, sizeof table);
            for (int i : n.inputs) put(&i, sizeof i);
        }
    }

    // Bounds, demanded rectangles and which nodes are computed whole before their readers.
    HRESULT Plan() {
        // Forward pass: inputs precede readers, so each input's bounds is known before a kernel
        // combines them.
        for (Node& n : nodes_) {
            if (n.leaf) {
                n.bounds = LeafRect(*n.leaf);
                continue;
            }
            const SoftTable* table = static_cast<const SoftTable*>(n.effect->table.get());
            SoftProperties props(&n.effect->values);
            n.kernel = MakeSoftKernel(n.effect->info->op, props, table ? &table->lut : nullptr);
            // MakeSoftKernel yields null for an op it cannot build, which fails the whole realize.
            if (!n.kernel) return E_NOTIMPL;
            std::vector<SoftRect> in;
            // An unset input contributes an empty rectangle.
            for (int i : n.inputs) in.push_back(i >= 0 ? nodes_[i].bounds : SoftRect{});
            n.bounds = n.kernel->Bounds(in);
        }
        Node& out = nodes_[outputNode_];
        // The result is stored from (0, 0), so only the non-negative quadrant of the output can be
        // demanded.
        out.demand = Intersect(out.bounds, {0, 0, SoftRect::kInfinite, SoftRect::kInfinite});
        // The result buffer is sized by demand.r and demand.b, so those must be finite.
        if (!out.demand.Empty() && !out.demand.Finite()) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);  // every chain ends in a Crop
        // Backward pass: every reader has a larger index than its inputs, so a node's demand is
        // complete before it is pushed on to its own inputs. Nodes with empty demand add no
        // consumers.
        for (int k = static_cast<int>(nodes_.size()) - 1; k >= 0; --k) {
            Node& n = nodes_[k];
            if (n.leaf || n.demand.Empty()) continue;
            for (size_t i = 0; i < n.inputs.size(); ++i) {
                if (n.inputs[i] < 0) continue;
                Node& in = nodes_[n.inputs[i]];
                in.consumers++;
                // The request is clipped to what the input can produce; e.g. {-5, 0, 15, 10}
                // against bounds {0, 0, 100, 100} becomes {0, 0, 15, 10}.
                in.demand = Union(in.demand, Intersect(n.kernel->InputRect(i, n.demand), in.bounds));
                if (n.kernel->Samples(i)) in.sampled = true;
            }
        }
        // Runs in index order so an input's materialize flag is already decided when a Border
        // checks it. Such a Border is read in place through SamplerOf instead of being stored.
        for (Node& n : nodes_) {
            if (n.leaf || n.demand.Empty()) continue;
            bool direct = n.effect->info->op == SoftOp::kBorder && n.inputs[0] >= 0 &&
                          (nodes_[n.inputs[0]].leaf || nodes_[n.inputs[0]].materialize);
            // Nodes read by several point consumers are not stored whole: each band keeps them once.
            n.materialize = (n.sampled && !direct) || n.kernel->Whole();
        }
        return S_OK;
    }

    // Computes every node that is read whole, in chain order, and drops each stored
    // node as soon as every node reading it is stored too.
    void Materialize() {
        // Index order means every stored input is ready before a stored reader is computed.
        for (size_t k = 0; k < nodes_.size(); ++k) {
            Node& n = nodes_[k];
            if (!n.materialize) continue;
            if (n.kernel->Whole()) {
                // A whole kernel pulls rectangles of its non-sampled inputs itself; each pull gets
                // its own Memo.
                n.kernel->evaluateInput = [this, &n](size_t i, const SoftRect& rect, SoftBand& band) {
                    Memo memo;
                    if (n.inputs[i] >= 0) Eval(n.inputs[i], rect, band, memo);
                    else band.Reset(rect);
                };
                std::vector<SoftKernelInput> in = InputsForWhole(n);
                // The kernel's Run fills the plane over the node's whole demand.
                n.plane.rect = n.demand;
                n.kernel->Run(in, n.plane);
            } else {
                // Reset clears the plane; each band below then overwrites its own rows.
                n.plane.Reset(n.demand);
                ForBands(n.demand, [&](const SoftRect& band) {
                    SoftBand b;
                    Memo memo;
                    Eval(static_cast<int>(k), band, b, memo);
                    for (int y = band.t; y < band.b; ++y)
                        std::copy(b.Row(y), b.Row(y) + band.Width(), n.plane.Row(y) + (band.l - n.demand.l));
                });
            }
            n.ready = true;
            // A plane is released once every node listing it as an input is ready. A reader that
            // is never materialized never becomes ready, so planes it reads stay for the final
            // band pass.
            for (size_t j = 0; j < nodes_.size(); ++j) {
                Node& m = nodes_[j];
                if (!m.ready || (m.plane.px.empty() && m.plane.half.empty())) continue;
                bool allStored = true;
                for (const Node& reader : nodes_)
                    if (!reader.leaf && std::find(reader.inputs.begin(), reader.inputs.end(), static_cast<int>(j)) != reader.inputs.end() &&
                        !reader.ready)
                        allStored = false;
                // The output node's plane is kept because the final pass reads it through
                // SamplerOf when it is ready.
                if (allStored && static_cast<int>(j) != outputNode_) {
                    std::vector<SoftPixel>().swap(m.plane.px);
                    std::vector<uint16_t>().swap(m.plane.half);
                }
            }
        }
    }

    // Band results of nodes with several readers, kept for the band being computed.
    struct MemoEntry {
        int node;
        SoftRect rect;
        SoftBand band;
    };
    using Memo = std::vector<MemoEntry>;

    // Fills out with node k over rect (transparent outside the node's bounds).
    void Eval(int k, const SoftRect& rect, SoftBand& out, Memo& memo) {
        Node& n = nodes_[k];
        bool shared = n.consumers > 1 && !n.leaf && !n.ready;
        if (shared) {
            for (const MemoEntry& e : memo)
                if (e.node == k && e.rect.l == rect.l && e.rect.t == rect.t && e.rect.r == rect.r && e.rect.b == rect.b) {
                    CopyBand(e.band, out);
                    return;
                }
        }
        EvalOnce(k, rect, out, memo);
        if (shared) {
            memo.push_back({k, rect, {}});
            CopyBand(out, memo.back().band);
        }
    }

    // A copy into a recycled buffer (a fresh one of a band's size is slow to fault in).
    static void CopyBand(const SoftBand& from, SoftBand& to) {
        to.Resize(from.rect);
        std::copy(from.px.begin(), from.px.end(), to.px.begin());
    }

    // Computes node k over rect clipped to its bounds, then pads with transparent pixels. E.g.
    // rect {0,0,100,16} with bounds {10,0,50,480} computes {10,0,50,16} and copies it in at column
    // 10 of a cleared band.
    void EvalOnce(int k, const SoftRect& rect, SoftBand& out, Memo& memo) {
        Node& n = nodes_[k];
        SoftRect clip = Intersect(rect, n.bounds);
        if (clip.Empty()) {
            out.Reset(rect);
            return;
        }
        SoftBand computed;
        if (n.leaf || n.ready) {
            SoftSampler s = SamplerOf(k);
            computed.Resize(clip);  // every pixel is read
            for (int y = clip.t; y < clip.b; ++y) s.Row(y, clip.l, clip.r, computed.Row(y));
            // Bands run concurrently, so this counter is atomic; it counts leaf pixels read during
            // materializing and the final pass.
            if (n.leaf) sourcePixels_ += static_cast<uint64_t>(clip.Width() * clip.Height());
        } else {
            std::vector<SoftBand> bands(n.inputs.size());
            std::vector<SoftKernelInput> in = Inputs(n, clip, &bands, memo);
            // Kernels that write every pixel get an uncleared buffer; the others start from
            // transparent.
            if (n.kernel->FillsOutput())
                computed.Resize(clip);
            else
                computed.Reset(clip);
            n.kernel->Run(in, computed);
        }
        if (clip.l == rect.l && clip.t == rect.t && clip.r == rect.r && clip.b == rect.b) {
            out = std::move(computed);
            return;
        }
        out.Reset(rect);
        for (int y = clip.t; y < clip.b; ++y)
            std::copy(computed.Row(y), computed.Row(y) + clip.Width(), out.Row(y) + (clip.l - rect.l));
    }

    template <typename F>
    static void ForBands(const SoftRect& r, F f) {
        constexpr int kRows = 16;
        int count = static_cast<int>((r.Height() + kRows - 1) / kRows);
        ParallelFor(count, [&](int i) {
            SoftRect band{r.l, r.t + i * kRows, r.r, std::min(r.b, r.t + (i + 1) * kRows)};
            f(band);
        });
    }

    uint64_t SourcePixels() const { return sourcePixels_; }

private:
    // 8-bit images sit at the origin; float bands keep their own rect, which CreateImage also
    // places at the origin.
    static SoftRect LeafRect(const SoftImage& leaf) {
        if (leaf.cpu) return {0, 0, leaf.cpu->width, leaf.cpu->height};
        if (leaf.floats) return leaf.floats->rect;
        return {};
    }

    // Returns the node index for image, or -1 for a null or non-software input, which readers
    // treat as unset. The visiting stack holds the effects on the current path, so meeting one
    // again marks a cycle, and failed_ stops all further work.
    int Visit(const SoftImage* image, std::map<const void*, int>& seen, std::vector<const void*>& visiting) {
        if (!image || failed_) return -1;
        const void* key = image->effect ? static_cast<const void*>(image->effect.get()) : image;
        auto it = seen.find(key);
        if (it != seen.end()) return it->second;
        if (std::find(visiting.begin(), visiting.end(), key) != visiting.end()) {
            failed_ = true;  // a cycle
            return -1;
        }
        Node node;
        if (image->effect) {
            visiting.push_back(key);
            for (const auto& in : image->effect->inputs) node.inputs.push_back(Visit(AsImage(in), seen, visiting));
            visiting.pop_back();
            node.effect = image->effect.get();
        } else {
            node.leaf = image;
        }
        nodes_.push_back(std::move(node));
        int index = static_cast<int>(nodes_.size()) - 1;
        seen[key] = index;
        return index;
    }

    // Only sampled inputs are read here; by Plan these are leaves, ready planes or a direct Border
    // whose own input is a leaf or ready.
    SoftSampler SamplerOf(int k) const {
        const Node& n = nodes_[k];
        SoftSampler s;
        if (n.leaf) {
            s.cpu = n.leaf->cpu.get();
            s.plane = n.leaf->floats.get();
            s.bounds = n.bounds;
            return s;
        }
        if (n.ready) {
            s.plane = &n.plane;
            s.bounds = n.bounds;
            return s;
        }
        // A Border read in place over a computed input: the edge modes on that input's pixels.
        s = SamplerOf(n.inputs[0]);
        SoftProperties p(&n.effect->values);
        s.edgeX = static_cast<int>(p.U(0));
        s.edgeY = static_cast<int>(p.U(1));
        return s;
    }

    // Sampled inputs get samplers over their stored pixels; the rest stay empty and are pulled
    // through evaluateInput.
    std::vector<SoftKernelInput> InputsForWhole(Node& n) {
        std::vector<SoftKernelInput> in(n.inputs.size());
        for (size_t i = 0; i < n.inputs.size(); ++i)
            if (n.kernel->Samples(i) && n.inputs[i] >= 0) in[i].sampler = SamplerOf(n.inputs[i]);
        return in;
    }

    // Non-sampled inputs are computed over the kernel's InputRect for clip, which may be larger
    // than clip, into bands owned by the caller. Unset inputs become transparent bands of that
    // size.
    std::vector<SoftKernelInput> Inputs(Node& n, const SoftRect& clip, std::vector<SoftBand>* bands, Memo& memo) {
        std::vector<SoftKernelInput> in(n.inputs.size());
        for (size_t i = 0; i < n.inputs.size(); ++i) {
            int k = n.inputs[i];
            if (n.kernel->Samples(i)) {
                if (k >= 0) in[i].sampler = SamplerOf(k);
                continue;
            }
            SoftRect r = n.kernel->InputRect(i, clip);
            if (k >= 0)
                Eval(k, r, (*bands)[i], memo);
            else
                (*bands)[i].Reset(r);
            in[i].band = &(*bands)[i];
        }
        return in;
    }

    std::vector<Node> nodes_;
    int outputNode_ = -1;
    bool failed_ = false;
    std::atomic<uint64_t> sourcePixels_{0};
};

// Only fault injection from SetSoftwareEffectFaultsForTesting makes this true.
bool ClassFails(REFCLSID clsid) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    for (const GUID& g : g_failingClasses)
        if (IsEqualGUID(g, clsid)) return true;
    return false;
}

}  // namespace

// The fingerprint and pixels of the last render, compared by the next Realize.
struct SoftwareEffectBackend::Last {
    std::vector<uint8_t> fingerprint;
    std::shared_ptr<const CpuImage> pixels;
    EffectImageRef keep;  // holds the leaves so their serials stay unique
};

SoftwareEffectBackend::SoftwareEffectBackend(ID2D1DeviceContext* context) : context_(context) {}
SoftwareEffectBackend::~SoftwareEffectBackend() = default;

// *effect is cleared first, so any failure leaves it null. Properties start from their defaults,
// unwritten, and every input starts unset.
HRESULT SoftwareEffectBackend::CreateEffect(REFCLSID clsid, EffectRef* effect) {
    if (!effect) return E_POINTER;
    effect->reset();
    const SoftEffectInfo* info = FindSoftEffectInfo(clsid);
    if (!info || ClassFails(clsid)) return d2dx::kEffectNotRegistered;
    auto e = std::make_shared<SoftEffect>();
    e->info = info;
    for (const auto& p : info->properties) e->values.push_back(InitialPropertyBytes(p));
    e->written.assign(info->properties.size(), false);
    e->inputs.resize(info->inputs);
    *effect = std::move(e);
    return S_OK;
}

HRESULT SoftwareEffectBackend::SetInput(const EffectRef& effect, uint32_t index, const EffectImageRef& image) {
    SoftEffect* e = AsEffect(effect);
    // A null image is accepted and unsets the input.
    if (!e || index >= e->inputs.size() || (image && !AsImage(image))) return E_INVALIDARG;
    e->inputs[index] = image;
    return S_OK;
}

HRESULT SoftwareEffectBackend::SetProperty(const EffectRef& effect, uint32_t index, D2D1_PROPERTY_TYPE type,
                                           const void* data, uint32_t size) {
    SoftEffect* e = AsEffect(effect);
    if (!e) return E_INVALIDARG;
    // The precision is validated and kept apart from values, so neither the fingerprint nor the
    // description sees it.
    if (index == kPrecisionPropertyIndex) {
        static const SoftPropertyInfo precision{"Precision", D2D1_PROPERTY_TYPE_ENUM, 4, {0}, 0, 5};
        HRESULT hr = CheckPropertyWrite(precision, type, data, size);
        if (SUCCEEDED(hr)) std::memcpy(&e->precision, data, 4);  // everything is computed in float here
        return hr;
    }
    if (index >= e->info->properties.size()) return E_INVALIDARG;
    const SoftPropertyInfo& info = e->info->properties[index];
    if (info.type == D2D1_PROPERTY_TYPE_IUNKNOWN) return E_INVALIDARG;  // tables go through SetLookupTable
    HRESULT hr = CheckPropertyWrite(info, type, data, size);
    if (FAILED(hr)) return hr;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Values are kept as the caller's raw bytes after CheckPropertyWrite accepts their type and
    // size.
    e->values[index].assign(bytes, bytes + size);
    e->written[index] = true;
    return S_OK;
}

HRESULT SoftwareEffectBackend::SetLookupTable(const EffectRef& effect, uint32_t index, const EffectTableRef& table) {
    SoftEffect* e = AsEffect(effect);
    // Only a 3D lookup table effect takes a table, and only at its table index.
    if (!e || e->info->op != SoftOp::kLookupTable3D || index != d2dx::kLookupTable3DLut) return E_INVALIDARG;
    if (table && table->Kind() != EffectBackendKind::kSoftware) return E_INVALIDARG;
    e->table = table;
    e->written[index] = true;
    return S_OK;
}

// Each call makes a new image, but Visit keys on the effect, so all outputs of one effect map to
// the same node.
EffectImageRef SoftwareEffectBackend::Output(const EffectRef& effect) {
    SoftEffect* e = AsEffect(effect);
    if (!e) return nullptr;
    auto image = std::make_shared<SoftImage>();
    image->effect = std::static_pointer_cast<SoftEffect>(effect);
    return image;
}

HRESULT SoftwareEffectBackend::CreateImage(MemoryImageFormat format, uint32_t width, uint32_t height,
                                           const void* pixels, uint32_t pitch, EffectImageRef* image) {
    // The 65536 limit keeps width * 16 in uint32 range for the pitch checks.
    if (!image || !pixels || width == 0 || height == 0 || width > 65536 || height > 65536) return E_INVALIDARG;
    auto out = std::make_shared<SoftImage>();
    // Rows are copied packed, dropping pitch padding: width 10 with pitch 48 copies 40 bytes per
    // row and skips 8.
    if (format == MemoryImageFormat::kBgra8Premultiplied) {
        if (pitch < width * 4) return E_INVALIDARG;
        auto cpu = std::make_shared<CpuImage>();
        cpu->width = static_cast<int>(width);
        cpu->height = static_cast<int>(height);
        cpu->bgra.resize(static_cast<size_t>(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&cpu->bgra[static_cast<size_t>(y) * width * 4], static_cast<const uint8_t*>(pixels) + size_t{y} * pitch,
                        width * 4);
        out->cpu = std::move(cpu);
    } else {
        // Float pixels take 16 bytes each (four floats), of which the first three are kept.
        if (pitch < width * 16) return E_INVALIDARG;
        auto band = std::make_shared<SoftBand>();
        band->Reset({0, 0, static_cast<int>(width), static_cast<int>(height)});
        for (uint32_t y = 0; y < height; ++y) {
            const float* row = reinterpret_cast<const float*>(static_cast<const uint8_t*>(pixels) + size_t{y} * pitch);
            SoftPixel* o = band->Row(static_cast<int>(y));
            for (uint32_t x = 0; x < width; ++x) o[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], 1.f};  // alpha ignored
        }
        out->floats = std::move(band);
    }
    *image = std::move(out);
    return S_OK;
}

// A repeated buffer (same pointer) returns the same image, so its serial and the chain's
// fingerprint stay equal and the last result can be reused. The cache holds one entry.
HRESULT SoftwareEffectBackend::SourcePixels(std::shared_ptr<const CpuImage> pixels, EffectImageRef* image) {
    if (!image || !pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->bgra.size() != static_cast<size_t>(pixels->width) * pixels->height * 4)
        return E_INVALIDARG;
    for (const auto& held : sourceCache_)
        if (AsImage(held)->cpu == pixels) {
            *image = held;
            return S_OK;
        }
    auto out = std::make_shared<SoftImage>();
    out->cpu = std::move(pixels);
    out->isSource = true;
    sourceCache_.assign(1, out);
    *image = std::move(out);
    return S_OK;
}

HRESULT SoftwareEffectBackend::SourceBitmap(ID2D1Bitmap* bitmap, EffectImageRef* image) {
    if (!image || !bitmap) return E_INVALIDARG;
    // The same bitmap as last time: its pixels were read back already. Holding the
    // bitmap keeps its address from being reused by another one.
    for (const auto& held : sourceCache_)
        if (AsImage(held)->bitmap.Get() == bitmap) {
            *image = held;
            return S_OK;
        }
    // The context is needed only when the bitmap has to be read back.
    if (!context_) return E_INVALIDARG;
    D2D1_SIZE_U size = bitmap->GetPixelSize();
    D2D1_BITMAP_PROPERTIES1 props = {};
    props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    props.dpiX = props.dpiY = 96;
    props.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
    ComPtr<ID2D1Bitmap1> readable;
    // The bitmap's pixels are copied into a CPU-readable bitmap of the same size, which is then
    // mapped; any failure returns before an image is made.
    HRESULT hr = context_->CreateBitmap(size, nullptr, 0, &props, &readable);
    if (FAILED(hr)) return hr;
    hr = readable->CopyFromBitmap(nullptr, bitmap, nullptr);
    if (FAILED(hr)) return hr;
    D2D1_MAPPED_RECT mapped = {};
    hr = readable->Map(D2D1_MAP_OPTIONS_READ, &mapped);
    if (FAILED(hr)) return hr;
    auto cpu = std::make_shared<CpuImage>();
    cpu->width = static_cast<int>(size.width);
    cpu->height = static_cast<int>(size.height);
    cpu->bgra.resize(static_cast<size_t>(size.width) * size.height * 4);
    for (uint32_t y = 0; y < size.height; ++y)
        std::memcpy(&cpu->bgra[static_cast<size_t>(y) * size.width * 4], mapped.bits + size_t{y} * mapped.pitch, size.width * 4);
    readable->Unmap();
    auto out = std::make_shared<SoftImage>();
    out->cpu = std::move(cpu);
    out->bitmap = bitmap;
    out->isSource = true;
    sourceCache_.assign(1, out);
    *image = std::move(out);
    return S_OK;
}

// False only while a test fault asks for it.
bool SoftwareEffectBackend::HasLookupTables() {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return !g_noLookupTables;
}

HRESULT SoftwareEffectBackend::CreateLookupTable3D(D2D1_BUFFER_PRECISION precision, const uint32_t extents[3],
                                                   const void* data, uint32_t dataSize, const uint32_t strides[2],
                                                   EffectTableRef* table) {
    if (!table || !extents || !data || !strides) return E_INVALIDARG;
    if (!HasLookupTables()) return E_NOINTERFACE;
    if (precision != D2D1_BUFFER_PRECISION_32BPC_FLOAT) return E_INVALIDARG;  // the only precision the pipeline uses
    // Each extent must be 2 to 256.
    for (int i = 0; i < 3; ++i)
        if (extents[i] < 2 || extents[i] > 256) return E_INVALIDARG;
    const uint32_t entry = 16;
    // strides[0] is the byte step between green entries and strides[1] between red entries; each
    // entry is 16 bytes.
    if (strides[0] < extents[2] * entry || strides[1] < strides[0] * extents[1]) return E_INVALIDARG;
    // The bytes up to the end of the last entry row: extents {2,2,2} with strides {32,64} need 64
    // + 32 + 32 = 128.
    uint64_t needed = uint64_t{strides[1]} * (extents[0] - 1) + uint64_t{strides[0]} * (extents[1] - 1) + extents[2] * entry;
    if (dataSize < needed) return E_INVALIDARG;
    auto t = std::make_shared<SoftTable>();
    std::copy(extents, extents + 3, t->lut.n);
    t->lut.rgba.resize(size_t{extents[0]} * extents[1] * extents[2] * 4);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t r = 0; r < extents[0]; ++r)
        for (uint32_t g = 0; g < extents[1]; ++g)
            std::memcpy(&t->lut.rgba[(size_t{r} * extents[1] + g) * extents[2] * 4], bytes + size_t{r} * strides[1] + size_t{g} * strides[0],
                        extents[2] * entry);
    *table = std::move(t);
    return S_OK;
}

HRESULT SoftwareEffectBackend::Realize(const EffectImageRef& output, std::shared_ptr<const CpuImage>* result) {
    const SoftImage* image = AsImage(output);
    if (!image) return E_INVALIDARG;
    {
        std::lock_guard<std::mutex> lock(g_faultMutex);
        // Recorded before anything can fail, so tests see the chain of a realize even when it
        // returns an error.
        g_lastOutput = output;
    }
    Graph graph;
    HRESULT hr = graph.Build(image);
    if (FAILED(hr)) return hr;
    std::vector<uint8_t> fingerprint;
    graph.Fingerprint(&fingerprint);
    // On a match the very same pixels object is returned, which also lets ChainOutput skip its
    // upload.
    if (last_ && last_->pixels && last_->fingerprint == fingerprint) {
        stats_.reuses++;
        *result = last_->pixels;
        return S_OK;
    }
    hr = graph.Plan();
    if (FAILED(hr)) return hr;
    graph.Materialize();
    Node& out = graph.Nodes()[graph.OutputNode()];
    // An empty demand may have negative edges; clamping gives a zero-size buffer.
    std::shared_ptr<CpuImage> pixels = ResultBuffer(std::max(0, out.demand.r), std::max(0, out.demand.b));
    // Demand starts at l, t ≥ 0. When it starts at (0, 0) the bands write every pixel of the
    // buffer, so clearing is needed only otherwise.
    if (out.demand.Empty() || out.demand.l > 0 || out.demand.t > 0) std::fill(pixels->bgra.begin(), pixels->bgra.end(), 0);
    if (!out.demand.Empty()) {
        Graph::ForBands(out.demand, [&](const SoftRect& band) {
            SoftBand b;
            Graph::Memo memo;
            graph.Eval(graph.OutputNode(), band, b, memo);
            for (int y = band.t; y < band.b; ++y)
                StoreBgraRow(b.Row(y), static_cast<int>(band.Width()), &pixels->bgra[(static_cast<size_t>(y) * pixels->width + band.l) * 4]);
        });
    }
    // Updated only after a full render; keep holds the output so its leaves stay alive.
    if (!last_) last_ = std::make_unique<Last>();
    last_->fingerprint = std::move(fingerprint);
    last_->pixels = pixels;
    last_->keep = output;
    stats_.renders++;
    stats_.sourcePixelsRead = graph.SourcePixels();
    stats_.outputWidth = pixels->width;
    stats_.outputHeight = pixels->height;
    *result = std::move(pixels);
    return S_OK;
}

// A slot is reused only when buffers_ alone holds it: a caller or last_ holding it raises
// use_count above 1. On the first call the result goes to slot 0; on the second, slot 0 is the
// last result, so a fresh buffer goes to slot 1. Slot 0 is reused once its caller and last_ drop
// it.
std::shared_ptr<CpuImage> SoftwareEffectBackend::ResultBuffer(int width, int height) {
    for (auto& b : buffers_) {
        if (!b || b.use_count() != 1) continue;  // handed out, or the last result
        b->width = width;
        b->height = height;
        b->bgra.resize(static_cast<size_t>(width) * height * 4);
        return b;
    }
    auto fresh = std::make_shared<CpuImage>();
    fresh->width = width;
    fresh->height = height;
    fresh->bgra.resize(static_cast<size_t>(width) * height * 4);
    // A fresh buffer never replaces the slot holding the last result; a replaced buffer still
    // lives while a caller holds it.
    for (auto& b : buffers_)
        if (!b || !last_ || b != last_->pixels) {
            b = fresh;
            break;
        }
    return fresh;
}

HRESULT SoftwareEffectBackend::RealizePixels(const EffectImageRef& output, std::shared_ptr<const CpuImage>* result) {
    // Realize writes *result without checking it, so the null check happens here.
    if (!result) return E_POINTER;
    return Realize(output, result);
}

HRESULT SoftwareEffectBackend::ChainOutput(const EffectImageRef& output, ID2D1Image** image) {
    if (!image) return E_POINTER;
    *image = nullptr;
    if (!context_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    std::shared_ptr<const CpuImage> pixels;
    HRESULT hr = Realize(output, &pixels);
    if (FAILED(hr)) return hr;
    if (pixels->width == 0 || pixels->height == 0) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    // Upload is skipped when target_ already holds this very pixels object, as after a reuse.
    if (!target_ || targetPixels_ != pixels) {
        D2D1_SIZE_U size = {static_cast<UINT32>(pixels->width), static_cast<UINT32>(pixels->height)};
        // A size change needs a new bitmap; otherwise the packed rows are copied into the existing
        // one.
        if (!target_ || target_->GetPixelSize().width != size.width || target_->GetPixelSize().height != size.height) {
            D2D1_BITMAP_PROPERTIES1 props = {};
            props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
            props.dpiX = props.dpiY = 96;
            target_.Reset();
            hr = context_->CreateBitmap(size, pixels->bgra.data(), size.width * 4, &props, &target_);
        } else {
            hr = target_->CopyFromMemory(nullptr, pixels->bgra.data(), size.width * 4);
        }
        if (FAILED(hr)) {
            // Dropping the bitmap on failure makes the next call create it again.
            target_.Reset();
            return hr;
        }
        targetPixels_ = pixels;
    }
    *image = target_.Get();
    (*image)->AddRef();
    return S_OK;
}

std::vector<RecordedEffect> DescribeSoftwareChain(const EffectImageRef& output) {
    std::vector<RecordedEffect> out;
    const SoftImage* image = AsImage(output);
    if (!image) return out;
    Graph graph;
    if (FAILED(graph.Build(image))) return out;
    // Leaves get no number, so "#k" names the k-th effect in the returned list, which follows
    // graph order with inputs first.
    std::vector<int> effectNumber(graph.Nodes().size(), -1);
    int count = 0;
    for (size_t k = 0; k < graph.Nodes().size(); ++k)
        if (graph.Nodes()[k].effect) effectNumber[k] = count++;
    for (size_t k = 0; k < graph.Nodes().size(); ++k) {
        const Node& n = graph.Nodes()[k];
        if (!n.effect) continue;
        RecordedEffect r;
        r.name = n.effect->info->name;
        for (int i : n.inputs) {
          if (i < 0) r.inputs.push_back("none");
          else if (graph.Nodes()[i].effect) r.inputs.push_back(std::string(1, '#').append(std::to_string(effectNumber[i])));
          else r.inputs.push_back(graph.Nodes()[i].leaf->isSource ? "source" : "image");
        }
        // Only properties a caller wrote are listed, decoded from their stored bytes.
        for (size_t p = 0; p < n.effect->values.size(); ++p)
            if (n.effect->written[p])
                r.properties.push_back(std::string(n.effect->info->properties[p].name) + "=" +
                                       DecodePropertyValue(n.effect->info->properties[p], n.effect->values[p]));
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<RecordedEffect> LastSoftwareChainForTesting() {
    EffectImageRef output;
    {
        std::lock_guard<std::mutex> lock(g_faultMutex);
        // The lock covers only reading the weak pointer; an output that was released yields an
        // empty description.
        output = g_lastOutput.lock();
    }
    return DescribeSoftwareChain(output);
}

// Replaces both settings at once for every backend in the process.
void SetSoftwareEffectFaultsForTesting(std::vector<GUID> failingClasses, bool noLookupTables) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_failingClasses = std::move(failingClasses);
    g_noLookupTables = noLookupTables;
}

std::unique_ptr<EffectBackend> CreateSoftwareEffectBackend(ID2D1DeviceContext* context) {
    return std::make_unique<SoftwareEffectBackend>(context);
}
