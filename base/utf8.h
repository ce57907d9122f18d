// UTF-16 <-> UTF-8 conversion for the program's text files, done here rather than
// by the C runtime's "ccs=" streams, whose behaviour differs between runtimes.
#pragma once

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// Invalid or truncated sequences become U+FFFD; never reads past the input.
std::wstring WideFromUtf8(std::string_view bytes);
// The one to four bytes of a code point up to U+10FFFF. A surrogate code point is
// encoded like any other: what such a value means is the caller's rule.
void AppendUtf8(std::string& out, char32_t codePoint);
