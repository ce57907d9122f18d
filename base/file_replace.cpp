#include "base/file_replace.h"

#include <windows.h>

namespace {

constexpr int kTries = 12;
constexpr DWORD kPauseMs = 30;

bool HeldByAnother(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool MoveOverExisting(const std::wstring& from, const std::wstring& to, const std::function<void()>& onRefused) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        // A read-only target or a folder in the way is refused the same way; it
        // costs the pauses, then fails as before.
        if (!HeldByAnother(error) || attempt == kTries) {
            SetLastError(error);
            return false;
        }
        if (onRefused) onRefused();
        Sleep(kPauseMs);
    }
}
