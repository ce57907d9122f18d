#include "photo/text_store.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "base/file_bytes.h"
#include "base/file_exists.h"
#include "base/file_replace.h"
#include "base/scoped_win.h"
#include "base/utf8.h"

namespace {

// Stores are small; a file beyond this is not one of ours and is not loaded.
constexpr uint64_t kMaxStoreBytes = 256ull * 1024 * 1024;

}  // namespace

TextReadStatus ReadStoreBytes(const std::wstring& path, std::string& bytes) {
    if (!ReadFileBytes(path, kMaxStoreBytes, bytes, FileSharing::ReadWriteDelete)) {
        bytes.clear();
        return PathExists(path) ? TextReadStatus::Unreadable : TextReadStatus::Missing;
    }
    return TextReadStatus::Read;
}

TextFileLines ReadTextLines(const std::wstring& path, size_t maxLineUnits) {
    TextFileLines result;
    std::string bytes;
    result.status = ReadStoreBytes(path, bytes);
    if (result.status != TextReadStatus::Read) return result;
    std::optional<std::vector<std::wstring>> lines = ParseTextBytes(bytes, maxLineUnits);
    if (!lines) {
        result.status = TextReadStatus::Unreadable;
        return result;
    }
    result.lines = std::move(*lines);
    return result;
}

namespace {

// Writes and moves; 0 when done, else the Win32 error of the step that failed.
// Never 0: a failed call whose error went missing still counts as failed.
DWORD LastWriteError() {
    const DWORD error = GetLastError();
    return error ? error : ERROR_WRITE_FAULT;
}

DWORD WriteThroughTemporary(const std::wstring& path, std::string_view bytes) {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    const std::wstring temp = path + L".tmp";
    DWORD failure = 0;
    {
        UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return LastWriteError();  // nothing was created, nothing to delete
        size_t sent = 0;
        while (!failure && sent < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - sent, 1u << 20));
            DWORD put = 0;
            if (!WriteFile(file.get(), bytes.data() + sent, chunk, &put, nullptr)) failure = LastWriteError();
            else if (put != chunk) failure = ERROR_WRITE_FAULT;
            sent += put;
        }
        // A failed flush means the bytes may never reach the disk: never move
        // such a file over the old one.
        if (!failure && !FlushFileBuffers(file.get())) failure = LastWriteError();
    }
    if (!failure && !MoveOverExisting(temp, path)) failure = LastWriteError();
    if (!failure) return 0;
    DeleteFileW(temp.c_str());
    return failure;
}

}  // namespace

bool ReplaceFileContents(const std::wstring& path, std::string_view bytes, unsigned long* error) {
    const DWORD failure = WriteThroughTemporary(path, bytes);
    if (error) *error = failure;
    return failure == 0;
}

bool WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines, unsigned long* error) {
    std::optional<std::string> bytes = FormatTextBytes(lines);
    if (!bytes) {
        if (error) *error = ERROR_INVALID_DATA;
        return false;
    }
    return ReplaceFileContents(path, *bytes, error);
}

bool WriteNewFile(const std::wstring& path, std::string_view bytes) {
    if (path.empty()) return false;
    bool written = false;
    {
        UniqueHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;  // taken, or not creatable: nothing to delete
        written = true;
        size_t done = 0;
        while (written && done < bytes.size()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            DWORD put = 0;
            written = WriteFile(file.get(), bytes.data() + done, chunk, &put, nullptr) && put == chunk;
            done += put;
        }
        written = written && FlushFileBuffers(file.get());
    }
    if (!written) DeleteFileW(path.c_str());
    return written;
}
