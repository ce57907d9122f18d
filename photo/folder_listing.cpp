#include "photo/folder_listing.h"

#include "base/scoped_win.h"

#include "photo/extensions.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>

namespace {


}  // namespace

std::wstring FolderSearchPrefix(const std::wstring& folder) {
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    return prefix;
}

bool IsListedFolderEntry(const std::wstring& name, uint32_t attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;  // also "." and ".."
    return IsSupportedImage(name);
}

void SortNatural(std::vector<std::wstring>& paths) {
    // A stable merge sort gives the same order for distinct names and, unlike
    // an introsort, stays in bounds should the shell's comparison ever be
    // inconsistent for some pair of names.
    std::stable_sort(paths.begin(), paths.end(), [](const std::wstring& a, const std::wstring& b) {
        return StrCmpLogicalW(a.c_str(), b.c_str()) < 0;
    });
}

std::vector<std::wstring> ListImagesInFolder(const std::wstring& folder) {
    std::vector<std::wstring> paths;
    const std::wstring prefix = FolderSearchPrefix(folder);
    const std::wstring pattern = prefix + L"*";
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return paths;
    do {
        if (IsListedFolderEntry(data.cFileName, data.dwFileAttributes)) {
            paths.push_back(prefix + data.cFileName);
        }
    } while (FindNextFileW(find.get(), &data));
    SortNatural(paths);
    return paths;
}
