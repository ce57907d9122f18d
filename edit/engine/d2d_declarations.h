/*
 * Supplies the effect code with three things the system headers here do not declare: class GUIDs
 * to pass to ID2D1DeviceContext::CreateEffect, property indices to pass to ID2D1Effect::SetValue,
 * and enough of the context interface chain that a pointer returned by QueryInterface for
 * IID_ID2D1DeviceContext2 can call CreateLookupTable3D through the right vtable slot.
 * kPipelineEffects joins the GUIDs declared here with those the system headers do declare, so the
 * backend probe can create each class and name the one that fails. The inline constexpr variables
 * have a single definition that every including file shares, so there is nothing to define or link
 * elsewhere.
 */
#pragma once
// What mingw-w64 10's Direct2D headers lack and the edit pipeline uses: the
// CLSIDs of the Windows 10 built-in effects, their property indices, the 3D
// lookup-table interfaces and ID2D1DeviceContext1/2 in their vtable order.
// Values are those of the public Direct2D documentation (built-in effect pages,
// ID2D1DeviceContext2, ID2D1LookupTable3D); a wrong one fails only on Windows.
#include <windows.h>
#include <d2d1_1.h>
#include <d2d1effects.h>

#include <cstdint>

namespace d2dx {

// Effect classes absent from mingw's d2d1effects.h.
inline constexpr GUID CLSID_D2D1Exposure = {0xb56c8cfa, 0xf634, 0x41ee, {0xbe, 0xe0, 0xff, 0xa6, 0x17, 0x10, 0x60, 0x04}};
inline constexpr GUID CLSID_D2D1HighlightsShadows = {0xcadc8384, 0x323f, 0x4c7e, {0xa3, 0x61, 0x2e, 0x2b, 0x24, 0xdf, 0x6e, 0xe4}};
inline constexpr GUID CLSID_D2D1Contrast = {0xb648a78a, 0x0ed5, 0x4f80, {0xa9, 0x4a, 0x8e, 0x82, 0x5a, 0xca, 0x6b, 0x77}};
inline constexpr GUID CLSID_D2D1TemperatureTint = {0x89176087, 0x8af9, 0x4a08, {0xae, 0xb1, 0x89, 0x5f, 0x38, 0xdb, 0x17, 0x66}};
// The effect whose table comes from ID2D1DeviceContext2::CreateLookupTable3D below; the backend
// hands it that table as an IUnknown property at kLookupTable3DLut.
inline constexpr GUID CLSID_D2D1LookupTable3D = {0x349e0eda, 0x0088, 0x4a79, {0x9c, 0xa3, 0xc7, 0xe3, 0x00, 0x20, 0x20, 0x20}};
inline constexpr GUID CLSID_D2D1Sharpen = {0xc9b887cb, 0xc5ff, 0x4dc5, {0x97, 0x79, 0x27, 0x3d, 0xcf, 0x41, 0x7c, 0x7d}};
inline constexpr GUID CLSID_D2D1Vignette = {0xc00c40be, 0x5e67, 0x4ca3, {0x95, 0xb4, 0xf4, 0xb0, 0x2c, 0x11, 0x51, 0x35}};
inline constexpr GUID CLSID_D2D1Opacity = {0x811d79a4, 0xde28, 0x4454, {0x80, 0x94, 0xc6, 0x46, 0x85, 0xf8, 0xbd, 0x4c}};
inline constexpr GUID CLSID_D2D1Tint = {0x36312b17, 0xf7dd, 0x4014, {0x91, 0x5d, 0xff, 0xca, 0x76, 0x8c, 0xf2, 0x11}};
inline constexpr GUID CLSID_D2D1Sepia = {0x3a1af410, 0x5f1d, 0x4dbe, {0x84, 0xdf, 0x91, 0x5d, 0xa7, 0x9b, 0x71, 0x53}};
inline constexpr GUID CLSID_D2D1Invert = {0xe0c3784d, 0xcb39, 0x4e84, {0xb6, 0xfd, 0x6b, 0x72, 0xf0, 0x81, 0x02, 0x63}};
inline constexpr GUID CLSID_D2D1Posterize = {0x2188945e, 0x33a3, 0x4366, {0xb7, 0xbc, 0x08, 0x6b, 0xd0, 0x2d, 0x08, 0x84}};
inline constexpr GUID CLSID_D2D1Emboss = {0xb1c5eb2b, 0x0348, 0x43f0, {0x81, 0x07, 0x49, 0x57, 0xca, 0xcb, 0xa2, 0xae}};
inline constexpr GUID CLSID_D2D1EdgeDetection = {0xeff583ca, 0xcb07, 0x4aa9, {0xac, 0x5d, 0x2c, 0xc4, 0x4c, 0x76, 0x46, 0x0f}};
inline constexpr GUID CLSID_D2D1CrossFade = {0x12f575e8, 0x4db1, 0x485f, {0x9a, 0x84, 0x03, 0xa0, 0x7d, 0xd3, 0x82, 0x9f}};
inline constexpr GUID CLSID_D2D1AlphaMask = {0xc80ecff0, 0x3fd5, 0x4f05, {0x83, 0x28, 0xc5, 0xd1, 0x72, 0x4b, 0x4f, 0x0a}};

// Used only with QueryInterface; a context that answers IID_ID2D1DeviceContext2 is then called
// through the struct of that name at the end of this file.
inline constexpr GUID IID_ID2D1DeviceContext1 = {0xd37f57e4, 0x6908, 0x459f, {0xa1, 0x99, 0xe7, 0x2f, 0x24, 0xf7, 0x99, 0x87}};
inline constexpr GUID IID_ID2D1DeviceContext2 = {0x394ea6a3, 0x0c34, 0x4321, {0x95, 0x0b, 0x6c, 0xa2, 0x0f, 0x0b, 0xe6, 0xc7}};
inline constexpr GUID IID_ID2D1LookupTable3D = {0x53dd9855, 0xa3b0, 0x4d5b, {0x82, 0xe1, 0x26, 0xe2, 0x5c, 0x5e, 0x57, 0x97}};

// Property indices of the effects whose enums mingw lacks (each effect's page).
enum : uint32_t {
    // Indices start again at 0 for every effect, so a constant means something only when passed to
    // SetValue on the effect its prefix names. The enum is unscoped and anonymous, which allows
    // the repeated values and lets each name convert to uint32_t without a cast.
    kExposureValue = 0,                                            // D2D1_EXPOSURE_PROP_EXPOSURE_VALUE
    kHighlightsShadowsHighlights = 0, kHighlightsShadowsShadows = 1, kHighlightsShadowsClarity = 2,
    kHighlightsShadowsInputGamma = 3, kHighlightsShadowsMaskBlurRadius = 4,
    // The Brightness, HueRotation, Scale and 3DTransform classes come from the system headers
    // (kPipelineEffects names them without d2dx); only their indices are given here.
    kBrightnessWhitePoint = 0, kBrightnessBlackPoint = 1,           // D2D1_BRIGHTNESS_PROP
    kContrastContrast = 0, kContrastClampInput = 1,
    kTemperatureTintTemperature = 0, kTemperatureTintTint = 1,
    kLookupTable3DLut = 0, kLookupTable3DAlphaMode = 1,
    kSharpenSharpness = 0, kSharpenThreshold = 1,
    kVignetteColor = 0, kVignetteTransitionSize = 1, kVignetteStrength = 2,
    kOpacityOpacity = 0,
    kHueRotationAngle = 0,                                          // D2D1_HUEROTATION_PROP_ANGLE
    kTintColor = 0, kTintClampOutput = 1,
    kScaleScale = 0, kScaleCenterPoint = 1, kScaleInterpolationMode = 2, kScaleBorderMode = 3, kScaleSharpness = 4,
    k3DTransformInterpolationMode = 0, k3DTransformBorderMode = 1, k3DTransformTransformMatrix = 2,
    kSepiaIntensity = 0, kSepiaAlphaMode = 1,
    kPosterizeRedValueCount = 0, kPosterizeGreenValueCount = 1, kPosterizeBlueValueCount = 2,
    kEmbossHeight = 0, kEmbossDirection = 1,
    kEdgeDetectionStrength = 0, kEdgeDetectionBlurRadius = 1, kEdgeDetectionMode = 2,
    kEdgeDetectionOverlayEdges = 3, kEdgeDetectionAlphaMode = 4,
    kCrossFadeWeight = 0,
};

// D2D1_HIGHLIGHTSHADOWS_INPUT_GAMMA, D2D1_EDGEDETECTION_MODE, D2D1_SCALE_INTERPOLATION_MODE and
// D2D1_3DTRANSFORM_INTERPOLATION_MODE share the numbering of their documentation pages.
enum : uint32_t { kInputGammaLinear = 0, kInputGammaSrgb = 1 };
// Only the values the pipeline sets are named: one interpolation mode each for Scale and
// 3DTransform, and no others from those enums.
enum : uint32_t { kEdgeModeSobel = 0, kEdgeModePrewitt = 1 };
enum : uint32_t { kScaleInterpolationLinear = 1 };        // D2D1_SCALE_INTERPOLATION_MODE_LINEAR
enum : uint32_t { k3DTransformInterpolationCubic = 2 };   // D2D1_3DTRANSFORM_INTERPOLATION_MODE_CUBIC

// The 31 effects of the edit pipeline: the probe creates each of them once.
struct EffectClassName {
    // Points at a class GUID declared here or in the system headers; name is only text for the
    // probe's failure reason, as in "Crop cannot be created (0x88990028)".
    const GUID* clsid;
    const char* name;
};
// DecideEffectBackend walks these entries in order and stops at the first class that fails to
// create, so a failure of an earlier entry hides any later one. The count of 31 in the comment
// above has to change with the entries.
inline constexpr EffectClassName kPipelineEffects[] = {
    {&CLSID_D2D1Border, "Border"}, {&CLSID_D2D1Exposure, "Exposure"},
    {&CLSID_D2D1HighlightsShadows, "HighlightsShadows"}, {&CLSID_D2D1Brightness, "Brightness"},
    {&CLSID_D2D1Contrast, "Contrast"}, {&CLSID_D2D1TemperatureTint, "TemperatureTint"},
    {&CLSID_D2D1LookupTable3D, "LookupTable3D"}, {&CLSID_D2D1ColorMatrix, "ColorMatrix"},
    {&CLSID_D2D1TableTransfer, "TableTransfer"}, {&CLSID_D2D1Sharpen, "Sharpen"},
    {&CLSID_D2D12DAffineTransform, "2DAffineTransform"}, {&CLSID_D2D1Crop, "Crop"},
    {&CLSID_D2D1Vignette, "Vignette"}, {&CLSID_D2D1Opacity, "Opacity"},
    {&CLSID_D2D1GammaTransfer, "GammaTransfer"}, {&CLSID_D2D1HueRotation, "HueRotation"},
    {&CLSID_D2D1Tint, "Tint"}, {&CLSID_D2D1Scale, "Scale"},
    {&CLSID_D2D1DisplacementMap, "DisplacementMap"}, {&CLSID_D2D13DTransform, "3DTransform"},
    {&CLSID_D2D1GaussianBlur, "GaussianBlur"}, {&CLSID_D2D1DirectionalBlur, "DirectionalBlur"},
    {&CLSID_D2D1Sepia, "Sepia"}, {&CLSID_D2D1Invert, "Invert"},
    {&CLSID_D2D1Posterize, "Posterize"}, {&CLSID_D2D1Emboss, "Emboss"},
    {&CLSID_D2D1EdgeDetection, "EdgeDetection"}, {&CLSID_D2D1CrossFade, "CrossFade"},
    {&CLSID_D2D1AlphaMask, "AlphaMask"}, {&CLSID_D2D1Composite, "Composite"},
    {&CLSID_D2D1ArithmeticComposite, "ArithmeticComposite"},
};

// D2DERR_EFFECT_IS_NOT_REGISTERED: what CreateEffect answers for an unknown class.
inline constexpr HRESULT kEffectNotRegistered = static_cast<HRESULT>(0x88990028);

}  // namespace d2dx

// ID2D1LookupTable3D has no methods of its own beyond ID2D1Resource.
struct ID2D1LookupTable3D : public ID2D1Resource {};

// Only the order of the entries matters: the first methods are never called
// here and take opaque pointers.
struct ID2D1DeviceContext1 : public ID2D1DeviceContext {
    // ID2D1DeviceContext1 adds exactly these three methods after those of ID2D1DeviceContext.
    // Dropping, adding or reordering one shifts every later slot, and a call to
    // CreateLookupTable3D would land on some other method.
    virtual HRESULT STDMETHODCALLTYPE CreateFilledGeometryRealization(ID2D1Geometry*, FLOAT, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStrokedGeometryRealization(ID2D1Geometry*, FLOAT, FLOAT,
                                                                       ID2D1StrokeStyle*, void**) = 0;
    virtual void STDMETHODCALLTYPE DrawGeometryRealization(void*, ID2D1Brush*) = 0;
};

// Built on the partial ID2D1DeviceContext1 so its own slots follow those three; the four methods
// ahead of CreateLookupTable3D are placeholders of the same kind.
struct ID2D1DeviceContext2 : public ID2D1DeviceContext1 {
    virtual HRESULT STDMETHODCALLTYPE CreateInk(const void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInkStyle(const void*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateGradientMesh(const void*, UINT32, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateImageSourceFromWic(void*, UINT32, UINT32, void**) = 0;
    // extents holds three grid sizes and strides two byte steps, one between rows and one between
    // planes. For a 33-point float LUT of four floats per entry the strides are 33·16 = 528 and
    // 33²·16 = 17424 bytes. The backend passes all of it through unchanged.
    virtual HRESULT STDMETHODCALLTYPE CreateLookupTable3D(D2D1_BUFFER_PRECISION precision, const UINT32* extents,
                                                          const BYTE* data, UINT32 dataCount, const UINT32* strides,
                                                          ID2D1LookupTable3D** lookupTable) = 0;
};
