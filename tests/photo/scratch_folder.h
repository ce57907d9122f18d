// A unique folder under the temporary folder for one test, removed with
// everything in it when the test ends. Small file helpers for byte fixtures
// (WriteFileBytes comes from tests/support/file_bytes.h).
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/file_bytes.h"

// Owns one newly made folder, named from the process id and a counter. path_ stays empty when 100
// attempts all fail, so callers check it before use. Copying is deleted so that only one object
// removes the folder.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        // The counter is shared by every ScratchFolder in the process, and InterlockedIncrement
        // keeps the numbers distinct across threads. A name that is already taken just moves on to
        // the next number.
        static LONG counter = 0;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::wstring candidate = std::wstring(temp) + L"qe-test-" +
                                     std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(InterlockedIncrement(&counter));
            // CreateDirectoryW fails when the name exists, which is what makes the chosen folder a
            // new one.
            if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
        }
    }
    ~ScratchFolder() {
        if (!path_.empty()) RemoveTree(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // Joins with a single backslash; the name itself is not checked.
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    // Removes depth first. Attributes are reset first so read-only entries can go, and the "." and
    // ".." entries are skipped. The folder itself is removed last, once it is empty. Every failure
    // is ignored.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring child = folder + L"\\" + name;
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(child);
                } else {
                    DeleteFileW(child.c_str());
                }
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened gives the marker text, so a byte comparison fails visibly
    // instead of matching an empty file.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

