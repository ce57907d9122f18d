/*
 * Converts between UTF-16 wide strings and UTF-8 by hand. AppendUtf8 encodes one code point,
 * Utf8FromWide joins surrogate pairs before calling it, and WideFromUtf8 decodes byte sequences
 * and splits code points above U+FFFF back into pairs. Malformed input in either direction becomes
 * U+FFFD instead of failing.
 */
#include "base/utf8.h"

#include <cstdint>

void AppendUtf8(std::string& out, char32_t c) {
    // Below 0x80 gives one byte, below 0x800 two, below 0x10000 three, otherwise four; U+00E9
    // gives 0xC3 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // For example 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
            // the low unit is consumed.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone high surrogate, or a low one not preceded by a high one, becomes U+FFFD.
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        uint32_t c = 0xFFFD;
        size_t extra = 0;
        uint32_t min = 0;
        // The lead byte sets how many continuation bytes follow and the smallest value that length
        // may encode; a stray continuation byte or a byte of 0xF8 or above becomes one U+FFFD.
        if (b < 0x80) { c = b; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; min = 0x10000; }
        else { out += static_cast<wchar_t>(0xFFFD); ++i; continue; }
        size_t j = 1;
        for (; j <= extra; ++j) {
            // Stops at the end of input or at the first byte not of the form 10xxxxxx, so j counts
            // the bytes actually used.
            if (i + j >= bytes.size() || (static_cast<uint8_t>(bytes[i + j]) & 0xC0) != 0x80) break;
            c = (c << 6) | (static_cast<uint8_t>(bytes[i + j]) & 0x3F);
        }
        // Rejects a short sequence, an overlong form such as C0 80 for U+0000 (below min 0x80),
        // values past U+10FFFF, and encoded surrogates.
        if (j <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<wchar_t>(0xFFFD);
            i += j;  // skip the bad lead and the continuation bytes seen so far
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            // A value above U+FFFF is split into a high and a low surrogate.
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += extra + 1;
    }
    return out;
}
