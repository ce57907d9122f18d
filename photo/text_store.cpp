#include "photo/text_store.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "base/file_bytes.h"
#include "base/file_exists.h"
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

bool ReplaceFileContents(const std::wstring& path, std::string_view bytes) {
    if (path.empty()) return false;
    std::wstring temp = path + L".tmp";
    bool written = false;
    {
        UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;  // nothing was created, nothing to delete
        written = true;
        size_t done = 0;
        while (written && done < bytes.size()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            DWORD put = 0;
            written = WriteFile(file.get(), bytes.data() + done, chunk, &put, nullptr) && put == chunk;
            done += put;
        }
        // A failed flush means the bytes may never reach the disk: never move
        // such a file over the old one.
        written = written && FlushFileBuffers(file.get());
    }
    if (written &&
        MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temp.c_str());
    return false;
}

bool WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines) {
    std::optional<std::string> bytes = FormatTextBytes(lines);
    return bytes && ReplaceFileContents(path, *bytes);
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
