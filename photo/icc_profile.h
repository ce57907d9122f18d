// ICC profile naming: the description text of a profile's "desc" tag (ICC v2
// "desc" or v4 "mluc" type) and the test that treats a profile as sRGB by its
// name. Plain C++ over byte buffers; every offset in the profile is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The profile's description, or empty text when it has none or is malformed.
std::wstring ParseIccDescription(const uint8_t* data, size_t size);
inline std::wstring ParseIccDescription(const std::vector<uint8_t>& bytes) {
    return ParseIccDescription(bytes.data(), bytes.size());
}

// True when the lower-cased name contains "srgb" or "iec61966-2", or is exactly "c2ci".
bool IsSrgbProfileName(const std::wstring& name);
