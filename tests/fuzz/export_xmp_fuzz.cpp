// The export's XMP cleaner over any bytes: a cleaned packet never names a
// location, neither to the cleaner's own test nor to a lenient reader that
// takes tags and attributes from anywhere in the bytes (comments, CDATA and
// processing instructions included); it still walks, cleans to itself and
// only ever lost bytes. A packet such a reader finds nothing in is only ever
// refused for a drone's rangefinder target. The input cut at every NUL byte,
// as extended-XMP payloads, never passes with a position in a whole chunk.
#include <algorithm>

#include "edit/engine/export_xmp.h"
#include "photo/xmp_scanner.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/lenient_xmp_reader.h"

namespace {

bool MentionsRangefinder(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower.find("lrftarget") != std::string::npos;
}

uint32_t BigEndian(std::string_view bytes) {
    uint32_t v = 0;
    for (char c : bytes) v = v << 8 | static_cast<uint8_t>(c);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzText(data, size);
    const bool located = XmpHoldsLocation(text);
    for (bool dropNote : {false, true}) {
        const std::optional<std::string> cleaned = XmpWithoutLocation(text, dropNote);
        if (!cleaned) {
            FUZZ_CHECK(located);
            continue;
        }
        FUZZ_CHECK(!XmpHoldsLocation(*cleaned) && WalkXmpMarkup(*cleaned).ok);
        FUZZ_CHECK(!lenient_xmp::FindsPosition(*cleaned));
        FUZZ_CHECK(cleaned->size() <= text.size());
        FUZZ_CHECK(XmpWithoutLocation(*cleaned, dropNote) == cleaned);
        if (!located && !dropNote) FUZZ_CHECK(*cleaned == text);
    }
    // Precise: a packet that walks (within the tag bound) and shows a lenient
    // reader no position is refused only for names that say so in the drone
    // namespace alone.
    if (std::count(text.begin(), text.end(), '<') <= 200000 && WalkXmpMarkup(text).ok &&
        !lenient_xmp::FindsPosition(text) && !MentionsRangefinder(text))
        FUZZ_CHECK(!located);

    const std::vector<std::string> parts = FuzzParts(text, '\0');
    const std::vector<std::string_view> payloads(parts.begin(), parts.end());
    if (!ExtendedXmpHoldsLocation(payloads)) {
        // A chunk at offset 0 as long as its packet is that packet whole.
        for (std::string_view p : payloads) {
            if (p.size() < 40 || BigEndian(p.substr(36, 4)) != 0 || BigEndian(p.substr(32, 4)) != p.size() - 40)
                continue;
            FUZZ_CHECK(!lenient_xmp::FindsPosition(p.substr(40)));
        }
    }
    return 0;
}
