// A second opinion on exported XMP for the fuzz targets, written apart from
// the export's cleaner so that it cannot share its blind spots: XMP read the
// way a lenient metadata reader reads it, straight off the bytes. Such a
// reader knows no comments, CDATA sections or processing instructions and
// does not track where a tag ends; it takes
//   - a name after '<', optionally "</", "<?" or "<!" (blanks allowed around
//     the mark), for a tag;
//   - a name followed by '=' and a quotation mark (blanks allowed) for an
//     attribute, namespace declarations aside;
//   - a name right before '>' or "/>" for the end of a tag.
// A name holds a position when its local part (after the last colon, leading
// digits, dots and hyphens skipped) begins with "gps", contains "latitude",
// "longitude", "longtitude", "altitude" or "verbatimcoordinates", or is
// "earthpose", compared without case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lenient_xmp {

inline bool IsNameByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return true;
    return std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:").find(c) !=
           std::string_view::npos;
}

inline bool IsBlank(char c) { return std::string_view(" \t\r\n\v\f").find(c) != std::string_view::npos; }

inline bool NameHoldsPosition(std::string_view name) {
    const size_t colon = name.rfind(':');
    std::string local(colon == std::string_view::npos ? name : name.substr(colon + 1));
    for (char& c : local)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const size_t first = local.find_first_not_of("0123456789.-");
    local.erase(0, first == std::string::npos ? local.size() : first);
    if (local.rfind("gps", 0) == 0 || local == "earthpose") return true;
    for (const char* word : {"latitude", "longitude", "longtitude", "altitude", "verbatimcoordinates"})
        if (local.find(word) != std::string::npos) return true;
    return false;
}

// The name run that ends just before `end`.
inline std::string_view NameEndingAt(std::string_view text, size_t end) {
    size_t from = end;
    while (from > 0 && IsNameByte(text[from - 1])) --from;
    return text.substr(from, end - from);
}

// The name run that begins at `from`.
inline std::string_view NameStartingAt(std::string_view text, size_t from) {
    size_t end = from;
    while (end < text.size() && IsNameByte(text[end])) ++end;
    return text.substr(from, end - from);
}

// Every name the reader takes for a tag or an attribute: tags first, then
// attributes, then tag ends, each in text order.
inline std::vector<std::string_view> MarkupNames(std::string_view text) {
    std::vector<std::string_view> names;
    const auto blanksFrom = [&](size_t i) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        return i;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        size_t at = blanksFrom(i + 1);
        if (at < text.size() && (text[at] == '/' || text[at] == '?' || text[at] == '!')) at = blanksFrom(at + 1);
        if (const std::string_view name = NameStartingAt(text, at); !name.empty()) names.push_back(name);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') continue;
        const size_t quote = blanksFrom(i + 1);
        if (quote >= text.size() || (text[quote] != '"' && text[quote] != '\'')) continue;
        size_t end = i;
        while (end > 0 && IsBlank(text[end - 1])) --end;
        const std::string_view name = NameEndingAt(text, end);
        if (name.empty() || name == "xmlns" || name.substr(0, 6) == "xmlns:") continue;
        names.push_back(name);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '>') continue;
        const size_t end = i > 0 && text[i - 1] == '/' ? i - 1 : i;
        if (const std::string_view name = NameEndingAt(text, end); !name.empty()) names.push_back(name);
    }
    return names;
}

// True when a lenient reader would report a position from the text.
inline bool FindsPosition(std::string_view text) {
    for (std::string_view name : MarkupNames(text))
        if (NameHoldsPosition(name)) return true;
    return false;
}

}  // namespace lenient_xmp
