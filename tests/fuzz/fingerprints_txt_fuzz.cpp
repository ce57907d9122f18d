// fingerprints.txt as any bytes: loading never faults; whatever loads is written
// and reloads to the same rows, and writing again gives the same bytes; bytes that
// load as unreadable give no rows at all, which is what keeps the store from ever
// writing such a file back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "library/index/fingerprint_table.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    std::optional<FingerprintRows> loaded = FingerprintRowsFromBytes(bytes);
    if (!loaded) return 0;
    for (const auto& [key, row] : *loaded) {
        FUZZ_CHECK(!key.empty() && key == ToLowerPath(key) && key.size() <= kMaxFingerprintPathUnits);
        FUZZ_CHECK(IsFingerprintText(row.fingerprint));
    }
    std::optional<std::string> written = FingerprintsFileBytes(*loaded);
    FUZZ_CHECK(written.has_value());
    std::optional<FingerprintRows> reloaded = FingerprintRowsFromBytes(*written);
    FUZZ_CHECK(reloaded.has_value());
    FUZZ_CHECK(*reloaded == *loaded);
    FUZZ_CHECK(FingerprintsFileBytes(*reloaded) == written);
    return 0;
}
