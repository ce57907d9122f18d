/*
 * Implements the scratch data folder used by tests: the constructor creates a uniquely named
 * folder under the temp folder and points both QE_DATADIR and the data-folder override at it,
 * saving their previous values. The destructor restores both and deletes the folder tree.
 * ReadFileBytes is the byte-exact read partner of WriteFileBytes.
 */
#include "support/temp_data_dir.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "base/scoped_win.h"
#include "photo/data_dirs.h"

namespace {

// Deletes depth first: files are removed, subfolders recurse, and the folder itself is removed
// last. Failures are ignored, so a file still open elsewhere may leave part of the tree.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    UniqueFindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &found));
    if (find) {
        do {
            std::wstring name = found.cFileName;
            // The "." and ".." entries would otherwise recurse into the folder itself and its
            // parent.
            if (name == L"." || name == L"..") continue;
            std::wstring child = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Clearing the attributes lets a read-only file be deleted.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find.get(), &found));
    }
    RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempDataDir::TempDataDir() {
    static unsigned counter = 0;
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base(temp, n);
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    // Process id, tick count and a per-process counter together keep names apart: two folders made
    // in the same tick differ by the counter.
    path_ = base + L"\\qe-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
    CreateDirectoryW(path_.c_str(), nullptr);

    savedOverride_ = CopyDataDirOverride();
    // 32768 characters is the largest environment value, so a length at or above the buffer size
    // means it did not fit, and the value is then not saved.
    std::vector<wchar_t> env(32768);
    DWORD len = GetEnvironmentVariableW(L"QE_DATADIR", env.data(), static_cast<DWORD>(env.size()));
    hadEnv_ = len > 0 && len < env.size();
    if (hadEnv_) savedEnv_.assign(env.data(), len);
    // The saved values are taken before both are pointed at the new folder, so the destructor can
    // put them back.
    SetEnvironmentVariableW(L"QE_DATADIR", path_.c_str());
    SetDataDirOverride(path_);
}

TempDataDir::~TempDataDir() {
    // A null value deletes the variable when there was none before.
    SetEnvironmentVariableW(L"QE_DATADIR", hadEnv_ ? savedEnv_.c_str() : nullptr);
    SetDataDirOverride(savedOverride_);
    RemoveTree(path_);
}

std::string ReadFileBytes(const std::wstring& path) {
    // Binary mode keeps the bytes without newline translation; a missing file reads as an empty
    // string.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
