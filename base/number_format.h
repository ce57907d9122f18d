// Numbers as text with the same bytes under every locale and C runtime: decimal
// integers, doubles with a fixed number of decimals, and hex digits. Built on
// std::to_chars, which never consults a locale and rounds exactly; the printf
// families differ between runtimes (and their wide forms even more).
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <class T>
concept DecimalInteger = std::integral<T> && !std::same_as<T, bool>;

// Decimal digits, '-' first when negative; no grouping, no padding.
template <DecimalInteger T>
std::string DecimalText(T value) {
    char digits[24];  // '-' and 19 digits, or the 20 digits of 2^64 - 1
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

template <DecimalInteger T>
std::wstring WideDecimalText(T value) {
    const std::string digits = DecimalText(value);
    return std::wstring(digits.begin(), digits.end());
}

// The decimal digits at the start of a field of a store's line: 0 without any,
// 2^64 - 1 when they overflow (a damaged number never wraps to a small one).
uint64_t LeadingUnsignedDecimal(std::wstring_view text);

// At least width digits, zeros in front: ZeroPaddedDecimal(7, 2) == L"07".
std::wstring ZeroPaddedDecimal(uint64_t value, size_t width);

// printf "%.<decimals>f": the exact binary value rounded to that many decimals,
// ties to even (FixedText(2.25, 1) == "2.2"); decimals are held to 0..30.
std::string FixedText(double value, int decimals);
std::wstring WideFixedText(double value, int decimals);

// Two lower-case hex digits per byte, in order.
std::string HexLower(const unsigned char* bytes, size_t count);
// "%08X": eight upper-case hex digits, the way error codes are shown.
std::wstring HexCode(uint32_t value);
