/*
 * Pure string helpers behind the translated messages: a one-pass placeholder scanner, the
 * singular|plural split, comma grouping of decimals and a code-unit range test for CJK text.
 */
#include "i18n/text_format.h"

#include "base/number_format.h"

std::wstring FormatPlaceholders(std::wstring_view text, const std::wstring* args, size_t argCount) {
    std::wstring out;
    out.reserve(text.size() + 32);
    size_t i = 0;
    while (i < text.size()) {
        // Three code units must remain, so a trailing "{0" fails the length test and its brace is
        // copied as plain text.
        if (text[i] == L'{' && i + 2 < text.size() && text[i + 1] >= L'0' && text[i + 1] <= L'9' &&
            text[i + 2] == L'}') {
            const size_t index = static_cast<size_t>(text[i + 1] - L'0');
            // A null args or an out-of-range digit drops the placeholder, but its three units are
            // still skipped.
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
    // Only the first bar splits: "a|b|c" gives "b|c" as the plural.
    const size_t bar = value.find(L'|');
    if (bar == std::wstring_view::npos) return value;
    return count == 1 ? value.substr(0, bar) : value.substr(bar + 1);
}

std::wstring GroupedDecimal(int64_t value) {
    // The magnitude in unsigned arithmetic so that INT64_MIN converts too.
    const std::wstring digits = WideDecimalText(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    std::wstring out;
    if (value < 0) out += L'-';
    for (size_t i = 0; i < digits.size(); ++i) {
        // For seven digits a comma goes before indexes 1 and 4, so 1234567 becomes "1,234,567".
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
