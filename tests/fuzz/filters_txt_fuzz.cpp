// filters.txt as any bytes: a list that loads as damaged is never written;
// every filter that loads has an id, a valid name, no geometry or masks, and a
// LUT when it is of kind L; what is written reloads to the same filters, and
// from the second write on the bytes stay the same. (The first write may round
// a recipe's numbers, as the recipe text form does.)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "edit/engine/filter_rules.h"
#include "edit/engine/user_filters.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The recipes are compared through their bytes from the second write on.
bool SameFilters(const FilterList& a, const FilterList& b) {
    if (a.filters.size() != b.filters.size()) return false;
    for (size_t i = 0; i < a.filters.size(); ++i) {
        const UserFilter& x = a.filters[i];
        const UserFilter& y = b.filters[i];
        if (x.id != y.id || x.name != y.name || x.isLut != y.isLut || x.recipe.lut != y.recipe.lut) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FilterList loaded = FiltersFromBytes(FuzzText(data, size));
    std::set<std::wstring> ids;
    for (const UserFilter& filter : loaded.filters) {
        FUZZ_CHECK(!filter.id.empty() && ids.insert(filter.id).second);
        FUZZ_CHECK(IsValidFilterName(filter.name));
        FUZZ_CHECK(!filter.recipe.HasGeometry() && filter.recipe.masks.empty());
        FUZZ_CHECK(!filter.isLut || IsValidLutFileName(filter.recipe.lut));
    }
    const std::optional<std::string> written = FiltersFileBytes(loaded);
    if (loaded.damaged) {
        FUZZ_CHECK(!written);
        return 0;
    }
    // A recipe's written form may be longer than the text it was read from;
    // such a list is refused by the writer (the file then stays as it was).
    if (!written) return 0;
    const FilterList reloaded = FiltersFromBytes(*written);
    FUZZ_CHECK(!reloaded.damaged);
    FUZZ_CHECK(SameFilters(loaded, reloaded));
    const std::optional<std::string> again = FiltersFileBytes(reloaded);
    FUZZ_CHECK(again.has_value());
    const FilterList third = FiltersFromBytes(*again);
    FUZZ_CHECK(SameFilters(reloaded, third));
    for (size_t i = 0; i < third.filters.size(); ++i) {
        FUZZ_CHECK(third.filters[i].recipe.SameAs(reloaded.filters[i].recipe));
    }
    FUZZ_CHECK(FiltersFileBytes(third) == again);
    return 0;
}
