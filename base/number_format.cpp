/*
 * Converts numbers to text with std::to_chars and plain digit loops, so no locale is ever
 * consulted. The wide forms copy each narrow byte into one UTF-16 unit, which is exact because the
 * output is ASCII.
 */
#include "base/number_format.h"

#include <algorithm>
#include <limits>

uint64_t LeadingUnsignedDecimal(std::wstring_view text) {
    uint64_t value = 0;
    for (size_t i = 0; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - L'0');
        // The check comes before the multiply: value * 10 + digit fits only while value ≤ (max −
        // digit) / 10, so twenty 9s give 2^64 − 1 rather than a wrapped value.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

std::wstring ZeroPaddedDecimal(uint64_t value, size_t width) {
    std::wstring digits = WideDecimalText(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return digits;
}

std::string FixedText(double value, int decimals) {
    char buffer[400];  // the largest double in fixed notation has 309 digits before the point
    // Even with 30 decimals, the 309 integer digits plus the sign and the point stay within the
    // 400-byte buffer.
    decimals = std::clamp(decimals, 0, 30);
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    // to_chars fails only when the buffer is too small; in that case "0" is returned.
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

std::wstring WideFixedText(double value, int decimals) {
    const std::string text = FixedText(value, decimals);
    return std::wstring(text.begin(), text.end());
}

std::string HexLower(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::wstring HexCode(uint32_t value) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text(8, L'0');
    // Fills from the last place back, one nibble per place, so 255 gives 000000FF.
    for (size_t i = 8; i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
    return text;
}
