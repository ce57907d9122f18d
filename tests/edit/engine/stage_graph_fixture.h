// Builds of the effect graph on a recording backend that also counts the images
// made from memory (mask weights, lens maps) and can refuse them, for the tests
// of the stages that make such images.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe_text.h"
#include "tests/edit/engine/recording_effect_backend.h"

class ImageCountingBackend : public RecordingEffectBackend {
public:
    int imagesMade = 0;
    bool failImages = false;
    HRESULT CreateImage(MemoryImageFormat format, uint32_t width, uint32_t height, const void* pixels, uint32_t pitch,
                        EffectImageRef* image) override {
        if (failImages) return E_OUTOFMEMORY;
        ++imagesMade;
        return RecordingEffectBackend::CreateImage(format, width, height, pixels, pitch, image);
    }
    // Direct2D's system property of an effect's buffer precision, which every effect takes.
    HRESULT SetProperty(const EffectRef& effect, uint32_t index, D2D1_PROPERTY_TYPE type, const void* data,
                        uint32_t size) override {
        if (index != D2D1_PROPERTY_PRECISION) return RecordingEffectBackend::SetProperty(effect, index, type, data, size);
        auto e = std::dynamic_pointer_cast<Effect>(effect);
        uint32_t value = 0;
        if (!e || !data || size != sizeof value || type != D2D1_PROPERTY_TYPE_ENUM) return E_INVALIDARG;
        std::memcpy(&value, data, sizeof value);
        if (value > D2D1_BUFFER_PRECISION_32BPC_FLOAT) return E_INVALIDARG;
        e->properties[index].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return S_OK;
    }
};

struct StageGraph {
    using Effect = RecordingEffectBackend::Effect;
    ImageCountingBackend backend;
    EffectCache cache;
    EffectGraphResult result;

    // A build of the recipe text on a source of w x h pixels, geometry and crop on, opaque.
    bool Build(const std::wstring& text, float w = 4000, float h = 3000) {
        result = EffectGraphResult{};
        return BuildEffectGraph(backend, backend.MakeSource(), w, h, ParseRecipe(text), cache, result, 0, true, true, 1);
    }
    std::string Names() const { return std::string(result.effectNames.begin(), result.effectNames.end()); }
    std::string Chain() const { return RecordingEffectBackend::ChainNames(result.image); }
    std::shared_ptr<Effect> Find(const std::string& name, int n = 0) const {
        return RecordingEffectBackend::Find(result.image, name, n);
    }
    // The effect that makes input index of e, or null for a source, an image or none.
    static std::shared_ptr<const Effect> InputEffect(const Effect& e, uint32_t index) {
        auto it = e.inputs.find(index);
        return it == e.inputs.end() || !it->second ? nullptr : it->second->producer;
    }
    static std::string InputLabel(const Effect& e, uint32_t index) {
        auto it = e.inputs.find(index);
        return it == e.inputs.end() || !it->second ? "none" : it->second->label;
    }
};
