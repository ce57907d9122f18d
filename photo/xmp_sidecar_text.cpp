/*
 * Works on sidecar text held in memory: it decides whether a text may be read or rewritten, reads
 * the stored rating and label, and writes new values back through the scanner's FindXmpProperty
 * and UpdateXmpText helpers. Reads go through ParseXmpRating and WideFromUtf8. Writes clamp the
 * rating and escape the label with LabelValueBytes before handing the bytes on.
 * NormalizeColorLabel maps free label text onto a fixed set of colour words and shares no state
 * with the rest.
 */
#include "photo/xmp_sidecar_text.h"

#include <algorithm>
#include <vector>

#include "base/number_format.h"
#include "base/path.h"
#include "base/utf8.h"
#include "photo/xmp_scanner.h"

namespace {

// The written label is a UTF-8 attribute or element value: quotes, '<' and
// '&' are escaped and control characters XML cannot carry (a NUL would make
// the whole sidecar unreadable) become U+FFFD, so no label breaks the file.
std::string LabelValueBytes(const std::wstring& label) {
    // Works on a copy so the caller's label stays as given. The replacement runs on wide
    // characters before UTF-8 conversion, so U+FFFD is encoded as a proper multi-byte sequence.
    std::wstring clean = label;
    for (wchar_t& c : clean) {
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') c = 0xFFFD;
    }
    std::string out;
    for (char c : Utf8FromWide(clean)) {
        // Escaping after conversion is done byte by byte. The three ASCII characters cannot occur
        // inside a multi-byte UTF-8 sequence, so no character is split.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string SidecarTemplate() {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Velisk\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmp=\"" + std::string(kXmpBasicNamespace) + "\"/>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n";
}

bool IsUsableSidecarText(std::string_view text) {
    if (text.size() > kMaxSidecarBytes) return false;
    // Any text of two or more bytes that starts with 0xFF or 0xFE is refused, whatever its second
    // byte.
    if (text.size() >= 2 && (static_cast<unsigned char>(text[0]) == 0xFF ||
                             static_cast<unsigned char>(text[0]) == 0xFE)) {
        return false;
    }
    return text.find('\0') == std::string_view::npos;
}

bool IsRewritableSidecarText(std::string_view text) {
    // The cheap checks run first; the full markup walk only runs on text that has passed them.
    return IsUsableSidecarText(text) && text.size() >= 16 &&
           text.find("<rdf:Description") != std::string_view::npos && WalkXmpMarkup(text).ok;
}

int32_t ParseXmpRating(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    int64_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        // Capping at 1000 keeps a long digit run from overflowing, and any value past 5 clamps to
        // 5 anyway. For example, "  +7" reads 7 and returns 5, "-3" returns -1, and "x" reads no
        // digits and returns 0.
        magnitude = std::min<int64_t>(magnitude * 10 + (value[i] - '0'), 1000);  // saturate
    }
    const int64_t rating = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(rating, -1, 5));
}

bool ReadRatingLabelFromText(std::string_view text, XmpRatingLabel& out) {
    const std::vector<std::string> prefixes = XmpSearchPrefixes(text);
    bool unsupported = false;  // an unsupported form counts as absent
    const XmpProperty rating = FindXmpProperty(text, prefixes, "Rating", unsupported);
    const XmpProperty label = FindXmpProperty(text, prefixes, "Label", unsupported);
    // A property is absent when its start is negative. An unsupported form reported through the
    // shared flag is treated the same way.
    if (rating.start < 0 && label.start < 0) return false;
    // When only one property was found, the other gets its default: rating 0 or an empty label.
    out.rating = rating.start >= 0 ? ParseXmpRating(rating.value) : 0;
    out.label = label.start >= 0 ? WideFromUtf8(label.value) : std::wstring();
    out.found = true;
    return true;
}

SidecarEdit ApplyRatingLabel(std::string& text, bool setRating, int32_t rating, bool setLabel,
                             const std::wstring& label) {
    if (setRating) {
        // Out-of-range requests are clamped before writing, so 9 is stored as "5" and -4 as "-1".
        const std::string value = DecimalText(std::clamp<int32_t>(rating, -1, 5));
        if (!UpdateXmpText(text, "Rating", value)) return SidecarEdit::RatingRefused;
    }
    if (setLabel) {
        if (!UpdateXmpText(text, "Label", LabelValueBytes(label))) return SidecarEdit::LabelRefused;
    }
    return SidecarEdit::Done;
}

std::wstring NormalizeColorLabel(const std::wstring& label) {
    static const struct {
        const wchar_t* english;
        const wchar_t* chinese;
    } kColours[] = {
        {L"red", L"红"}, {L"yellow", L"黄"}, {L"green", L"绿"}, {L"blue", L"蓝"}, {L"purple", L"紫"},
    };
    // Matching is by substring, in table order, after lowercasing. "Reddish" gives "red", and
    // "blue-green" gives "green" because green is tried before blue. Text with no colour word
    // gives an empty string.
    const std::wstring lower = ToLowerPath(label);
    for (const auto& colour : kColours) {
        if (lower.find(colour.english) != std::wstring::npos ||
            lower.find(colour.chinese) != std::wstring::npos) {
            return colour.english;
        }
    }
    return {};
}

