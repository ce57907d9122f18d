// Pure text helpers of message formatting, plain standard C++: numbered
// placeholders "{0}".."{9}" filled in one pass, the English singular|plural
// choice, grouped decimal numbers and the CJK test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Replaces each "{d}" (one digit) with args[d], or with nothing when d is not
// below argCount. Inserted arguments are never scanned again; "{12}" and an
// unclosed "{3" are copied unchanged.
std::wstring FormatPlaceholders(std::wstring_view text, const std::wstring* args, size_t argCount);

// The part of "singular|plural" the count selects: singular for exactly 1,
// plural for every other count (0 and negatives too). A value without a bar
// is returned whole.
std::wstring_view PluralForm(std::wstring_view value, int64_t count);

// Decimal digits with "," before every third digit from the right: "1,234,567".
std::wstring GroupedDecimal(int64_t value);

// True when a code unit lies in U+3000-9FFF, F900-FAFF, FF00-FFEF or AC00-D7AF
// (surrogate pairs are not decoded); false for null or empty text.
bool HasCjk(const wchar_t* text);
