// Line-oriented UTF-8 text stores (catalog.txt, undo.txt, edits.txt, library files):
// reading a whole file into lines and writing a whole file safely. The bytes of a
// store and the cutting of its lines into fields are in text_store_bytes.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "photo/text_store_bytes.h"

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
// trailing CR and LF are stripped from each line. A line longer than maxLineUnits
// makes the store Unreadable.
TextFileLines ReadTextLines(const std::wstring& path, size_t maxLineUnits = kMaxStoreLineUnits);

// The whole file as bytes, for a store that parses them itself: Missing (no
// such file), Read, or Unreadable (present but not openable, too large or a
// read error); bytes is empty unless Read.
TextReadStatus ReadStoreBytes(const std::wstring& path, std::string& bytes);

// Writes the lines as BOM + UTF-8, each line ending in CR LF, to path + ".tmp" and
// moves that over path (replace, write-through). On any failure the temporary file
// is deleted, path keeps its old content, and false is returned. A line that would
// not read back as one line (holding CR or LF, or longer than kMaxStoreLineUnits)
// makes the whole write fail before anything is touched. Unpaired surrogates are
// written as U+FFFD.
// `error`, when given, receives the Win32 error of the step that failed (0 on
// success): a full disk is told apart from the rest that way.
bool WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines,
                    unsigned long* error = nullptr);

// Writes bytes to path + ".tmp", flushes, and moves it over path (replace,
// write-through): a reader sees the old or the new file, never a mix. On any
// failure the temporary file is gone, path is untouched, and false is returned.
// `error` as for WriteTextLines.
bool ReplaceFileContents(const std::wstring& path, std::string_view bytes, unsigned long* error = nullptr);
// Writes bytes to a new file at path (flushed); false, with nothing left
// behind, when a file of that name exists already or the write failed.
bool WriteNewFile(const std::wstring& path, std::string_view bytes);
