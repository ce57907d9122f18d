#pragma once
// What the software renderer knows of each built-in effect it imitates: its
// inputs, its properties with their Direct2D types, sizes, defaults and allowed
// enum values, so a property write is checked as Direct2D checks it and can be
// read back by name.
#include <windows.h>
#include <d2d1_1.h>

#include <cstdint>
#include <string>
#include <vector>

enum class SoftOp {
    kBorder, kExposure, kHighlightsShadows, kBrightness, kContrast, kTemperatureTint, kLookupTable3D,
    kColorMatrix, kTableTransfer, kSharpen, kAffine, kCrop, kVignette, kOpacity, kGammaTransfer,
    kHueRotation, kTint, kScale, kDisplacementMap, k3DTransform, kGaussianBlur, kDirectionalBlur,
    kSepia, kInvert, kPosterize, kEmboss, kEdgeDetection, kCrossFade, kAlphaMask, kComposite,
    kArithmeticComposite,
};

struct SoftPropertyInfo {
    const char* name;
    D2D1_PROPERTY_TYPE type;
    uint32_t size;              // bytes; 0 for a blob of floats (at least one)
    std::vector<float> initial;  // as floats; enums, counts and bools as their numbers
    uint32_t enumMin = 0, enumMax = 0;  // for ENUM and UINT32 properties
};

struct SoftEffectInfo {
    GUID clsid;
    SoftOp op;
    const char* name;
    uint32_t inputs;
    std::vector<SoftPropertyInfo> properties;  // index = position
};

const SoftEffectInfo* FindSoftEffectInfo(REFCLSID clsid);

// The initial bytes of a property.
std::vector<uint8_t> InitialPropertyBytes(const SoftPropertyInfo& info);

// S_OK when Direct2D would accept the write (type UNKNOWN skips the type check).
HRESULT CheckPropertyWrite(const SoftPropertyInfo& info, D2D1_PROPERTY_TYPE type, const void* data, uint32_t size);

// The value as text: numbers with %g, comma-separated; bools true or false.
std::string DecodePropertyValue(const SoftPropertyInfo& info, const std::vector<uint8_t>& bytes);

// Direct2D's system property that sets an effect's buffer precision; every effect takes it.
inline constexpr uint32_t kPrecisionPropertyIndex = D2D1_PROPERTY_PRECISION;
