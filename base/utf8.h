// UTF-16 <-> UTF-8 conversion for the program's text files, done here rather than
// by the C runtime's "ccs=" streams, whose behaviour differs between runtimes.
#pragma once

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// Invalid or truncated sequences become U+FFFD; never reads past the input.
std::wstring WideFromUtf8(std::string_view bytes);
