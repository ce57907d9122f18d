#pragma once
// The only renderer of edits: a recipe turned into a chain of built-in effects
// on one device context, behind the effect backend seam. The effects are made
// once per EffectCache and re-wired on every build, so a preview can be rebuilt
// on each frame while a slider moves.
#include <windows.h>
#include <d2d1_1.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "edit/engine/effect_backend.h"

struct Recipe;

// Slots of EffectCache::chain, in the order of the effects they hold.
enum ChainSlot : int {
    kSlotBorder = 0,
    kSlotExposure = 1,
    kSlotHighlightsShadows = 2,
    kSlotBrightness = 3,
    kSlotContrast = 4,
    kSlotTemperatureTint = 5,
    kSlotVibrance = 6,
    kSlotColorMatrix = 7,
    kSlotBwTone = 8,
    kSlotSharpen = 9,
    kSlotGeometry = 10,
    kSlotCrop = 11,
    kSlotVignette = 12,
    kSlotOpacity = 13,
    kSlotCurves = 14,
    kSlotLutMatrix = 15,
    kSlotLutTable = 16,
    kSlotLutBlend = 17,
};
constexpr int kChainSlots = 18;
constexpr int kExtraSlots = 20;
constexpr int kMaskEffectSlots = 12;
constexpr int kVibranceLutSize = 33;
// The value a refusal reports for an effect of a local mask: this plus its slot
// in LocalMaskEffects (chain stages report their chain slot).
constexpr int kMaskRefusalBase = 100;

// The effects, weight bitmap and bitmap key of one local mask position.
struct LocalMaskEffects {
    std::array<EffectRef, kMaskEffectSlots> effects;
    EffectImageRef maskBitmap;
    std::wstring maskKey;
};

// Effects, tables and bitmaps kept between builds for one device context and
// caller. Not copyable; moving a fresh cache over an old one drops everything.
struct EffectCache {
    const void* context = nullptr;  // the context (or backend) the objects were made for; only compared
    int32_t key = -1;               // the caller's key for that context
    // The backend made for context by the context form of BuildEffectGraph; null
    // when the caller brings its own backend.
    std::unique_ptr<EffectBackend> backend;
    std::array<EffectRef, kChainSlots> chain;
    std::array<EffectRef, kExtraSlots> extra;
    EffectImageRef lensMap;
    float lensMapWidth = 0, lensMapHeight = 0;
    float lensMapAmount = 1e9f;  // 1e9: none made
    EffectTableRef vibranceLut;
    float vibranceStrength = 1e9f;  // 1e9: none made
    EffectTableRef lutTable;
    std::wstring lutKey;
    std::vector<LocalMaskEffects> masks;  // grows to the largest mask count seen

    EffectCache() = default;
    EffectCache(const EffectCache&) = delete;
    EffectCache& operator=(const EffectCache&) = delete;
    EffectCache(EffectCache&&) noexcept = default;
    // Drops this cache's objects before its backend, then takes other's.
    EffectCache& operator=(EffectCache&& other) noexcept;

    // Releases every effect, table and bitmap; context, key and backend stay.
    void DropObjects();
};

// What a build hands back. image is set only when the build succeeded; width
// and height are the output size in source pixels; effectNames lists the named
// stages in chain order, joined by "," without blanks. backend is the one that
// made image (owned by the cache, or by the caller of the backend form).
struct EffectGraphResult {
    EffectImageRef image;
    float width = 0, height = 0;
    std::wstring effectNames;
    EffectBackend* backend = nullptr;
};

// The state of a running build, handed to every stage.
struct EffectGraphBuild {
    EffectBackend& backend;
    EffectCache& cache;
    const Recipe& recipe;
    float width, height;  // the source size in pixels
    EffectImageRef current;  // the chain's image so far
    std::wstring& effectNames;

    // chain[slot], made on first use, for a stage about to be linked; null when it
    // cannot be created (the stage is then left out).
    EffectRef Stage(int slot, REFCLSID effectClass);
    // Puts the staged effect of chain[slot] after current once its properties are
    // written (written: every write succeeded): its input becomes current, its
    // output becomes current and the stage name, when given, is appended. When a
    // write or the input was refused, current and the names stay as they were and
    // the refusal is reported: Direct2D would otherwise draw the effect's
    // defaults as if they were the recipe. Returns whether the stage was linked.
    bool Link(int slot, const EffectRef& effect, bool written, const wchar_t* stageName);
    // The effect kept in slot (made on first use), or null when it cannot be created.
    EffectRef Cached(EffectRef& slot, REFCLSID effectClass);
};

// The build on the context's backend of the process's kind (Direct2D or software):
// source is the photo's bitmap on that context, width and height its pixel size.
// The cache is reset when used with another context or key.
bool BuildEffectGraph(ID2D1DeviceContext* context, ID2D1Bitmap* source, float width, float height,
                      const Recipe& recipe, EffectCache& cache, EffectGraphResult& result, int32_t key,
                      bool applyGeometry, bool applyCrop, float opacity);
// The build on a backend the caller holds (tests, renderers that start from CPU
// pixels); the cache is reset when used with another backend or key.
bool BuildEffectGraph(EffectBackend& backend, const EffectImageRef& source, float width, float height,
                      const Recipe& recipe, EffectCache& cache, EffectGraphResult& result, int32_t key,
                      bool applyGeometry, bool applyCrop, float opacity);

// Steps shared by the stages.
// Tells the shell that a write to the effect of this slot was refused (kMaskRefusalBase for a mask's effects).
void ReportRefusedWrite(int slot);
void AppendStageName(std::wstring& effectNames, std::wstring_view name);
// current becomes the effect's output.
void TakeEffectOutput(EffectBackend& backend, const EffectRef& effect, EffectImageRef& current);
// A hard-edged Crop to (0, 0, right, bottom) in extra[extraSlot]; false when it
// cannot be made or set.
bool AppendCropStage(EffectGraphBuild& build, int extraSlot, float right, float bottom);
// weight x the stage's output + (1 - weight) x current, through a CrossFade in
// extra[extraSlot]; a null stageEffect fades towards nothing. False when it
// cannot be made or set.
bool AppendCrossFadeStage(EffectGraphBuild& build, int extraSlot, const EffectRef& stageEffect, float weight);

// The vibrance table: n^3 RGBA float entries, blue changing fastest.
std::vector<float> BuildVibranceLut(float strength, int n);
// The 5 x 4 colour matrix scaling saturation by s about Rec. 709 luma, blended
// by bw toward its grey scaled by neutral, with a warm (+) or cool (-) cast of
// bw x warmth; with bw 0 it is the plain saturation matrix.
std::array<float, 20> SaturationColorMatrix(float s, float bw = 0, float neutral = 1, float warmth = 0);

// Draws a built result into destination on context: the output rectangle
// (0, 0, width, height) stretched to it, under the context's current transform.
// Nothing to draw without an image or with an empty size; false only when the
// backend could not hand the output over as an image.
bool DrawEffectResult(ID2D1DeviceContext* context, const EffectGraphResult& result, const D2D1_RECT_F& destination,
                      D2D1_INTERPOLATION_MODE interpolation);
