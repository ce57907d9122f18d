// similar.txt from any bytes: loading never faults, a row that does not hold a
// whole fingerprint is never cached as one, and what was loaded saves and loads
// again to the same entries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "library/index/similar_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SimCache loaded = ParseSimilarCacheText(bytes);
    std::vector<SimInput> inputs;
    std::vector<sim::Feature> features;
    for (const auto& [key, entry] : loaded) {
        const sim::Feature& f = entry.feature;
        if (f.valid && !(std::isfinite(f.aspect) && f.aspect > 0 && std::isfinite(f.sharpness))) abort();
        if (!f.valid && !(f == sim::Feature{})) abort();
        inputs.push_back({key, entry.size, entry.lastWrite, 0});
        features.push_back(f);
    }
    const SimCache reloaded = ParseSimilarCacheText(FormatSimilarCacheText(inputs, features));
    if (reloaded.size() != loaded.size()) abort();
    for (const auto& [key, entry] : loaded) {
        const auto found = reloaded.find(key);
        if (found == reloaded.end()) abort();
        const SimCacheEntry& again = found->second;
        if (again.size != entry.size || again.lastWrite != entry.lastWrite) abort();
        // Aspect and sharpness are written with 5 and 4 decimals: a valid aspect
        // too small to show comes back as an invalid row. The grids are exact.
        const bool shownAsZero = entry.feature.valid && FixedText(entry.feature.aspect, 5) == "0.00000";
        if (again.feature.valid != (entry.feature.valid && !shownAsZero)) abort();
        if (again.feature.valid &&
            (again.feature.gray != entry.feature.gray || again.feature.color != entry.feature.color)) {
            abort();
        }
    }
    return 0;
}
