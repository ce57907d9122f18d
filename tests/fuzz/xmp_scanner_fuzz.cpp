// The XMP markup walk and property search over any bytes: the walk's tags and
// attributes are views into the text in text order with consistent pairs, and
// a property found is exactly the bytes it reports.
#include <algorithm>

#include "photo/xmp_scanner.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Compares addresses, so it is true only when part views text's own buffer, not an equal string
// held elsewhere.
bool Inside(std::string_view text, std::string_view part) {
    return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

void CheckWalk(std::string_view text, const XmpMarkup& m) {
    if (!m.ok) {
        // A failed walk must leave no tags behind.
        FUZZ_CHECK(m.tags.empty());
        return;
    }
    size_t previousEnd = 0;
    for (size_t i = 0; i < m.tags.size(); ++i) {
        const XmpTag& t = m.tags[i];
        FUZZ_CHECK(t.start < t.end && t.end < text.size() && text[t.start] == '<' && text[t.end] == '>');
        // Each tag starts after the previous tag's '>', so tags never overlap and come in text
        // order.
        FUZZ_CHECK(i == 0 || t.start > previousEnd);
        previousEnd = t.end;
        FUZZ_CHECK(Inside(text, t.name) && !t.name.empty());
        for (const XmpAttribute& a : t.attributes) {
            FUZZ_CHECK(Inside(text, a.name) && Inside(text, a.value));
            // An attribute starts after the tag's '<', and its closing quote, at valueStart plus
            // the value's size, lies before the tag's '>'.
            FUZZ_CHECK(a.start > t.start && a.valueStart + a.value.size() < t.end);
            FUZZ_CHECK(a.value.find('<') == std::string_view::npos);
        }
        if (t.kind == XmpTag::Kind::Start) {
            // A start tag pairs with a later end tag of the same name and parent, and that end tag
            // points back to it.
            FUZZ_CHECK(t.match > static_cast<int64_t>(i));
            const XmpTag& end = m.tags[static_cast<size_t>(t.match)];
            FUZZ_CHECK(end.kind == XmpTag::Kind::End && end.name == t.name);
            FUZZ_CHECK(end.match == static_cast<int64_t>(i) && end.parent == t.parent);
        }
        FUZZ_CHECK(t.parent < static_cast<int64_t>(i));
    }
    FUZZ_CHECK(m.pantry <= text.size());
}

void CheckFind(std::string_view text, const std::vector<std::string>& prefixes, std::string_view name) {
    bool unsupported = false;
    const XmpProperty p = FindXmpProperty(text, prefixes, name, unsupported);
    // A negative start means the property was not found, and nothing more is checked.
    if (p.start < 0) return;
    FUZZ_CHECK(!unsupported);
    // The sum is taken in 64 bits so that a huge start plus length cannot wrap and pass.
    FUZZ_CHECK(static_cast<uint64_t>(p.start) + static_cast<uint64_t>(p.length) <= text.size());
    const std::string_view bytes = text.substr(static_cast<size_t>(p.start), static_cast<size_t>(p.length));
    const std::string qualified = p.prefix + ":" + std::string(name);
    // An element's bytes begin with '<', so one byte is skipped; an attribute's begin at its name.
    // For prefix "xmp" and name "Rating", "<xmp:Rating>" must read "xmp:Rating" from byte 1.
    FUZZ_CHECK(bytes.substr(p.isAttribute ? 0 : 1).starts_with(qualified));
    FUZZ_CHECK(bytes.find(p.value) != std::string_view::npos);
    // A found property must start before the limit PantryLimit gives for the text.
    FUZZ_CHECK(static_cast<uint64_t>(p.start) < static_cast<uint64_t>(PantryLimit(text)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzText(data, size);
    CheckWalk(text, WalkXmpMarkup(text));
    const std::vector<std::string> prefixes = XmpSearchPrefixes(text);
    // The search prefixes hold "xmp" for any text, empty text included.
    FUZZ_CHECK(std::find(prefixes.begin(), prefixes.end(), "xmp") != prefixes.end());
    CheckFind(text, prefixes, "Rating");
    CheckFind(text, prefixes, "Label");

    const int64_t first = FirstTopLevelDescription(text);
    if (first >= 0) {
        FUZZ_CHECK(IsTagAt(text, first, "rdf:Description") && IsTopLevelDescription(text, first));
    }
    int64_t position = -1;
    std::string prefix;
    bool declare = false;
    if (FindXmpInsertPoint(text, prefixes, position, prefix, declare)) {
        FUZZ_CHECK(IsTagAt(text, position, "rdf:Description") && IsTopLevelDescription(text, position));
        // When the insert point needs a namespace declaration, the prefix it brings is "xmp".
        FUZZ_CHECK(!declare || prefix == "xmp");
    }
    // The small tag helpers at a few positions, including out of range.
    for (int64_t pos : {int64_t(-1), int64_t(0), static_cast<int64_t>(size / 2), static_cast<int64_t>(size)}) {
        const int64_t end = TagEnd(text, pos);
        // Positions -1 and size lie outside the text. Since a found end must be below size, pos
        // equal to size can only give -1.
        FUZZ_CHECK(end == -1 || (end > pos && static_cast<size_t>(end) < size && text[end] == '>'));
        // These results are ignored; the fuzzer only checks that the calls do not fault at any of
        // these positions.
        IsTagAt(text, pos, "rdf:RDF");
        TagHasAttribute(text, pos, "xmlns:xmp");
    }
    return 0;
}
