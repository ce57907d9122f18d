/*
 * Holds one table describing each built-in effect the software renderer imitates, looked up by
 * class id. Each entry gives the input count and the properties: their type, byte size, default
 * value and allowed integer range. FindSoftEffectInfo looks an entry up, InitialPropertyBytes
 * turns its defaults into stored bytes, CheckPropertyWrite checks incoming bytes against the same
 * entry, and DecodePropertyValue turns stored bytes back into text. A property's position in its
 * entry's list is its index. The table is built on the first call to KnownEffects, and the
 * pointers it hands out stay valid for the life of the process.
 */
#include "edit/engine/software_effect_catalog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "edit/engine/d2d_declarations.h"

namespace {

using P = SoftPropertyInfo;
// Crop's default rectangle spans plus and minus this value on each edge, so by default it keeps
// everything.
constexpr float kBig = std::numeric_limits<float>::max();

// A single 4-byte float; CheckPropertyWrite requires exactly 4 bytes.
P Float(const char* n, float v) { return {n, D2D1_PROPERTY_TYPE_FLOAT, 4, {v}}; }
// Kept as 1.f or 0.f here; InitialPropertyBytes stores it as the uint32 1 or 0, the only two
// values CheckPropertyWrite accepts.
P Bool(const char* n, bool v) { return {n, D2D1_PROPERTY_TYPE_BOOL, 4, {v ? 1.f : 0.f}}; }
// lo and hi are inclusive bounds, and CheckPropertyWrite enforces them on the written uint32.
P Enum(const char* n, uint32_t v, uint32_t lo, uint32_t hi) {
    return {n, D2D1_PROPERTY_TYPE_ENUM, 4, {static_cast<float>(v)}, lo, hi};
}
// Same range check as Enum but typed UINT32; for example, Posterize's counts default to 4 and must
// lie in 2..16.
P Count(const char* n, uint32_t v, uint32_t lo, uint32_t hi) {
    return {n, D2D1_PROPERTY_TYPE_UINT32, 4, {static_cast<float>(v)}, lo, hi};
}
// Size is 4 bytes per component, so the 20-float 5×4 colour matrix gives 80, and a write must
// match it exactly.
P Vec(const char* n, D2D1_PROPERTY_TYPE t, std::vector<float> v) {
    uint32_t size = static_cast<uint32_t>(v.size() * 4);
    return {n, t, size, std::move(v)};
}
// Size 0 marks a variable-length blob of floats; the default {0, 1} is 8 bytes, and writes need a
// nonzero multiple of 4 bytes.
P Table(const char* n) { return {n, D2D1_PROPERTY_TYPE_BLOB, 0, {0.f, 1.f}}; }

// Row-major rows × cols with ones on the diagonal up to the smaller dimension; for 5×4 the fifth
// (offset) row stays zero.
std::vector<float> Identity(int rows, int cols) {
    std::vector<float> m(rows * cols, 0.f);
    for (int i = 0; i < rows && i < cols; ++i) m[i * cols + i] = 1.f;
    return m;
}

const std::vector<SoftEffectInfo>& KnownEffects() {
    using namespace d2dx;
    const auto V2 = D2D1_PROPERTY_TYPE_VECTOR2;
    const auto V4 = D2D1_PROPERTY_TYPE_VECTOR4;
    // A function-local static, initialised once; the initialisation is thread-safe under C++11
    // rules. The inputs field is 2 only for DisplacementMap, CrossFade, AlphaMask, Composite and
    // ArithmeticComposite.
    static const std::vector<SoftEffectInfo> effects = {
        {CLSID_D2D1Border, SoftOp::kBorder, "Border", 1,
         {Enum("EdgeModeX", 0, 0, 2), Enum("EdgeModeY", 0, 0, 2)}},
        {CLSID_D2D1Exposure, SoftOp::kExposure, "Exposure", 1, {Float("ExposureValue", 0)}},
        {CLSID_D2D1HighlightsShadows, SoftOp::kHighlightsShadows, "HighlightsShadows", 1,
         {Float("Highlights", 0), Float("Shadows", 0), Float("Clarity", 0), Enum("InputGamma", 0, 0, 1),
          Float("MaskBlurRadius", 1.25f)}},
        {CLSID_D2D1Brightness, SoftOp::kBrightness, "Brightness", 1,
         {Vec("WhitePoint", V2, {1, 1}), Vec("BlackPoint", V2, {0, 0})}},
        {CLSID_D2D1Contrast, SoftOp::kContrast, "Contrast", 1, {Float("Contrast", 0), Bool("ClampInput", false)}},
        {CLSID_D2D1TemperatureTint, SoftOp::kTemperatureTint, "TemperatureTint", 1,
         {Float("Temperature", 0), Float("Tint", 0)}},
        {CLSID_D2D1LookupTable3D, SoftOp::kLookupTable3D, "LookupTable3D", 1,
         {{"Lut", D2D1_PROPERTY_TYPE_IUNKNOWN, sizeof(void*), {0}}, Enum("AlphaMode", 1, 1, 2)}},
        {CLSID_D2D1ColorMatrix, SoftOp::kColorMatrix, "ColorMatrix", 1,
         {Vec("ColorMatrix", D2D1_PROPERTY_TYPE_MATRIX_5X4, Identity(5, 4)), Enum("AlphaMode", 1, 1, 2),
          Bool("ClampOutput", false)}},
        {CLSID_D2D1TableTransfer, SoftOp::kTableTransfer, "TableTransfer", 1,
         {Table("RedTable"), Bool("RedDisable", false), Table("GreenTable"), Bool("GreenDisable", false),
          Table("BlueTable"), Bool("BlueDisable", false), Table("AlphaTable"), Bool("AlphaDisable", false),
          Bool("ClampOutput", false)}},
        {CLSID_D2D1Sharpen, SoftOp::kSharpen, "Sharpen", 1, {Float("Sharpness", 0), Float("Threshold", 0)}},
        {CLSID_D2D12DAffineTransform, SoftOp::kAffine, "2DAffineTransform", 1,
         {Enum("InterpolationMode", 1, 0, 5), Enum("BorderMode", 0, 0, 1),
          Vec("TransformMatrix", D2D1_PROPERTY_TYPE_MATRIX_3X2, {1, 0, 0, 1, 0, 0}), Float("Sharpness", 1)}},
        {CLSID_D2D1Crop, SoftOp::kCrop, "Crop", 1,
         {Vec("Rect", V4, {-kBig, -kBig, kBig, kBig}), Enum("BorderMode", 0, 0, 1)}},
        {CLSID_D2D1Vignette, SoftOp::kVignette, "Vignette", 1,
         {Vec("Color", V4, {0, 0, 0, 1}), Float("TransitionSize", 0.1f), Float("Strength", 0.5f)}},
        {CLSID_D2D1Opacity, SoftOp::kOpacity, "Opacity", 1, {Float("Opacity", 1)}},
        {CLSID_D2D1GammaTransfer, SoftOp::kGammaTransfer, "GammaTransfer", 1,
         {Float("RedAmplitude", 1), Float("RedExponent", 1), Float("RedOffset", 0), Bool("RedDisable", false),
          Float("GreenAmplitude", 1), Float("GreenExponent", 1), Float("GreenOffset", 0),
          Bool("GreenDisable", false), Float("BlueAmplitude", 1), Float("BlueExponent", 1),
          Float("BlueOffset", 0), Bool("BlueDisable", false), Float("AlphaAmplitude", 1),
          Float("AlphaExponent", 1), Float("AlphaOffset", 0), Bool("AlphaDisable", false),
          Bool("ClampOutput", false)}},
        {CLSID_D2D1HueRotation, SoftOp::kHueRotation, "HueRotation", 1, {Float("Angle", 0)}},
        {CLSID_D2D1Tint, SoftOp::kTint, "Tint", 1, {Vec("Color", V4, {1, 1, 1, 1}), Bool("ClampOutput", false)}},
        {CLSID_D2D1Scale, SoftOp::kScale, "Scale", 1,
         {Vec("Scale", V2, {1, 1}), Vec("CenterPoint", V2, {0, 0}), Enum("InterpolationMode", 1, 0, 5),
          Enum("BorderMode", 0, 0, 1), Float("Sharpness", 0)}},
        {CLSID_D2D1DisplacementMap, SoftOp::kDisplacementMap, "DisplacementMap", 2,
         {Float("Scale", 0), Enum("XChannelSelect", 3, 0, 3), Enum("YChannelSelect", 3, 0, 3)}},
        {CLSID_D2D13DTransform, SoftOp::k3DTransform, "3DTransform", 1,
         {Enum("InterpolationMode", 1, 0, 4), Enum("BorderMode", 0, 0, 1),
          Vec("TransformMatrix", D2D1_PROPERTY_TYPE_MATRIX_4X4, Identity(4, 4))}},
        {CLSID_D2D1GaussianBlur, SoftOp::kGaussianBlur, "GaussianBlur", 1,
         {Float("StandardDeviation", 3), Enum("Optimization", 1, 0, 2), Enum("BorderMode", 0, 0, 1)}},
        {CLSID_D2D1DirectionalBlur, SoftOp::kDirectionalBlur, "DirectionalBlur", 1,
         {Float("StandardDeviation", 1), Float("Angle", 0), Enum("Optimization", 1, 0, 2),
          Enum("BorderMode", 0, 0, 1)}},
        {CLSID_D2D1Sepia, SoftOp::kSepia, "Sepia", 1, {Float("Intensity", 0.5f), Enum("AlphaMode", 1, 1, 2)}},
        {CLSID_D2D1Invert, SoftOp::kInvert, "Invert", 1, {}},
        {CLSID_D2D1Posterize, SoftOp::kPosterize, "Posterize", 1,
         {Count("RedValueCount", 4, 2, 16), Count("GreenValueCount", 4, 2, 16), Count("BlueValueCount", 4, 2, 16)}},
        {CLSID_D2D1Emboss, SoftOp::kEmboss, "Emboss", 1, {Float("Height", 1), Float("Direction", 0)}},
        {CLSID_D2D1EdgeDetection, SoftOp::kEdgeDetection, "EdgeDetection", 1,
         {Float("Strength", 0.5f), Float("BlurRadius", 0), Enum("Mode", 0, 0, 1), Bool("OverlayEdges", false),
          Enum("AlphaMode", 1, 1, 2)}},
        {CLSID_D2D1CrossFade, SoftOp::kCrossFade, "CrossFade", 2, {Float("Weight", 0.5f)}},
        {CLSID_D2D1AlphaMask, SoftOp::kAlphaMask, "AlphaMask", 2, {}},
        {CLSID_D2D1Composite, SoftOp::kComposite, "Composite", 2, {Enum("Mode", 0, 0, 12)}},
        {CLSID_D2D1ArithmeticComposite, SoftOp::kArithmeticComposite, "ArithmeticComposite", 2,
         {Vec("Coefficients", V4, {1, 0, 0, 0}), Bool("ClampOutput", false)}},
    };
    return effects;
}

// memcpy reads exactly 4 bytes with no alignment requirement on data; callers must make sure at
// least 4 bytes are there.
uint32_t ReadU32(const void* data) {
    uint32_t v;
    std::memcpy(&v, data, 4);
    return v;
}

}  // namespace

// Linear scan that returns the first match, or nullptr for a class id not in the table.
const SoftEffectInfo* FindSoftEffectInfo(REFCLSID clsid) {
    for (const auto& s : KnownEffects())
        if (IsEqualGUID(s.clsid, clsid)) return &s;
    return nullptr;
}

// Enum, count and bool defaults are stored as uint32 values, not as float bits. For example, an
// AlphaMode default of 1 becomes the integer 1 rather than the bit pattern of 1.0f. Every other
// type copies the float bits unchanged.
std::vector<uint8_t> InitialPropertyBytes(const SoftPropertyInfo& info) {
    std::vector<uint8_t> bytes(info.initial.size() * 4);
    for (size_t i = 0; i < info.initial.size(); ++i) {
        bool integral = info.type == D2D1_PROPERTY_TYPE_ENUM || info.type == D2D1_PROPERTY_TYPE_UINT32 ||
                        info.type == D2D1_PROPERTY_TYPE_BOOL;
        if (integral) {
            uint32_t v = static_cast<uint32_t>(info.initial[i]);
            std::memcpy(&bytes[i * 4], &v, 4);
        } else {
            std::memcpy(&bytes[i * 4], &info.initial[i], 4);
        }
    }
    // The lookup-table object property ignores its float default and becomes info.size zero bytes,
    // one pointer's width.
    if (info.type == D2D1_PROPERTY_TYPE_IUNKNOWN) bytes.assign(info.size, 0);
    return bytes;
}

// The checks run in order: null data, then type, then size, then value range. The first failure
// returns E_INVALIDARG.
HRESULT CheckPropertyWrite(const SoftPropertyInfo& info, D2D1_PROPERTY_TYPE type, const void* data, uint32_t size) {
    if (!data) return E_INVALIDARG;
    if (type != D2D1_PROPERTY_TYPE_UNKNOWN && type != info.type) return E_INVALIDARG;
    // For a blob, 12 bytes passes while 0 or 6 is rejected; a fixed-size property needs exactly
    // its size.
    if (info.size == 0) {
        if (size < 4 || size % 4 != 0) return E_INVALIDARG;
    } else if (size != info.size) {
        return E_INVALIDARG;
    }
    // The size check above has already ensured 4 bytes for these fixed-size types, so reading the
    // first word is in range.
    if (info.type == D2D1_PROPERTY_TYPE_ENUM || info.type == D2D1_PROPERTY_TYPE_UINT32) {
        uint32_t v = ReadU32(data);
        if (v < info.enumMin || v > info.enumMax) return E_INVALIDARG;
    }
    // A bool must be written as exactly 0 or 1; a value such as 2 is rejected even though it is
    // nonzero.
    if (info.type == D2D1_PROPERTY_TYPE_BOOL && ReadU32(data) > 1) return E_INVALIDARG;
    return S_OK;
}

// Reads only whole 4-byte groups, so trailing bytes are ignored and empty bytes give an empty
// string. For example, WhitePoint {1, 1} decodes as "1,1". The 40-byte buffer holds any %g float
// or %u value.
std::string DecodePropertyValue(const SoftPropertyInfo& info, const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[40];
    // An object property is reported as the fixed word "table", and its bytes are not read.
    if (info.type == D2D1_PROPERTY_TYPE_IUNKNOWN) return "table";
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        if (!out.empty()) out += ',';
        if (info.type == D2D1_PROPERTY_TYPE_BOOL) {
            out += ReadU32(&bytes[i]) ? "true" : "false";
        } else if (info.type == D2D1_PROPERTY_TYPE_ENUM || info.type == D2D1_PROPERTY_TYPE_UINT32) {
            std::snprintf(buf, sizeof buf, "%u", ReadU32(&bytes[i]));
            out += buf;
        } else {
            float f;
            std::memcpy(&f, &bytes[i], 4);
            std::snprintf(buf, sizeof buf, "%g", f);
            out += buf;
        }
    }
    return out;
}
