// The bytes of a line-oriented text store, without any file: BOM + UTF-8 with
// CR LF line ends, produced here rather than by the C runtime's "ccs=" streams so
// every runtime writes the same bytes, and the TAB-separated fields of a line.
// Plain C++: the input is any bytes a file may hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest line a store holds, in UTF-16 units (line end not counted). A
// store whose lines may be longer passes its own limit to the functions below.
inline constexpr size_t kMaxStoreLineUnits = 8191;

// The lines of a store's bytes: a leading byte-order mark is skipped, lines end
// at LF, trailing CR and LF are stripped from each line. Nothing when the bytes
// are not a store that can be read back exactly (invalid UTF-8, an over-long line).
// A line holding a CR elsewhere could never be written again and is dropped.
std::optional<std::vector<std::wstring>> ParseTextBytes(std::string_view bytes,
                                                        size_t maxLineUnits = kMaxStoreLineUnits);
// The same, for a store that uses what it can: a line that is not valid UTF-8,
// is longer than maxLineUnits or holds a CR before its end is left out and
// counted; every other line is kept.
struct KeptTextLines {
    std::vector<std::wstring> lines;
    size_t dropped = 0;
};
KeptTextLines ParseTextBytesKeepingGoodLines(std::string_view bytes, size_t maxLineUnits = kMaxStoreLineUnits);
// BOM + UTF-8, each line ending in CR LF; nothing when a line would not read back
// as one line (holding CR or LF, or longer than maxLineUnits).
std::optional<std::string> FormatTextBytes(const std::vector<std::wstring>& lines,
                                           size_t maxLineUnits = kMaxStoreLineUnits);

// The line cut at every TAB: n TABs give n + 1 fields, empty ones included.
std::vector<std::wstring> SplitTabs(std::wstring_view line);
