// The sidecar text edit over any text, with the promises of a sidecar write:
// a refused edit leaves the text unchanged; an accepted one changes nothing
// but the property's own bytes (and whitespace, and an added namespace
// declaration), keeps markup that could be followed, reads back, and repeated
// changes nothing more.
//
// The first input byte picks the edit; the rest is the sidecar text.
#include <algorithm>

#include "photo/xmp_scanner.h"
#include "photo/xmp_sidecar_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool IsProperty(std::string_view qname, std::string_view name, const std::vector<std::string>& prefixes) {
    const size_t colon = qname.find(':');
    if (colon == std::string_view::npos || qname.substr(colon + 1) != name) return false;
    return std::find(prefixes.begin(), prefixes.end(), qname.substr(0, colon)) != prefixes.end();
}

// The text without the property's attributes and elements, without
// declarations of the XMP basic namespace, and without any whitespace.
std::string Skeleton(std::string_view text, std::string_view name) {
    const XmpMarkup m = WalkXmpMarkup(text);
    FUZZ_CHECK(m.ok);
    const std::vector<std::string> prefixes = XmpSearchPrefixes(text);
    std::vector<std::pair<size_t, size_t>> cuts;  // [from, to)
    for (const XmpTag& t : m.tags) {
        if (t.kind == XmpTag::Kind::End) continue;
        if (IsProperty(t.name, name, prefixes)) {
            const size_t to = t.kind == XmpTag::Kind::Start ? m.tags[static_cast<size_t>(t.match)].end + 1 : t.end + 1;
            cuts.emplace_back(t.start, to);
            continue;
        }
        for (const XmpAttribute& a : t.attributes) {
            const bool declaration = a.name.starts_with("xmlns:") && a.value == kXmpBasicNamespace;
            if (declaration || IsProperty(a.name, name, prefixes)) {
                cuts.emplace_back(a.start, a.valueStart + a.value.size() + 1);
            }
        }
    }
    std::sort(cuts.begin(), cuts.end());
    std::string out;
    size_t at = 0;
    for (const auto& [from, to] : cuts) {
        if (from > at) out.append(text.substr(at, from - at));
        at = std::max(at, to);
    }
    if (at < text.size()) out.append(text.substr(at));
    std::erase_if(out, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    return out;
}

void CheckEdit(const std::string& before, std::string_view name, std::string_view value) {
    std::string after = before;
    if (!UpdateXmpText(after, name, value)) {
        FUZZ_CHECK(after == before);
        return;
    }
    const bool walks = WalkXmpMarkup(before).ok;
    FUZZ_CHECK(walks || after == before);
    if (!walks) return;
    FUZZ_CHECK(WalkXmpMarkup(after).ok);
    FUZZ_CHECK(Skeleton(after, name) == Skeleton(before, name));
    if (value.empty()) return;  // another Description may still hold one
    bool unsupported = false;
    const XmpProperty p = FindXmpProperty(after, XmpSearchPrefixes(after), name, unsupported);
    FUZZ_CHECK(!unsupported && p.start >= 0 && p.value == value);
    std::string again = after;
    FUZZ_CHECK(UpdateXmpText(again, name, value));
    FUZZ_CHECK(again == after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const std::string text(FuzzText(data + 1, size - 1));
    static const char* const kValues[] = {"", "0", "3", "-1", "5", "Red", "\xE7\xBA\xA2", "Blue"};
    const std::string_view name = (pick & 1) ? "Label" : "Rating";
    CheckEdit(text, name, kValues[(pick >> 1) & 7]);

    // A whole write as the viewer makes it: rating first, then label.
    std::string both = text;
    const SidecarEdit result = ApplyRatingLabel(both, (pick & 0x10) != 0, int32_t(pick >> 5) - 1,
                                                (pick & 0x20) != 0, (pick & 0x40) ? L"Red" : L"");
    if (result == SidecarEdit::RatingRefused) FUZZ_CHECK(both == text);
    if (result == SidecarEdit::Done && IsRewritableSidecarText(text)) FUZZ_CHECK(IsRewritableSidecarText(both));
    XmpRatingLabel read;
    ReadRatingLabelFromText(both, read);
    return 0;
}
