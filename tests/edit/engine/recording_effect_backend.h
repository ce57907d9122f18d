// An effect backend that draws nothing and records everything the graph does
// through the seam: the effects it creates (by class name), their inputs and
// every property written. Writes are checked as Direct2D checks them (index,
// type, size, enum range) and refused writes are counted. It can be told to
// refuse classes, lookup tables and one property of one class, so the graph's
// failure rules can be checked headless.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_backend.h"
#include "edit/engine/software_effect_catalog.h"

class RecordingEffectBackend : public EffectBackend {
public:
    struct Image;
    struct Effect : EffectObject {
        EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }
        GUID clsid{};
        std::string name;  // the class name, as d2dx::kPipelineEffects spells it
        int serial = 0;    // order of creation in this backend, from 1
        std::map<uint32_t, std::vector<uint8_t>> properties;
        std::map<uint32_t, std::shared_ptr<const Image>> inputs;
        EffectTableRef table;
        int writes = 0;  // property writes so far

        std::vector<float> Floats(uint32_t index) const {
            auto it = properties.find(index);
            if (it == properties.end()) return {};
            std::vector<float> out(it->second.size() / 4);
            std::memcpy(out.data(), it->second.data(), out.size() * 4);
            return out;
        }
        float Float(uint32_t index) const {
            auto v = Floats(index);
            return v.empty() ? -12345.0f : v[0];
        }
        uint32_t Uint(uint32_t index) const {
            auto it = properties.find(index);
            uint32_t v = 0xFFFFFFFF;
            if (it != properties.end() && it->second.size() >= 4) std::memcpy(&v, it->second.data(), 4);
            return v;
        }
        bool Has(uint32_t index) const { return properties.count(index) != 0; }
    };
    struct Image : EffectImageObject {
        EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }
        std::shared_ptr<Effect> producer;  // null for a source or memory image
        std::string label;                 // "source", "image" or the producer's name
    };
    struct Table : EffectTableObject {
        EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }
        std::vector<float> data;
    };

    // Settings for the next calls.
    std::vector<GUID> failingClasses;
    bool lookupTables = true;
    bool failTables = false;
    // Writes to this (class, property index), lookup tables included, fail with
    // E_INVALIDARG, as Direct2D refuses an index or type it does not know.
    std::optional<std::pair<GUID, uint32_t>> refusedProperty;

    // What happened.
    std::vector<std::shared_ptr<Effect>> created;
    int tablesCreated = 0;
    int refusedWrites = 0;  // property writes Direct2D would refuse

    EffectBackendKind Kind() const override { return EffectBackendKind::kDirect2D; }

    HRESULT CreateEffect(REFCLSID clsid, EffectRef* effect) override {
        effect->reset();
        for (const GUID& g : failingClasses)
            if (IsEqualGUID(g, clsid)) return d2dx::kEffectNotRegistered;
        auto e = std::make_shared<Effect>();
        e->clsid = clsid;
        e->name = "?";
        for (const auto& known : d2dx::kPipelineEffects)
            if (IsEqualGUID(*known.clsid, clsid)) e->name = known.name;
        e->serial = static_cast<int>(created.size()) + 1;
        created.push_back(e);
        *effect = e;
        return S_OK;
    }
    HRESULT SetInput(const EffectRef& effect, uint32_t index, const EffectImageRef& image) override {
        auto e = AsEffect(effect);
        if (!e) return E_INVALIDARG;
        if (image) e->inputs[index] = std::static_pointer_cast<const Image>(image);
        else e->inputs.erase(index);
        return S_OK;
    }
    HRESULT SetProperty(const EffectRef& effect, uint32_t index, D2D1_PROPERTY_TYPE type, const void* data,
                        uint32_t size) override {
        auto e = AsEffect(effect);
        if (!e || !data || Refuses(*e, index)) return E_INVALIDARG;
        if (const SoftEffectInfo* info = FindSoftEffectInfo(e->clsid)) {
            if (index >= info->properties.size() || FAILED(CheckPropertyWrite(info->properties[index], type, data, size))) {
                ++refusedWrites;
                return E_INVALIDARG;
            }
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        e->properties[index].assign(bytes, bytes + size);
        ++e->writes;
        return S_OK;
    }
    HRESULT SetLookupTable(const EffectRef& effect, uint32_t index, const EffectTableRef& table) override {
        auto e = AsEffect(effect);
        if (!e || Refuses(*e, index)) return E_INVALIDARG;
        e->table = table;
        return S_OK;
    }
    EffectImageRef Output(const EffectRef& effect) override {
        auto e = AsEffect(effect);
        if (!e) return nullptr;
        auto image = std::make_shared<Image>();
        image->producer = e;
        image->label = e->name;
        return image;
    }
    HRESULT CreateImage(MemoryImageFormat, uint32_t, uint32_t, const void*, uint32_t, EffectImageRef* image) override {
        auto made = std::make_shared<Image>();
        made->label = "image";
        *image = made;
        return S_OK;
    }
    HRESULT SourceBitmap(ID2D1Bitmap*, EffectImageRef* image) override { return Source(image); }
    HRESULT SourcePixels(std::shared_ptr<const CpuImage>, EffectImageRef* image) override { return Source(image); }
    bool HasLookupTables() override { return lookupTables; }
    HRESULT CreateLookupTable3D(D2D1_BUFFER_PRECISION, const uint32_t[3], const void* data, uint32_t dataSize,
                                const uint32_t[2], EffectTableRef* table) override {
        table->reset();
        if (!lookupTables) return E_NOINTERFACE;
        if (failTables) return E_OUTOFMEMORY;
        auto t = std::make_shared<Table>();
        t->data.resize(dataSize / 4);
        std::memcpy(t->data.data(), data, t->data.size() * 4);
        ++tablesCreated;
        *table = t;
        return S_OK;
    }
    HRESULT ChainOutput(const EffectImageRef&, ID2D1Image**) override { return E_NOTIMPL; }

    // A source image to start a build from.
    EffectImageRef MakeSource() {
        EffectImageRef image;
        Source(&image);
        return image;
    }

    // The effects from the source to output, following each effect's first input.
    static std::vector<std::shared_ptr<Effect>> Chain(const EffectImageRef& output) {
        std::vector<std::shared_ptr<Effect>> chain;
        auto image = std::static_pointer_cast<const Image>(output);
        while (image && image->producer && chain.size() < 1000) {
            chain.insert(chain.begin(), image->producer);
            auto it = image->producer->inputs.find(0);
            image = it == image->producer->inputs.end() ? nullptr : it->second;
        }
        return chain;
    }
    // The class names of Chain, joined by ",".
    static std::string ChainNames(const EffectImageRef& output) {
        std::string names;
        for (const auto& e : Chain(output)) names += (names.empty() ? "" : ",") + e->name;
        return names;
    }
    // The n-th effect of the class in the chain (0 = the first), or null.
    static std::shared_ptr<Effect> Find(const EffectImageRef& output, const std::string& name, int n = 0) {
        for (const auto& e : Chain(output))
            if (e->name == name && n-- == 0) return e;
        return nullptr;
    }

private:
    bool Refuses(const Effect& e, uint32_t index) const {
        return refusedProperty && IsEqualGUID(refusedProperty->first, e.clsid) && refusedProperty->second == index;
    }
    static std::shared_ptr<Effect> AsEffect(const EffectRef& effect) {
        return std::dynamic_pointer_cast<Effect>(effect);
    }
    HRESULT Source(EffectImageRef* image) {
        auto made = std::make_shared<Image>();
        made->label = "source";
        *image = made;
        return S_OK;
    }
};
