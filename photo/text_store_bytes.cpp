#include "photo/text_store_bytes.h"

#include "base/utf8.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsValidUtf8(std::string_view bytes) {
    // A round trip through UTF-16 changes exactly the invalid sequences.
    return Utf8FromWide(WideFromUtf8(bytes)) == bytes;
}

}  // namespace

std::optional<std::vector<std::wstring>> ParseTextBytes(std::string_view bytes, size_t maxLineUnits) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    std::vector<std::wstring> lines;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
        // A CR inside a line could never be written back as one line: such a
        // line is dropped like any other invalid line, so that it cannot make
        // every later save of the store fail.
        if (raw.find('\r') != std::string_view::npos) continue;
        if (!IsValidUtf8(raw)) return std::nullopt;
        std::wstring line = WideFromUtf8(raw);
        // A longer line would have been taken apart by the fixed-size line reader
        // earlier versions used; keeping such a file untouched is the only safe way.
        if (line.size() > maxLineUnits) return std::nullopt;
        lines.push_back(std::move(line));
    }
    return lines;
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

