// White space as the wide-character runtime classifies it: the ASCII spaces
// and controls and the Unicode spaces (the ideographic space among them, which
// an input method types as readily as the plain one).
#pragma once

inline bool IsWhiteSpace(wchar_t c) {
    switch (c) {
        case L' ': case L'\t': case L'\n': case L'\v': case L'\f': case L'\r':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}
