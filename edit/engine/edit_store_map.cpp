/*
 * Converts between the bytes of edits.txt and the recipe map, and works out the store's changes as
 * plain map operations. Reading goes from bytes to kept lines to entries, counting each line that
 * lost text; writing goes back the same way and refuses a map with a key that would not read back.
 * PlanPaste records each touched key's prior recipe, and PlanUndo replays that record over the
 * current map.
 */
#include "edit/engine/edit_store_map.h"

#include <algorithm>
#include <cwchar>

#include "base/path.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/white_space.h"
#include "photo/text_store_bytes.h"

namespace {

// No Windows path is empty or holds a control character; a TAB, CR or LF in a
// key would also not read back as the same line.
bool IsPathKey(std::wstring_view key) {
    return !key.empty() && std::none_of(key.begin(), key.end(), [](wchar_t c) { return c < 0x20; });
}

}  // namespace

EditsLoad EditsFromLines(const std::vector<std::wstring>& lines) {
    EditsLoad load;
    for (const std::wstring& line : lines) {
        // A blank line holds nothing to lose.
        if (std::all_of(line.begin(), line.end(), IsWhiteSpace)) continue;
        const size_t tab = line.find(L'\t');
        const std::wstring_view key(line.data(), tab == std::wstring::npos ? 0 : tab);
        if (!IsPathKey(key)) {
            ++load.droppedLines;
            continue;
        }
        // Reached only when a TAB was found, because a missing TAB gives an empty key that
        // IsPathKey rejects, so tab + 1 stays inside the line.
        ParsedRecipe parsed = ParseRecipeText(line.substr(tab + 1));
        if (parsed.droppedText) ++load.droppedLines;
        if (parsed.recipe.IsIdentity()) continue;
        load.map.insert_or_assign(ToLowerPath(key), std::move(parsed.recipe));
    }
    return load;
}

EditsLoad EditsFromBytes(std::string_view bytes) {
    KeptTextLines kept = ParseTextBytesKeepingGoodLines(bytes, kMaxEditsLineUnits);
    EditsLoad load = EditsFromLines(kept.lines);
    load.droppedLines += kept.dropped;
    return load;
}

std::wstring EditsDamagedCopyPath(const std::wstring& editsPath, const LocalStamp& time) {
    wchar_t stamp[32];
    // Each field is cut to its printed width so the stamp keeps its fixed 15 characters; a month
    // of 3 prints as 03.
    std::swprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u", time.year % 10000, time.month % 100, time.day % 100,
                  time.hour % 100, time.minute % 100, time.second % 100);
    return editsPath + L".damaged-" + stamp;
}

std::optional<std::string> EditsFileBytes(const EditMap& map) {
    std::vector<std::wstring> lines;
    lines.reserve(map.size());
    for (const auto& [key, recipe] : map) {
        // A key with a control character would not read back as the same line, so the whole write
        // is refused.
        if (!IsPathKey(key)) return std::nullopt;
        lines.push_back(key + L'\t' + RecipeToString(recipe));
    }
    return FormatTextBytes(lines, kMaxEditsLineUnits);
}

void StoreRecipe(EditMap& map, const std::wstring& path, const Recipe& recipe) {
    std::wstring key = ToLowerPath(path);
    if (recipe.IsIdentity()) {
        map.erase(key);
    } else {
        map.insert_or_assign(std::move(key), recipe);
    }
}

int MoveEntries(EditMap& map, const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    int moved = 0;
    for (const auto& [oldPath, newPath] : pairs) {
        const std::wstring oldKey = ToLowerPath(oldPath), newKey = ToLowerPath(newPath);
        auto old = map.find(oldKey);
        // The new key is checked before anything is erased, so a recipe already at the destination
        // stays. Pairs run in order: A→B then B→C carries A's recipe on to C.
        if (old == map.end() || oldKey == newKey || map.count(newKey)) continue;
        Recipe recipe = std::move(old->second);
        map.erase(old);
        map.emplace(newKey, std::move(recipe));
        ++moved;
    }
    return moved;
}

PastePlan PlanPaste(const EditMap& map, const std::vector<std::wstring>& paths, const Recipe& copied) {
    PastePlan plan{map, {}};
    for (const std::wstring& path : paths) {
        std::wstring key = ToLowerPath(path);
        // The snapshot also marks the keys already done, so the recorded prior recipe is the one
        // from before the first paste.
        if (key.empty() || plan.snapshot.count(key)) continue;
        auto old = plan.newMap.find(key);
        Recipe target;
        if (old != plan.newMap.end()) target = old->second;
        // Taken before ApplyFilterToRecipe; nullopt for a photo that had no recipe, which PlanUndo
        // turns back into an erase.
        plan.snapshot.emplace(key, old != plan.newMap.end() ? std::optional<Recipe>(target) : std::nullopt);
        ApplyFilterToRecipe(target, copied);
        if (target.IsIdentity()) {
            plan.newMap.erase(key);
        } else {
            plan.newMap.insert_or_assign(std::move(key), std::move(target));
        }
    }
    return plan;
}

EditMap PlanUndo(const EditMap& map, const PasteSnapshot& snapshot) {
    EditMap restored = map;
    // Keys outside the snapshot keep what the current map holds.
    for (const auto& [key, before] : snapshot) {
        if (before) {
            restored.insert_or_assign(key, *before);
        } else {
            restored.erase(key);
        }
    }
    return restored;
}
