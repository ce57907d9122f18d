/*
 * Reads a leading decimal integer: skips whitespace, takes one optional sign, then reads digits up
 * to the first other character. For example, "  -12ab" gives -12, and empty text gives 0.
 */
#include "base/arguments.h"

#include <cwctype>
#include <limits>

int IntegerArg(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();  // saturate instead of wrapping
            break;
        }
    }
    // Saturation applies to the magnitude, so a very large negative number gives -2147483647, not
    // INT_MIN.
    return static_cast<int>(negative ? -value : value);
}
