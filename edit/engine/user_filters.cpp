// The user filters of the run: filters.txt read once, every change saved at
// once through a temporary file and undone in memory when that fails. UI
// thread only, so the list has no lock.
#include "edit/engine/user_filters.h"

#include <windows.h>

#include <algorithm>

#include "i18n/translate.h"
#include "base/file_bytes.h"
#include "base/file_exists.h"
#include "base/number_format.h"
#include "edit/engine/cube_lut.h"
#include "edit/engine/filter_rules.h"
#include "photo/data_dirs.h"
#include "photo/text_store.h"

namespace {

// Far beyond any real list; a larger file is left alone as unreadable.
constexpr uint64_t kMaxFiltersFileBytes = 0xFFFFFF;

// The last number after a run's ids must climb across ResetUserFilters too.
uint64_t g_idCounter = 0;

struct FilterState {
    FilterList list;
    bool loaded = false;
};

FilterState& State() {
    static FilterState state;
    return state;
}

std::wstring FiltersFilePath() {
    const std::wstring dir = RoamingDataDir();
    return dir.empty() ? std::wstring() : dir + L"\\filters.txt";
}

// The list of the run, read from the file on first use.
FilterList& List() {
    FilterState& state = State();
    if (state.loaded) return state.list;
    state.loaded = true;
    state.list = FilterList();
    const std::wstring path = FiltersFilePath();
    if (path.empty()) {
        state.list.damaged = true;
        return state.list;
    }
    std::string bytes;
    if (ReadFileBytes(path, kMaxFiltersFileBytes, bytes)) {
        state.list = FiltersFromBytes(bytes);
    } else {
        // Present but unreadable (locked, too large): never write over it.
        state.list.damaged = PathExists(path);
    }
    return state.list;
}

std::vector<UserFilter>& Filters() { return List().filters; }

std::vector<UserFilter>::iterator FindFilter(const std::wstring& id) {
    std::vector<UserFilter>& filters = Filters();
    return std::find_if(filters.begin(), filters.end(), [&](const UserFilter& filter) { return filter.id == id; });
}

bool CopyRefusingOverwrite(const std::wstring& source, const std::wstring& target, bool& exists) {
    if (CopyFileW(source.c_str(), target.c_str(), TRUE)) {
        // A read-only source would make a copy the filter's deletion cannot remove.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        }
        return true;
    }
    const DWORD error = GetLastError();
    exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return false;
}

// Copies the source into the folder as "<stem>.cube", else "<stem> 2.cube" and
// on up to 10000; the chosen file name, or empty when no copy was made.
std::wstring CopyIntoFolder(const std::wstring& source, const std::wstring& folder, const std::wstring& stem) {
    for (int n = 1; n <= 10000; ++n) {
        const std::wstring name = n == 1 ? stem + L".cube" : stem + L" " + WideDecimalText(n) + L".cube";
        bool exists = false;
        if (CopyRefusingOverwrite(source, folder + L"\\" + name, exists)) return name;
        if (!exists) return {};
    }
    return {};
}

bool DeleteLutCopy(const std::wstring& name) {
    const std::wstring folder = LutFolderPath();
    if (folder.empty() || !IsValidLutFileName(name)) return false;
    if (DeleteFileW((folder + L"\\" + name).c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::vector<UserFilter> LoadUserFilters() { return Filters(); }

bool UserFiltersDamaged() { return List().damaged; }

namespace {
unsigned long saveError = 0;
}  // namespace

unsigned long UserFiltersSaveError() { return saveError; }

std::wstring UserFiltersFilePath() { return FiltersFilePath(); }

bool SaveUserFilters() {
    saveError = 0;
    const FilterList& list = List();
    const std::wstring path = FiltersFilePath();
    if (path.empty()) return false;
    const std::optional<std::string> bytes = FiltersFileBytes(list);
    return bytes && ReplaceFileContents(path, *bytes, &saveError);
}

bool SaveRecipeAsFilter(const std::wstring& name, const Recipe& recipe) {
    saveError = 0;  // a refusal before the save must not report an older save's cause
    if (!IsValidFilterName(name)) return false;
    std::vector<UserFilter>& filters = Filters();
    filters.push_back(UserFilter{NewFilterId(), name, false, MakeFilterRecipe(recipe)});
    if (SaveUserFilters()) return true;
    filters.pop_back();
    return false;
}

bool RenameUserFilter(const std::wstring& id, const std::wstring& newName) {
    saveError = 0;
    if (!IsValidFilterName(newName)) return false;
    auto found = FindFilter(id);
    if (found == Filters().end()) return false;
    std::wstring oldName = std::move(found->name);
    found->name = newName;
    if (SaveUserFilters()) return true;
    found->name = std::move(oldName);
    return false;
}

bool RenameUserFilter(const UserFilter& filter, const std::wstring& newName) {
    return RenameUserFilter(filter.id, newName);
}

bool DeleteUserFilter(const std::wstring& id) {
    saveError = 0;
    auto found = FindFilter(id);
    if (found == Filters().end()) return false;
    std::vector<UserFilter>& filters = Filters();
    const std::vector<UserFilter> before = filters;
    const std::wstring lutName = found->isLut ? found->recipe.lut : std::wstring();
    filters.erase(found);
    if (!SaveUserFilters()) {
        filters = before;
        return false;
    }
    if (lutName.empty() || DeleteLutCopy(lutName)) return true;
    // The copy stays, so the filter comes back in memory and in the file.
    filters = before;
    SaveUserFilters();
    return false;
}

bool DeleteUserFilter(const UserFilter& filter) { return DeleteUserFilter(filter.id); }

bool ImportLutAsFilter(const std::wstring& sourcePath, std::wstring& error) {
    CubeLut lut;
    if (!ParseCubeFile(sourcePath, lut, error)) return false;
    error = Tr(L"无法保存滤镜");
    std::vector<UserFilter>& filters = Filters();
    const std::wstring folder = LutFolderPath();
    if (folder.empty() || List().damaged) return false;
    const std::wstring stem = LutCopyStem(sourcePath);
    const std::wstring fileName = CopyIntoFolder(sourcePath, folder, stem);
    if (fileName.empty()) return false;
    UserFilter filter;
    filter.id = NewFilterId();
    filter.name = IsValidFilterName(lut.title) ? lut.title : stem;
    filter.isLut = true;
    filter.recipe.lut = fileName;
    filter.recipe.lutamt = 1.0f;
    filters.push_back(std::move(filter));
    if (!SaveUserFilters()) {
        filters.pop_back();
        DeleteFileW((folder + L"\\" + fileName).c_str());
        return false;
    }
    error.clear();
    return true;
}

std::wstring NewFilterId() {
    return DrawFilterId(GetTickCount64(), g_idCounter, Filters());
}

void ResetUserFilters() {
    State() = FilterState();
}
