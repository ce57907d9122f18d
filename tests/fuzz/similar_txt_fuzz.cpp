// similar.txt from any bytes: loading never faults, a row that does not hold a
// whole fingerprint is never cached as one, and what was loaded saves and loads
// again to the same entries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "library/index/similar_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    const SimCache loaded = ParseSimilarCacheText(bytes);
    std::vector<SimInput> inputs;
    std::vector<sim::Feature> features;
    for (const auto& [key, entry] : loaded) {
        const sim::Feature& f = entry.feature;
        FUZZ_CHECK(!f.valid || (std::isfinite(f.aspect) && f.aspect > 0 && std::isfinite(f.sharpness)));
        FUZZ_CHECK(f.valid || f == sim::Feature{});
        inputs.push_back({key, entry.size, entry.lastWrite, 0});
        features.push_back(f);
    }
    const SimCache reloaded = ParseSimilarCacheText(FormatSimilarCacheText(inputs, features));
    FUZZ_CHECK(reloaded.size() == loaded.size());
    for (const auto& [key, entry] : loaded) {
        const auto found = reloaded.find(key);
        FUZZ_CHECK(found != reloaded.end());
        const SimCacheEntry& again = found->second;
        FUZZ_CHECK(again.size == entry.size && again.lastWrite == entry.lastWrite);
        // Aspect and sharpness are written with 5 and 4 decimals: a valid aspect
        // too small to show comes back as an invalid row. The grids are exact.
        const bool shownAsZero = entry.feature.valid && FixedText(entry.feature.aspect, 5) == "0.00000";
        FUZZ_CHECK(again.feature.valid == (entry.feature.valid && !shownAsZero));
        FUZZ_CHECK(!again.feature.valid ||
                   (again.feature.gray == entry.feature.gray && again.feature.color == entry.feature.color));
    }
    return 0;
}
