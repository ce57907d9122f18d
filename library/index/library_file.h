// The bytes of library.txt, without any file: one record per line, fields
// path, size, last-write time, capture time, rating and label separated by TAB,
// BOM + UTF-8 with CR LF line ends. Plain C++: the input is any bytes a file may
// hold, and a damaged line costs only itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/index/library_record.h"

// One line without its line end. Nothing when it has fewer than three TABs or is
// empty. Numbers are read from the start of their field (no number: 0; too
// large: the type's limit); the rating is limited to -1..5 and defaults to 0
// without a fifth field; the label is the rest of the line after the fifth TAB,
// TABs included.
std::optional<LibraryRecord> ParseLibraryLine(std::wstring_view line);

// Every usable line of the file's bytes (a leading byte-order mark skipped, lines
// ending at LF, trailing CR stripped, invalid UTF-8 read as U+FFFD), stably
// sorted by capture time: equal times keep the file's order.
std::vector<LibraryRecord> ParseLibraryText(std::string_view bytes);

// "%s\t%llu\t%llu\t%lld\t%d\t%s" with the label normalised to a colour name.
std::wstring FormatLibraryLine(const LibraryRecord& record);
// BOM, then each record's line in the given order, each ending in CR LF.
std::string FormatLibraryText(const std::vector<LibraryRecord>& records);

// Stable sort by ascending capture time (signed compare).
void SortByCaptureTime(std::vector<LibraryRecord>& records);
