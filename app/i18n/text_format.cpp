/*
 * Small text helpers for messages: placeholder substitution, two-form plurals, decimal and grouped
 * integers, and a test for East Asian characters.
 */
#include "app/i18n/text_format.h"

std::wstring FormatPlaceholders(std::wstring_view text, const std::wstring* args, size_t argCount) {
    std::wstring out;
    out.reserve(text.size() + 32);
    size_t i = 0;
    while (i < text.size()) {
        // Only single-digit placeholders {0} to {9} are replaced, and "{12}" is copied as it
        // stands. An index past argCount, or a null args, drops the placeholder.
        if (text[i] == L'{' && i + 2 < text.size() && text[i + 1] >= L'0' && text[i + 1] <= L'9' &&
            text[i + 2] == L'}') {
            const size_t index = static_cast<size_t>(text[i + 1] - L'0');
            if (index < argCount && args) out += args[index];
            i += 3;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

std::wstring_view PluralForm(std::wstring_view value, int64_t count) {
    const size_t bar = value.find(L'|');
    if (bar == std::wstring_view::npos) return value;
    // Only the first bar splits, so "file|files" gives "file" for 1 and "files" for 0 or 2.
    return count == 1 ? value.substr(0, bar) : value.substr(bar + 1);
}

std::wstring UnsignedDecimal(uint64_t value) {
    // Twenty digits hold the largest 64-bit value. The digits are collected least significant
    // first and reversed below.
    wchar_t digits[20];
    size_t n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::wstring out;
    out.reserve(n);
    while (n > 0) out += digits[--n];
    return out;
}

std::wstring SignedDecimal(int64_t value) {
    // Negated in unsigned arithmetic so that INT64_MIN converts too.
    if (value >= 0) return UnsignedDecimal(static_cast<uint64_t>(value));
    return L"-" + UnsignedDecimal(0 - static_cast<uint64_t>(value));
}

std::wstring GroupedDecimal(int64_t value) {
    const std::wstring digits = UnsignedDecimal(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    std::wstring out;
    if (value < 0) out += L'-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it, so 1234567
        // gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += L',';
        out += digits[i];
    }
    return out;
}

bool HasCjk(const wchar_t* text) {
    if (!text) return false;
    for (; *text; ++text) {
        const wchar_t c = *text;
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
            (c >= 0xAC00 && c <= 0xD7AF))
            return true;
    }
    return false;
}
