// The export's XMP cleaner over any bytes: a cleaned packet never names a
// location, still walks, cleans to itself and only ever lost bytes; the input
// cut at every NUL byte, as extended-XMP payloads, never passes with a GPS
// name in its chunks.
#include "edit/engine/export_xmp.h"
#include "photo/xmp_scanner.h"
#include "tests/fuzz/fuzz_check.h"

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
        FUZZ_CHECK(cleaned->size() <= text.size());
        FUZZ_CHECK(XmpWithoutLocation(*cleaned, dropNote) == cleaned);
        if (!located && !dropNote) FUZZ_CHECK(*cleaned == text);
    }

    const std::vector<std::string> parts = FuzzParts(text, '\0');
    const std::vector<std::string_view> payloads(parts.begin(), parts.end());
    if (!ExtendedXmpHoldsLocation(payloads)) {
        for (std::string_view p : payloads) FUZZ_CHECK(p.find("exif:GPS") == std::string_view::npos);
    }
    return 0;
}
