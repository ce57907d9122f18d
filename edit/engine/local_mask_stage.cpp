// The local masks of the effect graph: per mask, a copy of the current image
// adjusted by the mask's own effects, laid over the current image through the
// mask's weight (weight x adjusted + (1 - weight) x current).
#include <cstdint>
#include <string>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph_properties.h"
#include "edit/engine/effect_graph_stages.h"
#include "edit/engine/local_mask_weights.h"
#include "edit/engine/recipe.h"

namespace {

// AddLocalAdjustments walks the recipe's masks in order and, for each non-empty mask with an
// amount, refreshes that mask's weight bitmap, builds the mask's adjustment chain on a copy of
// b.current and composites the result back into b.current. Each mask therefore builds on the image
// the previous mask left. State lives in b.cache.masks, indexed by mask position: each entry keeps
// the weight bitmap with its key and one effect per MaskSlot, which also offsets the refusal codes
// from kMaskRefusalBase. The bitmap must be updated before compositing, because
// CompositeThroughMask reads entry.maskBitmap.
enum MaskSlot : int {
    kMaskBorder = 0,
    kMaskExposure = 1,
    kMaskHighlightsShadows = 2,
    kMaskContrast = 3,
    kMaskTemperatureTint = 4,
    kMaskColorMatrix = 5,
    kMaskSharpen = 6,
    kMaskScaling = 7,
    kMaskAlpha = 8,
    kMaskComposite = 9,
};

// The mask's weight bitmap, made again only when its key changed. False when it cannot be made.
bool UpdateMaskBitmap(EffectGraphBuild& b, const LocalMask& mask, MaskBitmapSize size, LocalMaskEffects& entry) {
    // The key is built before the check but moved into entry.maskKey only after the image is made.
    std::wstring key = MaskBitmapKey(mask, size);
    if (entry.maskBitmap && entry.maskKey == key) return true;
    const std::vector<uint8_t> pixels = MaskWeightPixels(mask, b.width, b.height, size);
    // Clearing first means a failed creation leaves no stale bitmap paired with the old key, so
    // the next build tries again.
    entry.maskBitmap.reset();
    entry.maskKey.clear();
    EffectImageRef made;
    // The row pitch of width * 4 bytes matches the layout MaskWeightPixels writes; a call that
    // reports success but yields no image also counts as failure.
    if (FAILED(b.backend.CreateImage(MemoryImageFormat::kBgra8Premultiplied, static_cast<uint32_t>(size.width),
                                     static_cast<uint32_t>(size.height), pixels.data(),
                                     static_cast<uint32_t>(size.width) * 4, &made)) ||
        !made)
        return false;
    entry.maskBitmap = std::move(made);
    entry.maskKey = std::move(key);
    return true;
}

// The mask's adjustments on a copy of the current image. An effect that cannot
// be made is left out; so is one whose properties or input were refused, which
// would otherwise draw its defaults as if they were the mask's amounts.
EffectImageRef AdjustedImage(EffectGraphBuild& b, const LocalMask& mask, LocalMaskEffects& entry) {
    const LocalAdjustmentValues v = LocalAdjustmentsOf(mask);
    EffectBackend& be = b.backend;
    // Each linked effect replaces adjusted with its own output, so the effects chain in the order
    // below. With no flag set, the function returns b.current itself.
    EffectImageRef adjusted = b.current;
    // A null effect from b.Cached skips that adjustment with no report.
    auto effect = [&](int slot, REFCLSID effectClass) { return b.Cached(entry.effects[slot], effectClass); };
    // When the properties or the input are refused, the refusal is reported as kMaskRefusalBase +
    // slot (a refused contrast reports kMaskRefusalBase + 3) and adjusted keeps its previous
    // value, so the chain bypasses the effect.
    auto link = [&](int slot, const EffectRef& e, bool written) {
        if (!written || FAILED(be.SetInput(e, 0, adjusted))) {
            ReportRefusedWrite(kMaskRefusalBase + slot);
            return;
        }
        TakeEffectOutput(be, e, adjusted);
    };
    // Border runs first so the effects that read neighbouring pixels see clamped edges;
    // LocalAdjustmentsOf sets it only when highlights/shadows or sharpen is on.
    if (v.border) {
        if (EffectRef e = effect(kMaskBorder, CLSID_D2D1Border))
            link(kMaskBorder, e,
                 AllSucceeded({
                     SetEnumProperty(be, e, D2D1_BORDER_PROP_EDGE_MODE_X, D2D1_BORDER_EDGE_MODE_CLAMP),
                     SetEnumProperty(be, e, D2D1_BORDER_PROP_EDGE_MODE_Y, D2D1_BORDER_EDGE_MODE_CLAMP),
                 }));
    }
    if (v.exposure) {
        if (EffectRef e = effect(kMaskExposure, d2dx::CLSID_D2D1Exposure))
            link(kMaskExposure, e, SUCCEEDED(SetFloatProperty(be, e, d2dx::kExposureValue, v.exposureValue)));
    }
    if (v.highlightsShadows) {
        if (EffectRef e = effect(kMaskHighlightsShadows, d2dx::CLSID_D2D1HighlightsShadows))
            link(kMaskHighlightsShadows, e,
                 AllSucceeded({
                     SetFloatProperty(be, e, d2dx::kHighlightsShadowsHighlights, v.highlights),
                     SetFloatProperty(be, e, d2dx::kHighlightsShadowsShadows, v.shadows),
                     SetEnumProperty(be, e, d2dx::kHighlightsShadowsInputGamma, d2dx::kInputGammaSrgb),
                 }));
    }
    if (v.contrast) {
        if (EffectRef e = effect(kMaskContrast, d2dx::CLSID_D2D1Contrast))
            link(kMaskContrast, e, SUCCEEDED(SetFloatProperty(be, e, d2dx::kContrastContrast, v.contrastValue)));
    }
    if (v.temperatureTint) {
        if (EffectRef e = effect(kMaskTemperatureTint, d2dx::CLSID_D2D1TemperatureTint))
            link(kMaskTemperatureTint, e,
                 AllSucceeded({
                     SetFloatProperty(be, e, d2dx::kTemperatureTintTemperature, v.temperature),
                     SetFloatProperty(be, e, d2dx::kTemperatureTintTint, v.tint),
                 }));
    }
    if (v.saturation) {
        if (EffectRef e = effect(kMaskColorMatrix, CLSID_D2D1ColorMatrix)) {
            // The 20 floats fill the 5x4 matrix set on the next lines.
            const std::array<float, 20> m = SaturationColorMatrix(v.saturationScale);
            link(kMaskColorMatrix, e,
                 AllSucceeded({
                     SetMatrixProperty(be, e, D2D1_COLORMATRIX_PROP_COLOR_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_5X4, m.data(),
                                       20),
                     SetBoolProperty(be, e, D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, true),
                 }));
        }
    }
    if (v.sharpen) {
        if (EffectRef e = effect(kMaskSharpen, d2dx::CLSID_D2D1Sharpen))
            link(kMaskSharpen, e,
                 AllSucceeded({
                     SetFloatProperty(be, e, d2dx::kSharpenSharpness, v.sharpness),
                     SetFloatProperty(be, e, d2dx::kSharpenThreshold, 0.0f),
                 }));
    }
    return adjusted;
}

// The weight bitmap stretched onto the photo, the adjusted copy masked by it and
// drawn over the current image. False when one of the three cannot be made.
bool CompositeThroughMask(EffectGraphBuild& b, MaskBitmapSize size, LocalMaskEffects& entry,
                          const EffectImageRef& adjusted) {
    EffectRef scaling = b.Cached(entry.effects[kMaskScaling], CLSID_D2D12DAffineTransform);
    EffectRef alpha = b.Cached(entry.effects[kMaskAlpha], d2dx::CLSID_D2D1AlphaMask);
    EffectRef composite = b.Cached(entry.effects[kMaskComposite], CLSID_D2D1Composite);
    if (!scaling || !alpha || !composite) return false;
    const float matrix[6] = {b.width / size.width, 0, 0, b.height / size.height, 0, 0};
    // The alpha mask takes the adjusted image as input 0 and the stretched weights as input 1; the
    // composite draws that masked result (input 1) over the current image (input 0). Any refused
    // step fails the whole mask.
    if (FAILED(b.backend.SetInput(scaling, 0, entry.maskBitmap)) ||
        FAILED(SetMatrixProperty(b.backend, scaling, D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX,
                                 D2D1_PROPERTY_TYPE_MATRIX_3X2, matrix, 6)) ||
        FAILED(SetEnumProperty(b.backend, scaling, D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE,
                               D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_LINEAR)) ||
        FAILED(b.backend.SetInput(alpha, 0, adjusted)) ||
        FAILED(b.backend.SetInput(alpha, 1, b.backend.Output(scaling))) ||
        FAILED(b.backend.SetInput(composite, 0, b.current)) ||
        FAILED(b.backend.SetInput(composite, 1, b.backend.Output(alpha))))
        return false;
    // b.current becomes the composite's output, so later masks and stages build on it.
    TakeEffectOutput(b.backend, composite, b.current);
    return b.current != nullptr;
}

}  // namespace

bool AddLocalAdjustments(EffectGraphBuild& b) {
    const std::vector<LocalMask>& masks = b.recipe.masks;
    // With no masks the stage adds nothing and succeeds.
    if (masks.empty()) return true;
    // The cache only grows; entries beyond the current mask count are kept but not used here.
    if (b.cache.masks.size() < masks.size()) b.cache.masks.resize(masks.size());
    // One bitmap size serves every mask, since it depends only on the photo's dimensions.
    const MaskBitmapSize size = MaskBitmapSizeFor(b.width, b.height);
    for (size_t i = 0; i < masks.size(); ++i) {
        const LocalMask& mask = masks[i];
        // Empty slots and masks without amounts leave their cache entry untouched and add no stage
        // name.
        if (mask.kind == 0 || !MaskHasAmounts(mask)) continue;
        LocalMaskEffects& entry = b.cache.masks[i];
        // A failure ends the stage at once; b.current keeps the composites of the masks before it.
        if (!UpdateMaskBitmap(b, mask, size, entry)) return false;
        const EffectImageRef adjusted = AdjustedImage(b, mask, entry);
        if (!CompositeThroughMask(b, size, entry, adjusted)) return false;
        // The stage name is added only once the mask's composite has succeeded.
        AppendStageName(b.effectNames, LocalMaskStageName(mask));
    }
    return true;
}
