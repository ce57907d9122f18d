// The pure half of the user filters: filters.txt lines and bytes, ids and the
// names imported LUTs are copied under.
#include <algorithm>
#include <set>

#include "base/number_format.h"
#include "edit/engine/filter_rules.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/user_filters.h"
#include "edit/engine/white_space.h"
#include "photo/text_store_bytes.h"

namespace {

constexpr size_t kMaxCopyStemUnits = 160;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters no file name holds, and the ones a recipe's "lut=" item cannot carry.
bool IsRefusedInCopyName(wchar_t c) {
    return c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L';' || c == L'=' || c == L'<' || c == L'>' ||
           c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

}  // namespace

FilterList FiltersFromLines(const std::vector<std::wstring>& lines) {
    FilterList list;
    std::set<std::wstring> ids;
    for (const std::wstring& line : lines) {
        const size_t tab1 = line.find(L'\t');
        const size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
        const size_t tab3 = tab2 == std::wstring::npos ? tab2 : line.find(L'\t', tab2 + 1);
        if (tab3 == std::wstring::npos) {
            list.damaged = true;
            continue;
        }
        UserFilter filter;
        filter.id = line.substr(0, tab1);
        filter.isLut = line.compare(tab1 + 1, tab2 - tab1 - 1, L"L") == 0;
        filter.name = line.substr(tab2 + 1, tab3 - tab2 - 1);
        filter.recipe = MakeFilterRecipe(ParseRecipe(line.substr(tab3 + 1)));
        if (filter.id.empty() || !IsValidFilterName(filter.name) || (filter.isLut && filter.recipe.lut.empty()) ||
            !ids.insert(filter.id).second) {
            list.damaged = true;
            continue;
        }
        list.filters.push_back(std::move(filter));
    }
    return list;
}

FilterList FiltersFromBytes(std::string_view bytes) {
    // A line that cannot be read costs only itself: the others are listed, and
    // the list is damaged, so the file that still holds that line is never written.
    KeptTextLines kept = ParseTextBytesKeepingGoodLines(bytes, kMaxFiltersLineUnits);
    FilterList list = FiltersFromLines(kept.lines);
    list.damaged = list.damaged || kept.dropped > 0;
    return list;
}

std::optional<std::string> FiltersFileBytes(const FilterList& list) {
    if (list.damaged) return std::nullopt;
    std::vector<std::wstring> lines;
    lines.reserve(list.filters.size());
    for (const UserFilter& filter : list.filters) {
        lines.push_back(filter.id + L"\t" + (filter.isLut ? L"L" : L"F") + L"\t" + filter.name + L"\t" +
                        RecipeToString(filter.recipe));
    }
    return FormatTextBytes(lines, kMaxFiltersLineUnits);
}

std::wstring DrawFilterId(uint64_t tick, uint64_t& counter, const std::vector<UserFilter>& filters) {
    const std::wstring prefix = WideDecimalText(tick) + L"-";
    for (;;) {
        std::wstring id = prefix + WideDecimalText(++counter);
        const bool taken =
            std::any_of(filters.begin(), filters.end(), [&](const UserFilter& filter) { return filter.id == id; });
        if (!taken) return id;
    }
}

std::wstring LutCopyStem(std::wstring_view sourcePath) {
    const size_t slash = sourcePath.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? sourcePath : sourcePath.substr(slash + 1);
    name = name.substr(0, name.rfind(L'.'));
    std::wstring stem(name.substr(0, kMaxCopyStemUnits));
    // A cut between the halves of a pair, or a half alone, would not survive
    // the UTF-8 of filters.txt, and the filter would name another file.
    if (stem.size() < name.size() && !stem.empty() && IsHighSurrogate(stem.back()) &&
        IsLowSurrogate(name[stem.size()])) {
        stem.pop_back();
    }
    for (size_t i = 0; i < stem.size(); ++i) {
        wchar_t& c = stem[i];
        if (IsHighSurrogate(c) && i + 1 < stem.size() && IsLowSurrogate(stem[i + 1])) {
            ++i;
        } else if (IsRefusedInCopyName(c) || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = L'_';
        }
    }
    if (std::all_of(stem.begin(), stem.end(), IsWhiteSpace)) stem = L"LUT";
    // "CON.cube" would open the console, not a file in the folder, and the
    // recipe rules refuse such a name: "_" after the device word frees it.
    if (!IsValidLutFileName(stem + L".cube")) {
        size_t end = std::min(stem.find(L'.'), stem.size());
        while (end > 0 && stem[end - 1] == L' ') --end;
        stem.insert(end, L"_");
    }
    return IsValidLutFileName(stem + L".cube") ? stem : L"LUT";
}
