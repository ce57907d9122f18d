// imported.txt as any bytes: loading never faults; no key is empty or ends in a
// line break; a leading byte-order mark never hides the first key (the bytes
// with a mark load the very keys of the bytes without one); and the keys, written
// one a line as the import appends them, load back to the same set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "library/window/import_rules.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    const auto keys = ImportedKeysFromBytes(bytes);
    for (const std::wstring& key : keys) {
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(key.find(L'\n') == std::wstring::npos);
        FUZZ_CHECK(key.back() != L'\r');
    }
    if (bytes.substr(0, 3) != "\xEF\xBB\xBF")
        FUZZ_CHECK(ImportedKeysFromBytes("\xEF\xBB\xBF" + std::string(bytes)) == keys);
    std::string written = "\xEF\xBB\xBF";
    for (const std::wstring& key : keys) written += Utf8FromWide(key) + "\r\n";
    FUZZ_CHECK(ImportedKeysFromBytes(written) == keys);
    return 0;
}
