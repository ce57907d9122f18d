#include "photo/settings_ini.h"

#include <windows.h>

#include <mutex>

#include "base/file_replace.h"
#include "base/scoped_win.h"

namespace {

// Two saves in one process must not share the temporary file at the same time.
std::mutex& SaveMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Removes a temporary file, even one a copy made read-only; a folder of that name
// is not ours and stays.
void DeleteTemporary(const std::wstring& temp) {
    const DWORD attributes = GetFileAttributesW(temp.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || IsFolder(attributes)) return;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
}

// The temporary file holding exactly what iniPath holds now: a byte copy, so that
// comments, other sections and the encoding survive; empty when iniPath is missing.
bool StartCopy(const std::wstring& iniPath, const std::wstring& temp) {
    const DWORD attributes = GetFileAttributesW(iniPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
        // No byte-order mark: the profile functions choose the encoding of a new file.
        UniqueHandle file(
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        return bool(file);
    }
    if (IsFolder(attributes)) return false;
    return CopyFileW(iniPath.c_str(), temp.c_str(), FALSE) != FALSE;
}

// Makes the written copy's bytes durable before it takes settings.ini's place:
// a move that reaches the disk ahead of the data would bring the empty file back.
bool FlushToDisk(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && FlushFileBuffers(file.get());
}

}  // namespace

std::wstring SettingsIniTemporaryPath(const std::wstring& iniPath) { return iniPath + L".tmp"; }

bool WriteSettings(const std::wstring& iniPath, std::span<const SettingWrite> writes) {
    if (iniPath.empty()) return false;
    std::lock_guard lock(SaveMutex());
    const std::wstring temp = SettingsIniTemporaryPath(iniPath);
    // A read-only leftover of a killed run would refuse to be overwritten.
    DeleteTemporary(temp);
    bool done = StartCopy(iniPath, temp);
    if (done) {
        for (const SettingWrite& write : writes) {
            done = WritePrivateProfileStringW(write.section, write.key, write.value.c_str(), temp.c_str()) != FALSE;
            if (!done) break;
        }
        // Hands anything the profile functions still hold for the copy to the file;
        // the call reports FALSE by design, so its result says nothing.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, temp.c_str());
    }
    done = done && FlushToDisk(temp) && MoveOverExisting(temp, iniPath);
    if (!done) DeleteTemporary(temp);
    return done;
}
