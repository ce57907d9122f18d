// The bytes of a text store: whatever loads can be saved, and saving then
// loading gives the same lines; fields cut at TABs join back to the line.
#include "photo/text_store_bytes.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto lines = ParseTextBytes(FuzzText(data, size));
    if (!lines) return 0;
    const auto bytes = FormatTextBytes(*lines);
    FUZZ_CHECK(bytes.has_value());
    FUZZ_CHECK(ParseTextBytes(*bytes) == lines);
    for (const std::wstring& line : *lines) {
        std::wstring joined;
        const std::vector<std::wstring> fields = SplitTabs(line);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) joined += L'\t';
            joined += fields[i];
        }
        FUZZ_CHECK(joined == line);
    }
    return 0;
}
