/*
 * Builds the photo list. A folder listing is paired (RAW files join their JPEG), optionally sorted
 * by file time, given sidecar ratings and labels, and then filtered. A library list is instead
 * cleaned of vanished files before marks, sort and filter. The list commands read the viewer
 * through ListView() and the stored filter through ListState(). They compute a plan first
 * (PlanListFilter, PlanSortByTime), taking the rebuild or time lookup as callbacks, so nothing
 * changes until the plan is applied. ListSources, ListView and ListState are function-local
 * statics, created on first call and shared by every caller.
 */
#include "photo/photo_list.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/path.h"
#include "photo/extensions.h"
#include "photo/xmp_sidecar.h"

namespace {

// The pairing key: the path without its extension, lower-cased.
std::wstring StemKey(const std::wstring& path) { return ToLowerCopy(PathWithoutExtension(path)); }

// Only ASCII A–Z are folded, so paths that differ in the case of non-ASCII letters compare
// unequal; a length mismatch fails at once.
bool SamePathFolded(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

PhotoEntry PathOnly(const std::wstring& path) {
    PhotoEntry entry;
    entry.path = path;
    return entry;
}

// Pairing and sorting come from the stored settings, while the filter is passed in, so a candidate
// filter can be tried before it is stored.
PhotoListRecipe CurrentRecipe(int filter) {
    const PhotoListOptions& options = PhotoListSettings();
    return {options.pairRawJpg, options.sortByTime, filter};
}

}  // namespace

PhotoListSources& ListSources() {
    // Starts as the real file system and stores; because callers get a reference, tests can assign
    // fakes before use.
    static PhotoListSources sources = SystemPhotoListSources();
    return sources;
}

PhotoListView& ListView() {
    static PhotoListView view;
    return view;
}

PhotoListState& ListState() {
    static PhotoListState state;
    return state;
}

// Groups paths by lower-cased stem. Only groups of two or more that contain a JPEG pair up, and
// the RAW files join the group's first JPEG in input order, since member indices are pushed in
// increasing order. Other JPEGs and non-RAW members remain separate entries. Example: [a.CR2,
// a.jpg, b.jpg] gives a.jpg with companion a.CR2, then b.jpg. The unordered_map's iteration order
// does not matter because each group is handled on its own.
std::vector<PhotoEntry> BuildPhotoList(const std::vector<std::wstring>& paths, bool pair) {
    std::vector<PhotoEntry> entries;
    if (!pair) {
        for (const std::wstring& path : paths) entries.push_back(PathOnly(path));
        return entries;
    }
    std::unordered_map<std::wstring, std::vector<size_t>> groups;
    for (size_t i = 0; i < paths.size(); ++i) groups[StemKey(paths[i])].push_back(i);

    // For each input path: the index of the JPEG it joins, or itself.
    std::vector<size_t> owner(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) owner[i] = i;
    for (const auto& [stem, members] : groups) {
        if (members.size() < 2) continue;
        auto jpeg = std::find_if(members.begin(), members.end(), [&](size_t i) { return IsJpegExt(paths[i]); });
        if (jpeg == members.end()) continue;
        for (size_t i : members)
            if (i != *jpeg && IsRawExt(paths[i])) owner[i] = *jpeg;
    }

    // Maps each input index that stays in the list to its entry; indices that joined a JPEG keep
    // -1.
    std::vector<int> entryOf(paths.size(), -1);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (owner[i] != i) continue;
        entryOf[i] = static_cast<int>(entries.size());
        entries.push_back(PathOnly(paths[i]));
    }
    // Companions in input order: a RAW listed before its JPEG still joins it.
    for (size_t i = 0; i < paths.size(); ++i)
        if (owner[i] != i) entries[entryOf[owner[i]]].companions.push_back(paths[i]);
    return entries;
}

// Sorts (time, index) pairs by time only, with a stable sort, so equal times keep their prior
// order. Without a callback every key is 0 and the order is unchanged. Entries are moved out of
// the by-value argument.
std::vector<PhotoEntry> SortPhotoListBy(std::vector<PhotoEntry> entries,
                                        const std::function<uint64_t(const std::wstring&)>& lastWriteTime) {
    std::vector<std::pair<uint64_t, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(lastWriteTime ? lastWriteTime(entries[i].path) : 0, i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PhotoEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
    return sorted;
}

std::vector<PhotoEntry> SortPhotoList(std::vector<PhotoEntry> entries, bool byTime) {
    if (!byTime) return entries;
    return SortPhotoListBy(std::move(entries), ListSources().lastWriteTime);
}

// An entry's marks live in the sidecar of its RAW companion, if it has one. Each folder is scanned
// at most once per call. A path without a separator uses the empty string as its folder. Entries
// whose sidecar is not found keep their current rating, label and metadataKnown.
void ApplySidecarMarks(std::vector<PhotoEntry>& entries, const SidecarScanner& scan) {
    if (!scan) return;
    std::map<std::wstring, SidecarLookup> scanned;
    for (PhotoEntry& entry : entries) {
        const std::wstring owner = RawCompanion(entry);
        const size_t separator = LastSeparator(owner);
        const std::wstring folder = separator == std::wstring::npos ? std::wstring() : owner.substr(0, separator);
        auto found = scanned.find(folder);
        // Empty lookups are cached too, so a folder without sidecars is not scanned again.
        if (found == scanned.end()) found = scanned.emplace(folder, scan(folder)).first;
        if (!found->second) continue;  // no sidecars in that folder: nothing read
        SidecarMarks marks = found->second(owner);
        if (!marks.found) continue;
        entry.rating = marks.rating;
        entry.label = std::move(marks.label);
        entry.metadataKnown = true;
    }
}

// Marks are applied before the filter because the rating filters read entry.rating; without
// listFolder the list is empty.
std::vector<PhotoEntry> BuildFolderListWith(const std::wstring& folder, const PhotoListRecipe& recipe,
                                            const PhotoListSources& sources) {
    std::vector<std::wstring> paths;
    if (sources.listFolder) paths = sources.listFolder(folder);
    std::vector<PhotoEntry> entries = BuildPhotoList(paths, recipe.pair);
    if (recipe.byTime) entries = SortPhotoListBy(std::move(entries), sources.lastWriteTime);
    ApplySidecarMarks(entries, sources.scanSidecars);
    return ApplyListFilter(std::move(entries), recipe.filter, sources.isFavorite);
}

// A missing exists callback treats every file as present. When an entry's own file is gone, each
// surviving companion becomes a plain entry with no companions, and later reads its marks from its
// own sidecar, since RawCompanion of such an entry is its path.
std::vector<PhotoEntry> RebuildFromLibrary(const std::vector<PhotoEntry>& source, const PhotoListRecipe& recipe,
                                           const PhotoListSources& sources) {
    auto exists = [&](const std::wstring& path) { return sources.exists ? sources.exists(path) : true; };
    std::vector<PhotoEntry> entries;
    for (const PhotoEntry& entry : source) {
        if (!exists(entry.path)) {
            for (const std::wstring& companion : entry.companions)
                if (exists(companion)) entries.push_back(PathOnly(companion));
            continue;
        }
        PhotoEntry copy = entry;
        std::erase_if(copy.companions, [&](const std::wstring& companion) { return !exists(companion); });
        entries.push_back(std::move(copy));
    }
    ApplySidecarMarks(entries, sources.scanSidecars);
    if (recipe.byTime) entries = SortPhotoListBy(std::move(entries), sources.lastWriteTime);
    return ApplyListFilter(std::move(entries), recipe.filter, sources.isFavorite);
}

// Uses the stored filter and settings with the real sources.
std::vector<PhotoEntry> BuildFolderList(const std::wstring& folder) {
    return BuildFolderListWith(folder, CurrentRecipe(ListState().listFilter), ListSources());
}

// A watched folder takes precedence over the library list. The library list is used only when the
// view reports that the shown list came from it; otherwise the result is empty, which
// PlanListFilter treats as a refusal.
std::vector<PhotoEntry> RebuildListFor(int filter) {
    const PhotoListView& view = ListView();
    const std::wstring watched = view.watchedFolder ? view.watchedFolder() : std::wstring();
    if (!watched.empty()) return BuildFolderListWith(watched, CurrentRecipe(filter), ListSources());
    if (!view.listFromLibrary || !view.listFromLibrary()) return {};
    return RebuildFromLibrary(ListState().librarySourceList, CurrentRecipe(filter), ListSources());
}

std::vector<PhotoEntry> RebuildList() { return RebuildListFor(ListState().listFilter); }

// Values 1–5 are minimum star counts, so rejected (negative) ratings never pass them. 6 hides
// rejected photos, 7 keeps only rejected ones, and 8 keeps favourites, with none kept when there
// is no isFavorite callback. 0 and any other value keep everything.
bool ListFilterKeeps(int filter, const PhotoEntry& entry, const std::function<bool(const std::wstring&)>& isFavorite) {
    if (filter >= 1 && filter <= 5) return entry.rating >= filter;
    switch (filter) {
    case 6: return entry.rating >= 0;
    case 7: return entry.rating < 0;
    case 8: return isFavorite && isFavorite(entry.path);
    default: return true;
    }
}

std::vector<PhotoEntry> ApplyListFilter(std::vector<PhotoEntry> entries, int filter,
                                        const std::function<bool(const std::wstring&)>& isFavorite) {
    if (filter == 0) return entries;
    std::erase_if(entries, [&](const PhotoEntry& entry) { return !ListFilterKeeps(filter, entry, isFavorite); });
    return entries;
}

// The labels are translation keys passed through Tr; for 1–5, TrN also receives the star count.
std::wstring FilterLabel(int value) {
    if (value >= 1 && value <= 5) return TrN(L"{0} 星以上", value);
    switch (value) {
    case 0: return Tr(L"全部");
    case 6: return Tr(L"隐藏已拒绝");
    case 7: return Tr(L"只看已拒绝");
    case 8: return Tr(L"只看收藏");
    default: return {};
    }
}

// Example: old list [A, B, C, D] with current 1 (B) and new list [A, D]. B is absent, so the
// forward scan checks C, then finds D and returns 1. With oldCurrent at -1 the forward scan starts
// at 0. With oldCurrent past the end, the backward scan starts at the last entry. Returns 0 even
// when newList is empty.
int IndexAfterRebuild(const std::vector<PhotoEntry>& oldList, int oldCurrent,
                      const std::vector<PhotoEntry>& newList) {
    const int oldCount = static_cast<int>(oldList.size());
    if (oldCurrent >= 0 && oldCurrent < oldCount) {
        const int same = IndexOfPath(newList, oldList[oldCurrent].path);
        if (same >= 0) return same;
    }
    for (int i = std::max(oldCurrent + 1, 0); i < oldCount; ++i) {
        const int found = IndexOfPath(newList, oldList[i].path);
        if (found >= 0) return found;
    }
    for (int i = std::min(oldCurrent - 1, oldCount - 1); i >= 0; --i) {
        const int found = IndexOfPath(newList, oldList[i].path);
        if (found >= 0) return found;
    }
    return 0;
}

// An unchanged or out-of-range value returns Unchanged without calling rebuild. A rebuild that
// leaves nothing gives Refused with an explanatory toast, and the list is not kept.
ListFilterPlan PlanListFilter(int value, int currentFilter, const std::vector<PhotoEntry>& shown, int current,
                              const std::function<std::vector<PhotoEntry>(int)>& rebuild) {
    ListFilterPlan plan;
    if (value == currentFilter || value < 0 || value >= kListFilterCount) return plan;
    plan.list = rebuild(value);
    if (plan.list.empty()) {
        plan.outcome = ListFilterPlan::Outcome::Refused;
        plan.toast = TrF(L"没有符合「{0}」的照片", FilterLabel(value));
        return plan;
    }
    plan.outcome = ListFilterPlan::Outcome::Applied;
    plan.index = IndexAfterRebuild(shown, current, plan.list);
    const int64_t count = static_cast<int64_t>(plan.list.size());
    plan.toast = value == 0 ? TrN(L"显示全部照片（{0} 张）", count) : TrN(L"筛选：{1}（{0} 张）", count, FilterLabel(value));
    return plan;
}

// kNone is static so the reference taken from it stays valid. The filter is stored before the
// rebuilt list is handed to the viewer. A refused filter still shows its toast but leaves
// listFilter unchanged.
void SetListFilter(int value) {
    PhotoListView& view = ListView();
    PhotoListState& state = ListState();
    static const std::vector<PhotoEntry> kNone;
    const std::vector<PhotoEntry>& shown = view.photos ? view.photos() : kNone;
    const int current = view.current ? view.current() : -1;
    ListFilterPlan plan = PlanListFilter(value, state.listFilter, shown, current, &RebuildListFor);
    if (plan.outcome == ListFilterPlan::Outcome::Unchanged) return;
    if (plan.outcome == ListFilterPlan::Outcome::Applied) {
        state.listFilter = value;
        if (view.selectAfterRebuild) view.selectAfterRebuild(std::move(plan.list), plan.index);
    }
    if (view.showToast) view.showToast(plan.toast);
}

// Sorting by time copies and re-sorts the shown list, while sorting by name asks for a fresh
// rebuild. If the current photo is missing from the result, it is put first as a path-only entry
// and marked insertedCurrent. Without a current photo the index becomes 0, or stays -1 when the
// list is empty.
SortPlan PlanSortByTime(bool byTime, bool currentlyByTime, const std::vector<PhotoEntry>& shown, int current,
                        const std::function<uint64_t(const std::wstring&)>& lastWriteTime,
                        const std::function<std::vector<PhotoEntry>()>& rebuildByName) {
    SortPlan plan;
    if (byTime == currentlyByTime) return plan;
    plan.changed = true;
    plan.list = byTime ? SortPhotoListBy(shown, lastWriteTime) : rebuildByName();
    const std::wstring path =
        current >= 0 && current < static_cast<int>(shown.size()) ? shown[current].path : std::wstring();
    plan.index = IndexOfPath(plan.list, path);
    if (plan.index < 0 && !path.empty()) {
        plan.list.insert(plan.list.begin(), PathOnly(path));
        plan.index = 0;
        plan.insertedCurrent = true;
    }
    if (plan.index < 0 && !plan.list.empty()) plan.index = 0;
    plan.toast = byTime ? Tr(L"按时间排序") : Tr(L"按文件名排序");
    return plan;
}

// Returns the first companion with a RAW extension, checked in companion order.
std::wstring RawCompanion(const PhotoEntry& entry) {
    for (const std::wstring& companion : entry.companions)
        if (IsRawExt(companion)) return companion;
    return entry.path;
}

// Linear search on entry.path only, with ASCII case folded; companions are not searched.
int IndexOfPath(const std::vector<PhotoEntry>& list, const std::wstring& path) {
    if (path.empty()) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (SamePathFolded(list[i].path, path)) return static_cast<int>(i);
    return -1;
}

// Searches companions only, in list order, with the same ASCII folding.
int IndexOfEntryContaining(const std::vector<PhotoEntry>& list, const std::wstring& path) {
    if (path.empty()) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        for (const std::wstring& companion : list[i].companions)
            if (SamePathFolded(companion, path)) return static_cast<int>(i);
    return -1;
}

std::vector<std::wstring> PhotoListPaths(const std::vector<PhotoEntry>& list) {
    std::vector<std::wstring> paths;
    paths.reserve(list.size());
    for (const PhotoEntry& entry : list) paths.push_back(entry.path);
    return paths;
}

std::wstring ToLowerCopy(std::wstring text) { return ToLowerPath(text); }

// Trailing separators are stripped only while the path is longer than three characters, so "D:\"
// keeps its separator, while "D:\Photos\\" becomes "D:\Photos".
std::wstring NormalizeDriveRoot(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.size() == 2 && path[1] == L':') path += L'\\';
    return path;
}

// Both sides are normalised, lower-cased and given a trailing backslash before the prefix test.
// This stops "D:\Photo" matching "D:\Photos\a.jpg": "d:\photo\" is not a prefix of
// "d:\photos\a.jpg\". A path equal to the folder gives identical forms and returns true.
bool IsPathUnderFolder(const std::wstring& folder, const std::wstring& path) {
    if (folder.empty() || path.empty()) return false;
    auto form = [](const std::wstring& text) {
        std::wstring normal = ToLowerCopy(NormalizeDriveRoot(text));
        if (normal.back() != L'\\') normal += L'\\';
        return normal;
    };
    const std::wstring folderForm = form(folder);
    return form(path).compare(0, folderForm.size(), folderForm) == 0;
}
