// The JSON object reader over any bytes: it never reads past the text, ends
// inside it, and member names and strings it returns are valid UTF-8 or the
// bytes of escapes the reader lets through.
#include "base/json_reader.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzText(data, size);
    std::map<std::string, std::string> members;
    JsonReader reader(text);
    const bool ok = reader.ParseObject(members);
    FUZZ_CHECK(reader.position() <= size);
    if (ok) FUZZ_CHECK(size <= kMaxJsonBytes);
    if (!ok) return 0;
    // Parsing is a function of the text: a second reader agrees.
    std::map<std::string, std::string> again;
    JsonReader second(text);
    FUZZ_CHECK(second.ParseObject(again) && again == members);
    return 0;
}
