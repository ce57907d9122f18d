/*
 * Finds a profile's description text from its tag table. The first "desc" tag entry gives the
 * tag's offset and length. The tag's type then decides the decoding: v2 "desc" is read as
 * single-byte text, and v4 "mluc" as the big-endian UTF-16 text of its first record. Each unit is
 * widened to wchar_t as it is read. IsSrgbProfileName judges the result, so a profile with no
 * readable description is never called sRGB.
 */
#include "photo/icc_profile.h"

#include <algorithm>

namespace {

// The fixed profile header; the 4-byte tag count follows at offset 128, and the 12-byte tag
// entries start at offset 132.
constexpr size_t kHeaderSize = 128;
// Caps the entries scanned, so a forged tag count cannot make the loop run billions of times.
constexpr uint32_t kMaxTags = 200;

// Packs four characters big-endian, the way a signature is stored in the file, so
// Signature("desc") compares directly with Be32's result.
constexpr uint32_t Signature(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// Big-endian 32-bit number at `offset`, 0 when it does not lie inside the data.
uint32_t Be32(const uint8_t* data, size_t size, uint64_t offset) {
    // Testing offset > size first keeps size - offset from wrapping below zero.
    if (offset > size || size - offset < 4) return 0;
    const uint8_t* p = data + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

std::wstring ParseIccDescription(const uint8_t* data, size_t size) {
    if (!data || size < kHeaderSize + 4) return {};
    uint32_t tagCount = std::min(Be32(data, size, kHeaderSize), kMaxTags);
    bool found = false;
    uint64_t offset = 0, length = 0;
    for (uint32_t i = 0; i < tagCount && !found; ++i) {
        // Entry i starts at 132 + 12*i and holds signature, offset, length; e.g. i = 2 gives 156.
        uint64_t entry = kHeaderSize + 4 + uint64_t(i) * 12;
        if (entry + 12 > size) continue;
        if (Be32(data, size, entry) != Signature("desc")) continue;
        offset = Be32(data, size, entry + 4);
        length = Be32(data, size, entry + 8);
        found = true;
    }
    // Sums in 64 bits: a forged offset near 4 GiB must not wrap around into the data.
    if (!found || size < offset + 12 || size < offset + length) return {};

    std::wstring text;
    uint32_t type = Be32(data, size, offset);
    if (type == Signature("desc")) {
        // The v2 form holds an ASCII count at +8 and text from +12; reading stops at the count, a
        // NUL, or the end of the data, whichever comes first.
        uint64_t count = Be32(data, size, offset + 8);
        for (uint64_t i = 0; i < count && offset + 12 + i < size; ++i) {
            uint8_t c = data[offset + 12 + i];
            if (c == 0) break;
            text.push_back(wchar_t(c));
        }
    } else if (type == Signature("mluc")) {
        // The mluc form holds the record count at +8; the first record's byte length is at +20 and
        // its text offset, counted from the tag start, is at +24.
        if (Be32(data, size, offset + 8) == 0) return {};
        uint64_t bytes = Be32(data, size, offset + 20);
        uint64_t start = offset + Be32(data, size, offset + 24);
        // A length of 0 or 1 byte holds no whole UTF-16 unit, so the text stays empty.
        if (bytes > 1) {
            for (uint64_t i = 0; i < bytes / 2; ++i) {
                uint64_t at = start + i * 2;
                if (at > size || size - at < 2) break;
                text.push_back(wchar_t(uint16_t(data[at]) << 8 | data[at + 1]));
            }
        }
    }
    return text;
}

bool IsSrgbProfileName(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return lower.find(L"srgb") != std::wstring::npos || lower.find(L"iec61966-2") != std::wstring::npos ||
           lower == L"c2ci";
}
