// undo.txt's lines: the entries that load at a time are saved as lines that
// load again to the same entries. The first eight input bytes are the time.
#include <cstring>

#include "photo/text_store_bytes.h"
#include "tests/fuzz/fuzz_check.h"
#include "viewer/undo_log_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t now = 0;
    if (size < sizeof now) return 0;
    std::memcpy(&now, data, sizeof now);
    const auto lines = ParseTextBytes(FuzzText(data + sizeof now, size - sizeof now));
    if (!lines) return 0;
    const std::vector<UndoEntry> entries = ParseUndoLines(*lines, now);
    FUZZ_CHECK(entries.size() <= kMaxUndoEntries);
    const std::vector<std::wstring> saved = FormatUndoLines(entries);
    const auto bytes = FormatTextBytes(saved);
    FUZZ_CHECK(bytes.has_value());
    const auto reread = ParseTextBytes(*bytes);
    FUZZ_CHECK(reread.has_value());
    const std::vector<UndoEntry> again = ParseUndoLines(*reread, now);
    FUZZ_CHECK(again.size() == entries.size());
    for (size_t i = 0; i < again.size(); ++i) {
        FUZZ_CHECK(again[i].time == entries[i].time && again[i].paths == entries[i].paths);
    }
    return 0;
}
