// edits.txt as any bytes: a line that cannot be read whole is counted, and
// only a file without such lines reads as the strict store reader reads it,
// every line a key, a TAB and a recipe read whole;
// whatever loads is written back and reloads to the same map without a
// dropped line, and writing is stable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "edit/engine/edit_store_map.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/white_space.h"
#include "photo/text_store_bytes.h"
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
    const EditsLoad loaded = EditsFromBytes(bytes);
    for (const auto& [key, recipe] : loaded.map) {
        FUZZ_CHECK(!key.empty() && key == ToLowerPath(key));
        FUZZ_CHECK(!recipe.IsIdentity());
    }
    // No line lost without being counted: a file without dropped lines is
    // exactly what the strict reader accepts, and it loads the same entries.
    const std::optional<std::vector<std::wstring>> strict = ParseTextBytes(bytes, kMaxEditsLineUnits);
    if (loaded.droppedLines == 0) {
        FUZZ_CHECK(strict.has_value());
        FUZZ_CHECK(SameMap(loaded.map, EditsFromLines(*strict).map));
        // Nor any text of a line: each one that is not blank is a key, a TAB
        // and a recipe text read whole.
        for (const std::wstring& line : *strict) {
            if (std::all_of(line.begin(), line.end(), IsWhiteSpace)) continue;
            const size_t tab = line.find(L'\t');
            FUZZ_CHECK(tab != std::wstring::npos && tab > 0);
            FUZZ_CHECK(!ParseRecipeText(line.substr(tab + 1)).droppedText);
        }
    }
    // A recipe's written form may be longer than the text it was read from; such
    // a map is refused by the writer (the store then keeps the old file).
    std::optional<std::string> written = EditsFileBytes(loaded.map);
    if (!written) return 0;
    const EditsLoad reloaded = EditsFromBytes(*written);
    FUZZ_CHECK(reloaded.droppedLines == 0);
    FUZZ_CHECK(SameMap(loaded.map, reloaded.map));
    FUZZ_CHECK(EditsFileBytes(reloaded.map) == written);
    return 0;
}
