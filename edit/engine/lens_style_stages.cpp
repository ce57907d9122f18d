// The stages that read their sliders straight from the recipe: lens distortion
// and perspective at the head of the chain, gamma, hue and tint after the tone
// stages, blurs and styles after sharpening. Every failure to make an effect,
// an image or to set a property fails the whole build.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph_properties.h"
#include "edit/engine/effect_graph_stages.h"
#include "edit/engine/lens_style_numbers.h"
#include "edit/engine/recipe.h"

namespace {

// Indexes into cache.extra, one cached effect per slot, so each stage keeps its own effect across
// builds; two stages sharing a value would share an effect.
enum ExtraSlot : int {
    kLensScale = 0,
    kLensBorder = 1,
    kLensDisplacement = 2,
    kLensCrop = 3,
    kPerspective = 4,
    kPerspectiveCrop = 5,
    kGamma = 6,
    kHue = 7,
    kTint = 8,
    kSepia = 9,
    kInvert = 10,
    kInvertFade = 11,
    kPosterize = 12,
    kPosterizeFade = 13,
    kEmboss = 14,
    kEmbossFade = 15,
    kEdges = 16,
    kEdgesFade = 17,
    kGaussianBlur = 18,
    kDirectionalBlur = 19,
};

// Does not wire any input; stages that read the current image go through OnCurrent.
EffectRef Extra(EffectGraphBuild& b, int slot, REFCLSID effectClass) {
    return b.Cached(b.cache.extra[slot], effectClass);
}

// The effect in extra[slot] with current as its input; null when it cannot be made.
EffectRef OnCurrent(EffectGraphBuild& b, int slot, REFCLSID effectClass) {
    EffectRef e = Extra(b, slot, effectClass);
    // A failed SetInput is reported as null, so callers handle a missing effect and an unwired one
    // alike.
    if (!e || FAILED(b.backend.SetInput(e, 0, b.current))) return nullptr;
    return e;
}

// The lens map for the source size and amount, made again only when one of them changed.
bool UpdateLensMap(EffectGraphBuild& b, float lensdist) {
    EffectCache& cache = b.cache;
    // Reuse needs the same width, height and exactly equal float amount; any change rebuilds the
    // whole map.
    if (cache.lensMap && cache.lensMapWidth == b.width && cache.lensMapHeight == b.height &&
        cache.lensMapAmount == lensdist)
        return true;
    const std::vector<float> map = BuildLensMap(b.width, b.height, lensdist);
    EffectImageRef made;
    // Uploaded as 256 x 256 with a row pitch of 256 * 4 floats, 4096 bytes.
    if (FAILED(b.backend.CreateImage(MemoryImageFormat::kRgbaFloatAlphaIgnored, kLensMapSide, kLensMapSide, map.data(),
                                     kLensMapPitch, &made)) ||
        !made)
        return false;
    // The cache fields change only after the image exists, so a failed upload keeps the old map
    // and its keys together.
    cache.lensMap = std::move(made);
    cache.lensMapWidth = b.width;
    cache.lensMapHeight = b.height;
    cache.lensMapAmount = lensdist;
    return true;
}

// Each output pixel p shows the photo at c + (p - c) * f / s, c the centre: the
// map, stretched over the photo, holds that displacement over the diagonal.
bool AppendLensDistortion(EffectGraphBuild& b, float lensdist) {
    if (!UpdateLensMap(b, lensdist)) return false;
    const float w = b.width, h = b.height;
    // The scale stretches the map over the photo; the border clamps the current image, so samples
    // shifted past its edge repeat the edge; the displacement reads the stretched map to shift the
    // sampling.
    EffectRef scale = Extra(b, kLensScale, CLSID_D2D1Scale);
    EffectRef border = OnCurrent(b, kLensBorder, CLSID_D2D1Border);
    EffectRef displacement = Extra(b, kLensDisplacement, CLSID_D2D1DisplacementMap);
    if (!scale || !border || !displacement) return false;
    // The displacement scale is the diagonal, undoing the division BuildLensMap applied; a 3000 x
    // 4000 photo gives 5000.
    const float diag = std::sqrt(w * w + h * h);
    if (!AllSucceeded({
            b.backend.SetInput(scale, 0, b.cache.lensMap),
            SetVector2Property(b.backend, scale, d2dx::kScaleScale, w / kLensMapSide, h / kLensMapSide),
            SetEnumProperty(b.backend, scale, d2dx::kScaleInterpolationMode, d2dx::kScaleInterpolationLinear),
            SetEnumProperty(b.backend, scale, d2dx::kScaleBorderMode, D2D1_BORDER_MODE_HARD),
            // The map's fractions of the diagonal need more than 8 bits to land on the right pixel.
            SetEnumProperty(b.backend, scale, D2D1_PROPERTY_PRECISION, D2D1_BUFFER_PRECISION_32BPC_FLOAT),
            SetEnumProperty(b.backend, border, D2D1_BORDER_PROP_EDGE_MODE_X, D2D1_BORDER_EDGE_MODE_CLAMP),
            SetEnumProperty(b.backend, border, D2D1_BORDER_PROP_EDGE_MODE_Y, D2D1_BORDER_EDGE_MODE_CLAMP),
            b.backend.SetInput(displacement, 0, b.backend.Output(border)),
            b.backend.SetInput(displacement, 1, b.backend.Output(scale)),
            SetFloatProperty(b.backend, displacement, D2D1_DISPLACEMENTMAP_PROP_SCALE, diag),
            SetEnumProperty(b.backend, displacement, D2D1_DISPLACEMENTMAP_PROP_X_CHANNEL_SELECT, D2D1_CHANNEL_SELECTOR_R),
            SetEnumProperty(b.backend, displacement, D2D1_DISPLACEMENTMAP_PROP_Y_CHANNEL_SELECT, D2D1_CHANNEL_SELECTOR_G),
        }))
        return false;
    // The displaced image becomes current before the crop stage, which takes its own slot and the
    // photo's size.
    TakeEffectOutput(b.backend, displacement, b.current);
    if (!AppendCropStage(b, kLensCrop, w, h)) return false;
    AppendStageName(b.effectNames, L"LensDistortion(DisplacementMap)");
    return true;
}

// The 3D transform takes the current image with the matrix from PerspectiveMatrix, cubic
// interpolation and a hard border, then a crop stage at the photo's size follows.
bool AppendPerspective(EffectGraphBuild& b, float persph, float perspv) {
    EffectRef e = OnCurrent(b, kPerspective, CLSID_D2D13DTransform);
    if (!e) return false;
    const std::array<float, 16> matrix = PerspectiveMatrix(b.width, b.height, persph, perspv);
    if (!AllSucceeded({
            SetMatrixProperty(b.backend, e, d2dx::k3DTransformTransformMatrix, D2D1_PROPERTY_TYPE_MATRIX_4X4,
                              matrix.data(), 16),
            SetEnumProperty(b.backend, e, d2dx::k3DTransformInterpolationMode, d2dx::k3DTransformInterpolationCubic),
            SetEnumProperty(b.backend, e, d2dx::k3DTransformBorderMode, D2D1_BORDER_MODE_HARD),
        }))
        return false;
    TakeEffectOutput(b.backend, e, b.current);
    // The crop uses b.width and b.height, the same size the matrix was built for.
    if (!AppendCropStage(b, kPerspectiveCrop, b.width, b.height)) return false;
    AppendStageName(b.effectNames, L"Perspective(3DTransform)");
    return true;
}

// A stage whose effect takes the current image and whose output becomes current.
bool Finish(EffectGraphBuild& b, const EffectRef& e, bool propertiesSet, const wchar_t* name) {
    if (!propertiesSet) return false;
    TakeEffectOutput(b.backend, e, b.current);
    AppendStageName(b.effectNames, name);
    return true;
}

// A style effect on the current image, blended with it by amount through a CrossFade.
bool FinishBlended(EffectGraphBuild& b, const EffectRef& e, bool propertiesSet, int fadeSlot, float amount,
                   const wchar_t* name) {
    if (!propertiesSet || !AppendCrossFadeStage(b, fadeSlot, e, amount)) return false;
    AppendStageName(b.effectNames, name);
    return true;
}

}  // namespace

// Lens distortion comes first, then perspective, each left out when its amount is within
// kStageThreshold of zero.
bool AppendLensStages(EffectGraphBuild& b) {
    const float lensdist = StageAmount(b.recipe, L"lensdist");
    // Only the magnitude is tested, so negative amounts still add the stage.
    if (std::fabs(lensdist) > kStageThreshold && !AppendLensDistortion(b, lensdist)) return false;
    const float persph = StageAmount(b.recipe, L"persph"), perspv = StageAmount(b.recipe, L"perspv");
    // Perspective takes the current image, which already holds the lens stage when that ran.
    if (HasPerspective(persph, perspv) && !AppendPerspective(b, persph, perspv)) return false;
    return true;
}

// Gamma, hue rotation and tint, in that order, each skipped when neutral; any failing stage fails
// the build.
bool AppendEffectStages(EffectGraphBuild& b) {
    const float gamma = StageAmount(b.recipe, L"gamma");
    if (std::fabs(gamma) > kStageThreshold) {
        EffectRef e = OnCurrent(b, kGamma, CLSID_D2D1GammaTransfer);
        const float exponent = GammaExponent(gamma);
        // Finish is reached only when e exists; all three channels share one exponent, e.g. gamma
        // 0.5 gives about 0.707.
        if (!e || !Finish(b, e,
                          AllSucceeded({
                              SetFloatProperty(b.backend, e, D2D1_GAMMATRANSFER_PROP_RED_EXPONENT, exponent),
                              SetFloatProperty(b.backend, e, D2D1_GAMMATRANSFER_PROP_GREEN_EXPONENT, exponent),
                              SetFloatProperty(b.backend, e, D2D1_GAMMATRANSFER_PROP_BLUE_EXPONENT, exponent),
                          }),
                          L"GammaTransfer"))
            return false;
    }
    const float hue = StageAmount(b.recipe, L"hue");
    if (std::fabs(hue) > kStageThreshold) {
        EffectRef e = OnCurrent(b, kHue, CLSID_D2D1HueRotation);
        // The hue is folded into 0..360 before it is set as the rotation angle.
        if (!e || !Finish(b, e, SUCCEEDED(SetFloatProperty(b.backend, e, d2dx::kHueRotationAngle, HueAngle(hue))),
                          L"HueRotation"))
            return false;
    }
    const float tint = StageAmount(b.recipe, L"tintamt");
    // Only positive amounts add the stage; a negative tint leaves it out.
    if (tint > kStageThreshold) {
        EffectRef e = OnCurrent(b, kTint, d2dx::CLSID_D2D1Tint);
        // The hue comes from StoredSlider, so its section switch is ignored; only the amount
        // decides the stage.
        const std::array<float, 4> c = TintColor(tint, StoredSlider(b.recipe, L"tinthue"));
        if (!e || !Finish(b, e, SUCCEEDED(SetVector4Property(b.backend, e, d2dx::kTintColor, c[0], c[1], c[2], c[3])),
                          L"Tint"))
            return false;
    }
    return true;
}

// Gaussian blur, motion blur and sepia replace the current image; invert, posterize, emboss and
// edges are cross-faded with it by their amounts, each stage only above kStageThreshold.
bool AppendBlurStyleStages(EffectGraphBuild& b) {
    const Recipe& r = b.recipe;
    const float blur = StageAmount(r, L"blur"), motion = StageAmount(r, L"motion"), sepia = StageAmount(r, L"sepia");
    const float invert = StageAmount(r, L"invert"), poster = StageAmount(r, L"poster");
    const float emboss = StageAmount(r, L"emboss"), edges = StageAmount(r, L"edges");
    // Computed once from the build size, so previews and exports scale alike.
    const BlurStyleNumbers n = BlurStyleNumbersFor(b.width, b.height, blur, motion, poster);
    if (blur > kStageThreshold) {
        EffectRef e = OnCurrent(b, kGaussianBlur, CLSID_D2D1GaussianBlur);
        if (!e || !Finish(b, e,
                          AllSucceeded({
                              SetFloatProperty(b.backend, e, D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, n.blurDeviation),
                              SetEnumProperty(b.backend, e, D2D1_GAUSSIANBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD),
                          }),
                          L"GaussianBlur"))
            return false;
    }
    if (motion > kStageThreshold) {
        // The angle from motionangle is read as stored, whatever its section switch.
        EffectRef e = OnCurrent(b, kDirectionalBlur, CLSID_D2D1DirectionalBlur);
        if (!e || !Finish(b, e,
                          AllSucceeded({
                              SetFloatProperty(b.backend, e, D2D1_DIRECTIONALBLUR_PROP_STANDARD_DEVIATION,
                                               n.motionDeviation),
                              SetFloatProperty(b.backend, e, D2D1_DIRECTIONALBLUR_PROP_ANGLE,
                                               StoredSlider(r, L"motionangle")),
                              SetEnumProperty(b.backend, e, D2D1_DIRECTIONALBLUR_PROP_BORDER_MODE, D2D1_BORDER_MODE_HARD),
                          }),
                          L"DirectionalBlur"))
            return false;
    }
    if (sepia > kStageThreshold) {
        EffectRef e = OnCurrent(b, kSepia, d2dx::CLSID_D2D1Sepia);
        // Sepia takes the slider itself as its intensity rather than a cross-fade.
        if (!e || !Finish(b, e, SUCCEEDED(SetFloatProperty(b.backend, e, d2dx::kSepiaIntensity, sepia)), L"Sepia"))
            return false;
    }
    if (invert > kStageThreshold) {
        EffectRef e = OnCurrent(b, kInvert, d2dx::CLSID_D2D1Invert);
        // Invert has no properties to set, so propertiesSet is true and the amount acts only
        // through the cross-fade.
        if (!e || !FinishBlended(b, e, true, kInvertFade, invert, L"Invert")) return false;
    }
    if (poster > kStageThreshold) {
        EffectRef e = OnCurrent(b, kPosterize, d2dx::CLSID_D2D1Posterize);
        // The same level count is set on red, green and blue.
        if (!e || !FinishBlended(b, e,
                                 AllSucceeded({
                                     SetUintProperty(b.backend, e, d2dx::kPosterizeRedValueCount, n.posterLevels),
                                     SetUintProperty(b.backend, e, d2dx::kPosterizeGreenValueCount, n.posterLevels),
                                     SetUintProperty(b.backend, e, d2dx::kPosterizeBlueValueCount, n.posterLevels),
                                 }),
                                 kPosterizeFade, poster, L"Posterize"))
            return false;
    }
    if (emboss > kStageThreshold) {
        EffectRef e = OnCurrent(b, kEmboss, d2dx::CLSID_D2D1Emboss);
        // The emboss direction comes from embossangle as stored, and the height grows with the
        // photo's size.
        if (!e || !FinishBlended(b, e,
                                 AllSucceeded({
                                     SetFloatProperty(b.backend, e, d2dx::kEmbossHeight, n.embossHeight),
                                     SetFloatProperty(b.backend, e, d2dx::kEmbossDirection,
                                                      StoredSlider(r, L"embossangle")),
                                 }),
                                 kEmbossFade, emboss, L"Emboss"))
            return false;
    }
    if (edges > kStageThreshold) {
        EffectRef e = OnCurrent(b, kEdges, d2dx::CLSID_D2D1EdgeDetection);
        // Strength is fixed at 1 and the overlay is off, so the slider acts only through the
        // cross-fade amount.
        if (!e || !FinishBlended(b, e,
                                 AllSucceeded({
                                     SetFloatProperty(b.backend, e, d2dx::kEdgeDetectionStrength, 1.0f),
                                     SetFloatProperty(b.backend, e, d2dx::kEdgeDetectionBlurRadius, n.edgeBlurRadius),
                                     SetBoolProperty(b.backend, e, d2dx::kEdgeDetectionOverlayEdges, false),
                                 }),
                                 kEdgesFade, edges, L"EdgeDetection"))
            return false;
    }
    return true;
}
