#include "photo/text_store_bytes.h"

#include "base/utf8.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsValidUtf8(std::string_view bytes) {
    // A round trip through UTF-16 changes exactly the invalid sequences.
    return Utf8FromWide(WideFromUtf8(bytes)) == bytes;
}

}  // namespace

namespace {

enum class LineVerdict { Kept, SkippedCr, Unreadable };

// Walks the lines of a store's bytes; `take` gets each line and what it is.
template <typename Take>
void WalkTextLines(std::string_view bytes, size_t maxLineUnits, Take take) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
        // A CR inside a line could never be written back as one line.
        if (raw.find('\r') != std::string_view::npos) {
            if (!take(std::wstring(), LineVerdict::SkippedCr)) return;
            continue;
        }
        if (!IsValidUtf8(raw)) {
            if (!take(std::wstring(), LineVerdict::Unreadable)) return;
            continue;
        }
        std::wstring line = WideFromUtf8(raw);
        // A longer line would have been taken apart by the fixed-size line reader
        // earlier versions used: it is never read in pieces.
        if (line.size() > maxLineUnits) {
            if (!take(std::wstring(), LineVerdict::Unreadable)) return;
            continue;
        }
        if (!take(std::move(line), LineVerdict::Kept)) return;
    }
}

}  // namespace

std::optional<std::vector<std::wstring>> ParseTextBytes(std::string_view bytes, size_t maxLineUnits) {
    std::vector<std::wstring> lines;
    bool readable = true;
    // A line with a CR inside is dropped like any other invalid line, so that it
    // cannot make every later save of the store fail; any other bad line makes
    // the whole store unreadable, and such a file is kept untouched.
    WalkTextLines(bytes, maxLineUnits, [&](std::wstring line, LineVerdict verdict) {
        if (verdict == LineVerdict::Unreadable) readable = false;
        if (verdict == LineVerdict::Kept) lines.push_back(std::move(line));
        return readable;
    });
    if (!readable) return std::nullopt;
    return lines;
}

KeptTextLines ParseTextBytesKeepingGoodLines(std::string_view bytes, size_t maxLineUnits) {
    KeptTextLines kept;
    WalkTextLines(bytes, maxLineUnits, [&](std::wstring line, LineVerdict verdict) {
        if (verdict == LineVerdict::Kept) {
            kept.lines.push_back(std::move(line));
        } else {
            ++kept.dropped;
        }
        return true;
    });
    return kept;
}

std::optional<std::string> FormatTextBytes(const std::vector<std::wstring>& lines, size_t maxLineUnits) {
    std::string out(kBom);
    for (const std::wstring& line : lines) {
        if (line.size() > maxLineUnits) return std::nullopt;
        if (line.find_first_of(L"\r\n") != std::wstring::npos) return std::nullopt;
        out += Utf8FromWide(line);
        out += "\r\n";
    }
    return out;
}

std::vector<std::wstring> SplitTabs(std::wstring_view line) {
    std::vector<std::wstring> fields;
    for (;;) {
        size_t tab = line.find(L'\t');
        fields.emplace_back(line.substr(0, tab));
        if (tab == std::wstring_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

