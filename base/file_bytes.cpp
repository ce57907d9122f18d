/*
 * Opens the file with the caller's sharing bits and refuses it when its size exceeds limit. It
 * then reads into a buffer sized up front, in chunks of at most 1 MiB, and trims the buffer to
 * what was actually read.
 */
#include "base/file_bytes.h"

#include <windows.h>

#include <algorithm>

#include "base/scoped_win.h"

bool ReadFileBytes(const std::wstring& path, uint64_t limit, std::string& bytes, FileSharing sharing) {
    bytes.clear();
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, static_cast<DWORD>(sharing), nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > limit) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // ReadFile takes a DWORD count, so each request is capped at one chunk.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;  // the file shrank while being read
        done += got;
    }
    bytes.resize(done);
    return ok;
}
