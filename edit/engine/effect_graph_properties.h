#pragma once
// Typed property writes on an effect behind the seam, as the stages of the
// effect graph set them. Each returns the backend's HRESULT.
#include <cstdint>
#include <initializer_list>

#include "edit/engine/effect_backend.h"

inline HRESULT SetFloatProperty(EffectBackend& backend, const EffectRef& effect, uint32_t index, float value) {
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_FLOAT, &value, sizeof value);
}
inline HRESULT SetEnumProperty(EffectBackend& backend, const EffectRef& effect, uint32_t index, uint32_t value) {
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_ENUM, &value, sizeof value);
}
inline HRESULT SetUintProperty(EffectBackend& backend, const EffectRef& effect, uint32_t index, uint32_t value) {
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_UINT32, &value, sizeof value);
}
inline HRESULT SetBoolProperty(EffectBackend& backend, const EffectRef& effect, uint32_t index, bool value) {
    const BOOL v = value ? TRUE : FALSE;
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_BOOL, &v, sizeof v);
}
inline HRESULT SetVector2Property(EffectBackend& backend, const EffectRef& effect, uint32_t index, float x, float y) {
    const float v[2] = {x, y};
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_VECTOR2, v, sizeof v);
}
inline HRESULT SetVector4Property(EffectBackend& backend, const EffectRef& effect, uint32_t index, float x, float y,
                                  float z, float w) {
    const float v[4] = {x, y, z, w};
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_VECTOR4, v, sizeof v);
}
// rows x 4 floats in row order: MATRIX_3X2 for 6 floats, MATRIX_5X4 for 20, MATRIX_4X4 for 16.
inline HRESULT SetMatrixProperty(EffectBackend& backend, const EffectRef& effect, uint32_t index,
                                 D2D1_PROPERTY_TYPE type, const float* values, uint32_t count) {
    return backend.SetProperty(effect, index, type, values, count * sizeof(float));
}
inline HRESULT SetBlobProperty(EffectBackend& backend, const EffectRef& effect, uint32_t index, const float* values,
                               uint32_t count) {
    return backend.SetProperty(effect, index, D2D1_PROPERTY_TYPE_BLOB, values, count * sizeof(float));
}
// True when every write of the list succeeded; each write is made whatever the others gave.
inline bool AllSucceeded(std::initializer_list<HRESULT> results) {
    for (HRESULT hr : results)
        if (FAILED(hr)) return false;
    return true;
}
