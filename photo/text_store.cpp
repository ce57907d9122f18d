#include "photo/text_store.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "base/scoped_win.h"
#include "base/utf8.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Stores are small; a file beyond this is not one of ours and is not loaded.
constexpr uint64_t kMaxStoreBytes = 256ull * 1024 * 1024;

bool IsValidUtf8(std::string_view bytes) {
    // A round trip through UTF-16 changes exactly the invalid sequences.
    return Utf8FromWide(WideFromUtf8(bytes)) == bytes;
}

}  // namespace

std::optional<std::vector<std::wstring>> ParseTextBytes(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    std::vector<std::wstring> lines;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
        if (!IsValidUtf8(raw)) return std::nullopt;
        std::wstring line = WideFromUtf8(raw);
        // A longer line would have been taken apart by the fixed-size line reader
        // earlier versions used; keeping such a file untouched is the only safe way.
        if (line.size() > kMaxStoreLineUnits) return std::nullopt;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<std::string> FormatTextBytes(const std::vector<std::wstring>& lines) {
    std::string out(kBom);
    for (const std::wstring& line : lines) {
        if (line.size() > kMaxStoreLineUnits) return std::nullopt;
        if (line.find_first_of(L"\r\n") != std::wstring::npos) return std::nullopt;
        out += Utf8FromWide(line);
        out += "\r\n";
    }
    return out;
}

std::vector<std::wstring> SplitTabs(std::wstring_view line) {
    std::vector<std::wstring> fields;
    for (;;) {
        size_t tab = line.find(L'\t');
        fields.emplace_back(line.substr(0, tab));
        if (tab == std::wstring_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

TextFileLines ReadTextLines(const std::wstring& path) {
    TextFileLines result;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        bool exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        result.status = exists ? TextReadStatus::Unreadable : TextReadStatus::Missing;
        return result;
    }
    result.status = TextReadStatus::Unreadable;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > kMaxStoreBytes) {
        return result;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) return result;
        if (got == 0) break;  // the file shrank while being read
        done += got;
    }
    bytes.resize(done);
    std::optional<std::vector<std::wstring>> lines = ParseTextBytes(bytes);
    if (!lines) return result;
    result.status = TextReadStatus::Read;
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
