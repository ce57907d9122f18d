// edits.txt as any bytes: whatever loads is written back and reloads to the same
// map, and writing is stable; bytes that load as unreadable give no map at all,
// which is what keeps the store from ever writing such a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "edit/engine/edit_store_map.h"
#include "edit/engine/recipe_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool SameMap(const EditMap& a, const EditMap& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || RecipeToString(i->second) != RecipeToString(j->second)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    std::optional<EditMap> loaded = EditsFromBytes(bytes);
    if (!loaded) return 0;
    for (const auto& [key, recipe] : *loaded) {
        FUZZ_CHECK(!key.empty() && key == ToLowerPath(key));
        FUZZ_CHECK(!recipe.IsIdentity());
    }
    // A recipe's written form may be longer than the text it was read from; such
    // a map is refused by the writer (the store then keeps the old file).
    std::optional<std::string> written = EditsFileBytes(*loaded);
    if (!written) return 0;
    std::optional<EditMap> reloaded = EditsFromBytes(*written);
    FUZZ_CHECK(reloaded.has_value());
    FUZZ_CHECK(SameMap(*loaded, *reloaded));
    FUZZ_CHECK(EditsFileBytes(*reloaded) == written);
    return 0;
}
