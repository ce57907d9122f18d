/*
 * Appends dated lines to follow-log.txt after first rotating it by size. One mutex for the whole
 * process makes the size check, the move and the append a single step for each caller, and
 * FollowLogLine supplies the bytes.
 */
#include "library/index/follow_log.h"

#include <windows.h>

#include <mutex>

#include "base/scoped_win.h"
#include "library/index/follow_log_text.h"
#include "photo/data_dirs.h"

namespace {

// Keeps lines whole and rotation apart from appends, across both threads.
std::mutex& FollowLogMutex() {
    // A function-local static is built on first use, by whichever thread calls first.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::wstring FollowLogPath() {
    const std::wstring dir = LocalDataDir();
    return dir.empty() ? std::wstring() : dir + L"\\follow-log.txt";
}

void AppendFollowLog(std::wstring_view text) {
    std::lock_guard<std::mutex> lock(FollowLogMutex());
    const std::wstring path = FollowLogPath();
    if (path.empty()) return;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        // A failed rotation (the old file locked) leaves the log growing; the next line tries again.
        if (ShouldRotateFollowLog(size)) MoveFileExW(path.c_str(), (path + L".old").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // OPEN_ALWAYS creates the log again after a rotation has moved it away, and append-only access
    // puts every write at the current end.
    UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::string line = FollowLogLine({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, text);
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
