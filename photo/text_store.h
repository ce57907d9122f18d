// Line-oriented UTF-8 text stores (catalog.txt, undo.txt, edits.txt, library files):
// reading a whole file into lines, writing a whole file safely, and cutting a line
// into TAB-separated fields. The byte formats are produced here, not by the C
// runtime's "ccs=" streams, so every runtime writes the same bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest line a store holds, in UTF-16 units (line end not counted).
inline constexpr size_t kMaxStoreLineUnits = 8191;

enum class TextReadStatus {
    Missing,     // no such file: an empty store that may be created
    Read,        // every line was understood
    Unreadable,  // present but not openable, a read error, invalid UTF-8 or an
                 // over-long line: the caller must never write this store back
};

struct TextFileLines {
    TextReadStatus status = TextReadStatus::Missing;
    std::vector<std::wstring> lines;  // empty unless status is Read
};

// Reads path as UTF-8 text: a leading byte-order mark is skipped, lines end at LF,
// trailing CR and LF are stripped from each line.
TextFileLines ReadTextLines(const std::wstring& path);

// Writes the lines as BOM + UTF-8, each line ending in CR LF, to path + ".tmp" and
// moves that over path (replace, write-through). On any failure the temporary file
// is deleted, path keeps its old content, and false is returned. A line that would
// not read back as one line (holding CR or LF, or longer than kMaxStoreLineUnits)
// makes the whole write fail before anything is touched. Unpaired surrogates are
// written as U+FFFD.
bool WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines);

// Writes bytes to path + ".tmp", flushes, and moves it over path (replace,
// write-through): a reader sees the old or the new file, never a mix. On any
// failure the temporary file is gone, path is untouched, and false is returned.
bool ReplaceFileContents(const std::wstring& path, std::string_view bytes);

// The pure halves of the two operations above. ParseTextBytes gives nothing when
// the bytes are not a store it can read back exactly.
std::optional<std::vector<std::wstring>> ParseTextBytes(std::string_view bytes);
std::optional<std::string> FormatTextBytes(const std::vector<std::wstring>& lines);

// The line cut at every TAB: n TABs give n + 1 fields, empty ones included.
std::vector<std::wstring> SplitTabs(std::wstring_view line);
