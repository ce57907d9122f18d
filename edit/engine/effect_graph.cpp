/*
 * Turns a recipe into a linear chain of effects on an EffectBackend, then draws the chain's output
 * into a destination rectangle. RunStages visits the stages in a fixed order and links each one
 * whose parameter is far enough from neutral. Each stage gets its effect from a cache slot through
 * Stage or Cached, writes its properties, then hands them to Link. Link wires the image built so
 * far (EffectGraphBuild::current) into the effect and makes the effect's output the new current.
 * The EffectCache keeps effects and tables between builds and is emptied whenever the context,
 * backend or key changes.
 */
#include "edit/engine/effect_graph.h"

#include <algorithm>
#include <cmath>

#include <wrl/client.h>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/edit_hooks.h"
#include "edit/engine/effect_graph_properties.h"
#include "edit/engine/effect_graph_stages.h"
#include "edit/engine/recipe.h"
#include "edit/engine/recipe_geometry.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/engine/tone_params.h"

namespace {

using namespace d2dx;

// A stage whose parameter is this close to neutral stays out of the chain.
constexpr float kNeutral = 5e-4f;
// Samples per channel in the TableTransfer tables that carry the curves.
constexpr int kCurveTableSize = 256;
// Rec. 709 luma weights; they sum to 1, which SaturationColorMatrix relies on to reduce its grey
// to neutral times one weight.
constexpr float kLuma[3] = {0.2126f, 0.7152f, 0.0722f};

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Linked only ahead of highlights/shadows and sharpen, which read neighbouring pixels; the clamp
// edge modes extend the edge pixels outward. It has no name, so it never appears in effectNames.
void LinkBorder(EffectGraphBuild& b) {
    if (EffectRef e = b.Stage(kSlotBorder, CLSID_D2D1Border)) {
        b.Link(kSlotBorder, e,
               AllSucceeded({
                   SetEnumProperty(b.backend, e, D2D1_BORDER_PROP_EDGE_MODE_X, D2D1_BORDER_EDGE_MODE_CLAMP),
                   SetEnumProperty(b.backend, e, D2D1_BORDER_PROP_EDGE_MODE_Y, D2D1_BORDER_EDGE_MODE_CLAMP),
               }),
               nullptr);
    }
}

void LinkBrightness(EffectGraphBuild& b, const ToneParams& t) {
    EffectRef e = b.Stage(kSlotBrightness, CLSID_D2D1Brightness);
    if (!e) return;
    const float bright = Clamp(t.brightness, -1, 1);
    const float blacks = Clamp(t.blacks, -1, 1);
    // Positive brightness lets an input below 1 reach white; negative pulls white down.
    const float white[2] = {bright >= 0 ? 1 - 0.45f * bright : 1, bright >= 0 ? 1 : 1 + 0.45f * bright};
    // Example: blacks 0.5 gives (0.15, 0), so inputs up to 0.15 become black; blacks -0.5 gives
    // (0, 0.15), which lifts black to 0.15.
    const float black[2] = {blacks >= 0 ? 0.3f * blacks : 0, blacks >= 0 ? 0 : -0.3f * blacks};
    b.Link(kSlotBrightness, e,
           AllSucceeded({
               SetVector2Property(b.backend, e, kBrightnessWhitePoint, white[0], white[1]),
               SetVector2Property(b.backend, e, kBrightnessBlackPoint, black[0], black[1]),
           }),
           L"Brightness");
}

// Without lookup tables vibrance becomes half as much extra saturation.
void LinkVibrance(EffectGraphBuild& b, ToneParams& t) {
    // t is RunStages' own copy, and LinkColorMatrix runs after this and reads t.saturation, so the
    // added saturation takes effect there.
    if (!b.backend.HasLookupTables()) {
        t.saturation += 0.5f * t.vibrance;
        return;
    }
    EffectCache& cache = b.cache;
    const float v = Clamp(t.vibrance, -1, 1);
    // Rebuilt only when the strength moves by more than 1e-4; the 1e9 sentinel left by DropObjects
    // forces the first build.
    if (!cache.vibranceLut || std::fabs(cache.vibranceStrength - v) > 1e-4f) {
        const std::vector<float> table = BuildVibranceLut(v, kVibranceLutSize);
        // Dropped before the attempt, so a failed creation leaves no table of the old strength
        // behind.
        cache.vibranceLut.reset();
        const uint32_t extents[3] = {kVibranceLutSize, kVibranceLutSize, kVibranceLutSize};
        // With 33 entries of 4 floats, a row is 528 bytes and a plane is 528 x 33 = 17424 bytes.
        const uint32_t row = kVibranceLutSize * 4 * sizeof(float);
        const uint32_t strides[2] = {row, row * kVibranceLutSize};
        EffectTableRef made;
        if (SUCCEEDED(b.backend.CreateLookupTable3D(D2D1_BUFFER_PRECISION_32BPC_FLOAT, extents, table.data(),
                                                    static_cast<uint32_t>(table.size() * sizeof(float)), strides,
                                                    &made))) {
            cache.vibranceLut = std::move(made);
        }
        // Set even after a failure: the next strength change tries again, not every frame.
        cache.vibranceStrength = v;
    }
    // With no table the vibrance stage is left out of the chain.
    if (!cache.vibranceLut) return;
    if (EffectRef e = b.Stage(kSlotVibrance, CLSID_D2D1LookupTable3D)) {
        b.Link(kSlotVibrance, e, SUCCEEDED(b.backend.SetLookupTable(e, kLookupTable3DLut, cache.vibranceLut)),
               L"Vibrance(LookupTable3D)");
    }
}

// A blend of the saturation matrix towards a luma grey scaled by the neutral
// amount, with a warm or cool cast in proportion to the black-and-white amount.
void LinkColorMatrix(EffectGraphBuild& b, const ToneParams& t) {
    // Saturation -1 gives s = 0, which is full grey; anything lower is held at 0.
    const float s = std::max(0.0f, 1 + t.saturation);
    const float bw = Clamp(t.bw, 0, 1);
    // The neutral scale runs from 0.65 to 1.35.
    const float n = 1 + 0.35f * Clamp(t.bwNeutral, -1, 1);
    const float warmth = Clamp(t.bwWarmth, -1, 1);
    EffectRef e = b.Stage(kSlotColorMatrix, CLSID_D2D1ColorMatrix);
    if (!e) return;
    const std::array<float, 20> m = SaturationColorMatrix(s, bw, n, warmth);
    b.Link(kSlotColorMatrix, e,
           AllSucceeded({
               SetMatrixProperty(b.backend, e, D2D1_COLORMATRIX_PROP_COLOR_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_5X4,
                                 m.data(), 20),
               SetBoolProperty(b.backend, e, D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, true),
           }),
           bw > kNeutral ? L"ColorMatrix(BW)" : L"ColorMatrix(Saturation)");
}

// A switched-off curve section counts as having no curves, whatever points it holds.
bool CurvesPresent(const Recipe& recipe) {
    if (recipe.sectionOff[kCurveSection]) return false;
    return std::any_of(recipe.curves.begin(), recipe.curves.end(), [](const ToneCurve& c) { return !c.IsIdentity(); });
}

// The master curve first, then each channel's own curve on the master's value.
void LinkCurves(EffectGraphBuild& b) {
    EffectRef e = b.Stage(kSlotCurves, CLSID_D2D1TableTransfer);
    if (!e) return;
    bool written = true;
    float master[kCurveTableSize];
    // curves[0] is the master curve; curves[1..3] are red, green and blue.
    b.recipe.curves[0].Sample(master, kCurveTableSize);
    const uint32_t tableIndex[3] = {D2D1_TABLETRANSFER_PROP_RED_TABLE, D2D1_TABLETRANSFER_PROP_GREEN_TABLE,
                                    D2D1_TABLETRANSFER_PROP_BLUE_TABLE};
    const uint32_t disableIndex[3] = {D2D1_TABLETRANSFER_PROP_RED_DISABLE, D2D1_TABLETRANSFER_PROP_GREEN_DISABLE,
                                      D2D1_TABLETRANSFER_PROP_BLUE_DISABLE};
    for (int c = 0; c < 3; ++c) {
        const ToneCurve& q = b.recipe.curves[c + 1];
        float table[kCurveTableSize];
        if (q.IsIdentity()) {
            std::copy(master, master + kCurveTableSize, table);
        } else if (q.count < 2) {
            for (int k = 0; k < kCurveTableSize; ++k) table[k] = Clamp(master[k], 0, 1);
        } else {
            float tangents[kMaxCurvePoints];
            q.Slopes(tangents);
            // The channel curve is evaluated at the master's output, so the two curves compose.
            for (int k = 0; k < kCurveTableSize; ++k) table[k] = q.Interpolate(tangents, master[k]);
        }
        // AllSucceeded is evaluated before "&& written", so every write is still attempted after
        // an earlier failure.
        written = AllSucceeded({
                      SetBlobProperty(b.backend, e, tableIndex[c], table, kCurveTableSize),
                      SetBoolProperty(b.backend, e, disableIndex[c], false),
                  }) &&
                  written;
    }
    // Alpha is left untouched, and the output is clamped to the valid range.
    written = AllSucceeded({
                  SetBoolProperty(b.backend, e, D2D1_TABLETRANSFER_PROP_ALPHA_DISABLE, true),
                  SetBoolProperty(b.backend, e, D2D1_TABLETRANSFER_PROP_CLAMP_OUTPUT, true),
              }) &&
              written;
    b.Link(kSlotCurves, e, written, L"Curves(TableTransfer)");
}

// False when the transform's properties were refused: left out, the photo would
// lose its rotation and crop, so the build fails instead.
bool LinkGeometry(EffectGraphBuild& b, bool applyCrop) {
    EffectRef e = b.Stage(kSlotGeometry, CLSID_D2D12DAffineTransform);
    if (!e) return true;
    const Matrix3x2 g = ComputeGeometry(b.width, b.height, b.recipe, applyCrop);
    // The order m11, m12, m21, m22, dx, dy is the element order of a D2D1_MATRIX_3X2_F.
    const float m[6] = {g.m11, g.m12, g.m21, g.m22, g.dx, g.dy};
    return b.Link(kSlotGeometry, e,
                  AllSucceeded({
                      SetMatrixProperty(b.backend, e, D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX,
                                        D2D1_PROPERTY_TYPE_MATRIX_3X2, m, 6),
                      SetEnumProperty(b.backend, e, D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE,
                                      D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC),
                      SetEnumProperty(b.backend, e, D2D1_2DAFFINETRANSFORM_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD),
                  }),
                  L"2DAffineTransform");
}

// False when the Crop's properties were refused, for the same reason as the geometry.
bool LinkCrop(EffectGraphBuild& b, float right, float bottom) {
    // Bounds the chain to the output rectangle that DrawEffectResult stretches over its
    // destination.
    EffectRef e = b.Stage(kSlotCrop, CLSID_D2D1Crop);
    if (!e) return true;
    return b.Link(kSlotCrop, e,
                  AllSucceeded({
                      SetVector4Property(b.backend, e, D2D1_CROP_PROP_RECT, 0, 0, right, bottom),
                      SetEnumProperty(b.backend, e, D2D1_CROP_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD),
                  }),
                  nullptr);
}

void LinkVignette(EffectGraphBuild& b, const ToneParams& t) {
    EffectRef e = b.Stage(kSlotVignette, CLSID_D2D1Vignette);
    if (!e) return;
    const float v = Clamp(t.vignette, -1, 1);
    // A positive vignette darkens the edges towards black and a negative one lightens them towards
    // white. Strength is 0.6 x |v|. Example: radius 1 gives a transition of 0.4; radius 0 gives
    // 0.7.
    const float shade = v > 0 ? 0.0f : 1.0f;
    b.Link(kSlotVignette, e,
           AllSucceeded({
               SetVector4Property(b.backend, e, kVignetteColor, shade, shade, shade, 1),
               SetFloatProperty(b.backend, e, kVignetteStrength, 0.6f * std::fabs(v)),
               SetFloatProperty(b.backend, e, kVignetteTransitionSize, Clamp(0.7f - 0.3f * t.vignetteRadius, 0.2f, 1)),
           }),
           L"Vignette");
}

// A stage of one float property.
void LinkFloat(EffectGraphBuild& b, int slot, REFCLSID effectClass, uint32_t index, float value, const wchar_t* name) {
    if (EffectRef e = b.Stage(slot, effectClass))
        b.Link(slot, e, SUCCEEDED(SetFloatProperty(b.backend, e, index, value)), name);
}

// The main chain and the stages around it, in their fixed order. False when a
// stage that must not be left out failed.
bool RunStages(EffectGraphBuild& b, EffectGraphResult& result, bool applyGeometry, bool applyCrop, float opacity) {
    // A copy, because LinkVibrance may add to its saturation.
    ToneParams t = EffectiveTone(b.recipe);
    EffectBackend& be = b.backend;
    const float k = kNeutral;

    // The lens stages come first, before any tone stage.
    if (!AppendLensStages(b)) return false;
    if (std::fabs(t.highlights) > k || std::fabs(t.shadows) > k || t.sharpen > k) LinkBorder(b);
    if (std::fabs(t.exposure) > k)
        LinkFloat(b, kSlotExposure, CLSID_D2D1Exposure, kExposureValue, Clamp(t.exposure / 2.2f, -2, 2), L"Exposure");
    if (std::fabs(t.highlights) > k || std::fabs(t.shadows) > k) {
        if (EffectRef e = b.Stage(kSlotHighlightsShadows, CLSID_D2D1HighlightsShadows)) {
            b.Link(kSlotHighlightsShadows, e,
                   AllSucceeded({
                       SetFloatProperty(be, e, kHighlightsShadowsHighlights, Clamp(t.highlights, -1, 1)),
                       SetFloatProperty(be, e, kHighlightsShadowsShadows, Clamp(t.shadows, -1, 1)),
                       SetEnumProperty(be, e, kHighlightsShadowsInputGamma, kInputGammaSrgb),
                   }),
                   L"HighlightsShadows");
        }
    }
    if (std::fabs(t.brightness) > k || std::fabs(t.blacks) > k) LinkBrightness(b, t);
    if (std::fabs(t.contrast) > k)
        LinkFloat(b, kSlotContrast, CLSID_D2D1Contrast, kContrastContrast, Clamp(t.contrast, -1, 1), L"Contrast");
    if (std::fabs(t.temperature) > k || std::fabs(t.tint) > k) {
        if (EffectRef e = b.Stage(kSlotTemperatureTint, CLSID_D2D1TemperatureTint)) {
            b.Link(kSlotTemperatureTint, e,
                   AllSucceeded({
                       SetFloatProperty(be, e, kTemperatureTintTemperature, Clamp(0.6f * t.temperature, -1, 1)),
                       // The effect's tint runs the other way round from the slider's.
                       SetFloatProperty(be, e, kTemperatureTintTint, Clamp(-0.6f * t.tint, -1, 1)),
                   }),
                   L"TemperatureTint");
        }
    }
    // Vibrance runs before the colour-matrix test below, so saturation that vibrance adds without
    // lookup tables can bring in the colour matrix.
    if (std::fabs(t.vibrance) > k) LinkVibrance(b, t);
    if (std::fabs(t.saturation) > k || t.bw > k) LinkColorMatrix(b, t);
    if (t.bw > k && std::fabs(t.bwTone) > k)
        LinkFloat(b, kSlotBwTone, CLSID_D2D1Contrast, kContrastContrast, Clamp(0.6f * t.bwTone, -1, 1),
                  L"Contrast(BWTone)");
    // A false return here from a helper stage fails the whole build instead of leaving that stage
    // out.
    if (!AppendEffectStages(b)) return false;
    if (CurvesPresent(b.recipe)) LinkCurves(b);
    if (!AddLocalAdjustments(b)) return false;
    if (t.sharpen > k) {
        if (EffectRef e = b.Stage(kSlotSharpen, CLSID_D2D1Sharpen)) {
            b.Link(kSlotSharpen, e,
                   AllSucceeded({
                       SetFloatProperty(be, e, kSharpenSharpness, Clamp(6 * t.sharpen, 0, 10)),
                       SetFloatProperty(be, e, kSharpenThreshold, 0),
                   }),
                   L"Sharpen");
        }
    }
    if (!AppendBlurStyleStages(b)) return false;
    // Only reached with applyGeometry set and a recipe that has geometry; a refused transform
    // fails the build.
    if (applyGeometry && b.recipe.HasGeometry() && !LinkGeometry(b, applyCrop)) return false;

    // Without geometry the output is the source size; OrientedCropSize replaces it with the
    // rotated and cropped size.
    double outWidth = b.width, outHeight = b.height;
    if (applyGeometry) OrientedCropSize(b.width, b.height, b.recipe, outWidth, outHeight, applyCrop);
    result.width = static_cast<float>(outWidth);
    result.height = static_cast<float>(outHeight);
    // Linked on every build, geometry or not, so result.width and result.height bound the drawn
    // image.
    if (!LinkCrop(b, result.width, result.height)) return false;
    if (std::fabs(t.vignette) > k) LinkVignette(b, t);
    if (!AppendLutEffect(b)) return false;
    // An opacity of 0.999 or more adds no stage; a negative opacity becomes 0.
    if (opacity < 0.999f)
        LinkFloat(b, kSlotOpacity, CLSID_D2D1Opacity, kOpacityOpacity, std::max(opacity, 0.0f), nullptr);
    return true;
}

// identity tells the cache which context or backend its objects belong to; it is only compared,
// never used.
bool Build(EffectBackend& backend, const void* identity, const EffectImageRef& source, float width, float height,
           const Recipe& recipe, EffectCache& cache, EffectGraphResult& result, int32_t key, bool applyGeometry,
           bool applyCrop, float opacity) {
    // Cleared first, so a failed build leaves no image from an earlier one.
    result.image.reset();
    result.effectNames.clear();
    result.backend = &backend;
    if (!source || !(width > 0) || !(height > 0)) return false;
    // A different identity or key drops every cached object; context, key and backend remain as
    // they are.
    if (cache.context != identity || cache.key != key) {
        cache.DropObjects();
        cache.context = identity;
        cache.key = key;
    }
    // current starts as source, so a recipe that links no stage yields the source itself.
    EffectGraphBuild build{backend, cache, recipe, width, height, source, result.effectNames};
    if (!RunStages(build, result, applyGeometry, applyCrop, opacity)) {
        // The partial chain is discarded, and result.image stays null.
        build.current.reset();
        return false;
    }
    result.image = std::move(build.current);
    return result.image != nullptr;
}

}  // namespace

// The 1e9 sentinels force the lens map and the vibrance table to be rebuilt on their next use.
void EffectCache::DropObjects() {
    chain = {};
    extra = {};
    lensMap.reset();
    lensMapWidth = lensMapHeight = 0;
    lensMapAmount = 1e9f;
    vibranceLut.reset();
    vibranceStrength = 1e9f;
    lutTable.reset();
    lutKey.clear();
    masks.clear();
}

EffectCache& EffectCache::operator=(EffectCache&& other) noexcept {
    if (this == &other) return *this;
    // The objects go before the backend that made them.
    DropObjects();
    context = other.context;
    key = other.key;
    backend = std::move(other.backend);
    chain = std::move(other.chain);
    extra = std::move(other.extra);
    lensMap = std::move(other.lensMap);
    lensMapWidth = other.lensMapWidth;
    lensMapHeight = other.lensMapHeight;
    lensMapAmount = other.lensMapAmount;
    vibranceLut = std::move(other.vibranceLut);
    vibranceStrength = other.vibranceStrength;
    lutTable = std::move(other.lutTable);
    lutKey = std::move(other.lutKey);
    masks = std::move(other.masks);
    return *this;
}

EffectRef EffectGraphBuild::Cached(EffectRef& slot, REFCLSID effectClass) {
    if (!slot) {
        EffectRef made;
        // A failed creation leaves the slot empty, so the next build tries again.
        if (FAILED(backend.CreateEffect(effectClass, &made)) || !made) return nullptr;
        slot = std::move(made);
    }
    return slot;
}

EffectRef EffectGraphBuild::Stage(int slot, REFCLSID effectClass) {
    // An out-of-range slot yields null, and the stage is then left out.
    if (slot < 0 || slot >= kChainSlots) return nullptr;
    return Cached(cache.chain[slot], effectClass);
}

bool EffectGraphBuild::Link(int slot, const EffectRef& effect, bool written, const wchar_t* stageName) {
    if (!effect) return false;
    // The effect stays in the cache with whatever properties did get written; it is simply not put
    // in the chain.
    if (!written || FAILED(backend.SetInput(effect, 0, current))) {
        ReportRefusedWrite(slot);
        return false;
    }
    TakeEffectOutput(backend, effect, current);
    if (stageName) AppendStageName(effectNames, stageName);
    return true;
}

void ReportRefusedWrite(int slot) { TheEditHooks().effectEvent(EffectEvent::kPropertyRefused, slot); }

// Names are joined by a bare comma, with no blank.
void AppendStageName(std::wstring& effectNames, std::wstring_view name) {
    if (!effectNames.empty()) effectNames += L',';
    effectNames += name;
}

void TakeEffectOutput(EffectBackend& backend, const EffectRef& effect, EffectImageRef& current) {
    current = backend.Output(effect);
}

// Unlike Link, a failure here reports nothing and adds no name; the caller decides from the return
// value.
bool AppendCropStage(EffectGraphBuild& build, int extraSlot, float right, float bottom) {
    if (extraSlot < 0 || extraSlot >= kExtraSlots) return false;
    EffectRef e = build.Cached(build.cache.extra[extraSlot], CLSID_D2D1Crop);
    if (!e) return false;
    if (FAILED(build.backend.SetInput(e, 0, build.current))) return false;
    if (FAILED(SetVector4Property(build.backend, e, D2D1_CROP_PROP_RECT, 0, 0, right, bottom))) return false;
    if (FAILED(SetEnumProperty(build.backend, e, D2D1_CROP_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD))) return false;
    TakeEffectOutput(build.backend, e, build.current);
    return true;
}

bool AppendCrossFadeStage(EffectGraphBuild& build, int extraSlot, const EffectRef& stageEffect, float weight) {
    if (extraSlot < 0 || extraSlot >= kExtraSlots) return false;
    EffectRef e = build.Cached(build.cache.extra[extraSlot], CLSID_D2D1CrossFade);
    if (!e) return false;
    // CrossFade gives weight x its first input + (1 - weight) x its second.
    const EffectImageRef stageOutput = stageEffect ? build.backend.Output(stageEffect) : nullptr;
    if (FAILED(build.backend.SetInput(e, 0, stageOutput))) return false;
    if (FAILED(build.backend.SetInput(e, 1, build.current))) return false;
    // The weight is held within [0, 1].
    if (FAILED(SetFloatProperty(build.backend, e, kCrossFadeWeight, Clamp(weight, 0, 1)))) return false;
    TakeEffectOutput(build.backend, e, build.current);
    return true;
}

std::vector<float> BuildVibranceLut(float strength, int n) {
    // Fewer than two entries per axis would divide by zero in step.
    if (n < 2) n = 2;
    std::vector<float> table(static_cast<size_t>(n) * n * n * 4, 0.0f);
    const float step = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                const float rgb[3] = {i * step, j * step, k * step};
                const float mx = std::max({rgb[0], rgb[1], rgb[2]});
                const float mn = std::min({rgb[0], rgb[1], rgb[2]});
                // Saturation is (max - min) / max; black counts as 0.
                const float sat = mx > 0 ? (mx - mn) / mx : 0.0f;
                const float m = kLuma[0] * rgb[0] + kLuma[1] * rgb[1] + kLuma[2] * rgb[2];
                // Positive strength lifts dull colours most; negative takes most from saturated ones.
                const float o = strength > 0 ? 1.2f * strength * (1 - sat) * (1 - sat) : (0.6f * sat + 0.4f) * strength;
                // Red is the outermost index and blue the fastest, matching the strides in
                // LinkVibrance.
                float* entry = &table[((static_cast<size_t>(i) * n + j) * n + k) * 4];
                for (int c = 0; c < 3; ++c) entry[c] = Clamp(m + (rgb[c] - m) * (1 + o), 0, 1);
                entry[3] = 1;
            }
        }
    }
    return table;
}

bool BuildEffectGraph(EffectBackend& backend, const EffectImageRef& source, float width, float height,
                      const Recipe& recipe, EffectCache& cache, EffectGraphResult& result, int32_t key,
                      bool applyGeometry, bool applyCrop, float opacity) {
    // The backend's own address is the identity, so switching backends resets the cache.
    return Build(backend, &backend, source, width, height, recipe, cache, result, key, applyGeometry, applyCrop,
                 opacity);
}

bool BuildEffectGraph(ID2D1DeviceContext* context, ID2D1Bitmap* source, float width, float height,
                      const Recipe& recipe, EffectCache& cache, EffectGraphResult& result, int32_t key,
                      bool applyGeometry, bool applyCrop, float opacity) {
    result.image.reset();
    result.effectNames.clear();
    if (!context || !source || !(width > 0) || !(height > 0)) return false;
    // Also taken when the cache has no backend yet, such as a fresh cache or one whose backend
    // could not be created.
    if (cache.context != context || cache.key != key || !cache.backend) {
        // A new context or a device reset: nothing made for the old one is reused.
        cache.DropObjects();
        cache.backend = CreateEffectBackend(context);
        cache.context = context;
        cache.key = key;
    }
    // CreateEffectBackend can hand back null, and then there is nothing to build on.
    if (!cache.backend) return false;
    EffectImageRef image;
    if (FAILED(cache.backend->SourceBitmap(source, &image)) || !image) return false;
    return Build(*cache.backend, context, image, width, height, recipe, cache, result, key, applyGeometry, applyCrop,
                 opacity);
}

bool DrawEffectResult(ID2D1DeviceContext* context, const EffectGraphResult& result, const D2D1_RECT_F& destination,
                      D2D1_INTERPOLATION_MODE interpolation) {
    // Returns true with nothing drawn, as the header allows for a missing image or an empty size.
    if (!context || !result.image || !result.backend || !(result.width > 0) || !(result.height > 0)) return true;
    Microsoft::WRL::ComPtr<ID2D1Image> image;
    if (FAILED(result.backend->ChainOutput(result.image, image.GetAddressOf())) || !image) return false;
    D2D1_MATRIX_3X2_F saved;
    context->GetTransform(&saved);
    // Example: a 1000 x 500 output drawn into a 200 x 100 destination scales by 0.2 on both axes.
    const float sx = (destination.right - destination.left) / result.width;
    const float sy = (destination.bottom - destination.top) / result.height;
    // Scaled first, then placed, then whatever transform the caller had set.
    const D2D1::Matrix3x2F placed = D2D1::Matrix3x2F::Scale(sx, sy) *
                                    D2D1::Matrix3x2F::Translation(destination.left, destination.top) *
                                    *D2D1::Matrix3x2F::ReinterpretBaseType(&saved);
    context->SetTransform(placed);
    const D2D1_RECT_F imageRect = D2D1::RectF(0, 0, result.width, result.height);
    context->DrawImage(image.Get(), nullptr, &imageRect, interpolation, D2D1_COMPOSITE_MODE_SOURCE_OVER);
    // Puts back the caller's transform, so later drawing is unaffected.
    context->SetTransform(saved);
    return true;
}

std::array<float, 20> SaturationColorMatrix(float s, float bw, float neutral, float warmth) {
    float sat[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sat[i][j] = (1 - s) * kLuma[i] + (i == j ? s : 0);
    std::array<float, 20> m{};
    for (int i = 0; i < 3; ++i) {
        // Because the luma weights sum to 1, this reduces to neutral x kLuma[i] whatever s is. So
        // bw 1 with neutral 1 outputs luma in every channel.
        const float grey = neutral * (sat[i][0] * kLuma[0] + sat[i][1] * kLuma[1] + sat[i][2] * kLuma[2]);
        for (int j = 0; j < 3; ++j) m[i * 4 + j] = (1 - bw) * sat[i][j] + bw * grey;
    }
    // Alpha passes through unchanged.
    m[3 * 4 + 3] = 1;
    // Row 4 is the constant offset. Example: bw 1 with warmth 1 adds 0.05 to red and 0.01 to green
    // and takes 0.05 from blue.
    m[4 * 4 + 0] = 0.05f * bw * warmth;
    m[4 * 4 + 1] = 0.01f * bw * warmth;
    m[4 * 4 + 2] = -0.05f * bw * warmth;
    return m;
}
