/*
 * Turns check results into report lines, writes them to UTF-8 report files, and gives tests a
 * scratch folder and content hashes. The four recorders only bump one of the caller's counters and
 * append a formatted line; nothing reaches the disk until a ReportFile writes the text.
 * ReportFile::Write converts wide text through Utf8FromWide and ReportBytesFromUtf8, then
 * WriteBytes loops until every byte is written, and failed_ stays set so good() and Close report
 * any earlier failure. TestWorkFolder records each path handed out by File so CleanUp can delete
 * them before removing the folder.
 */
#include "base/self_test_report.h"

#include <windows.h>

#include <algorithm>

#include "base/number_format.h"
#include "base/utf8.h"

// ---- Recorders: the counter first, then the whole line appended in one step.

void TestLog::Check(bool ok, const wchar_t* line) {
    // A null line records an empty message instead of failing.
    ++(ok ? passed : failed);
    text += (ok ? L"PASS " : L"FAIL ") + std::wstring(line ? line : L"") + L"\n";
}

void TestCheck(const TestRecord& record, bool ok, const std::wstring& text) {
    // The record's members are references, so a const record still updates the caller's counters
    // and text.
    ++(ok ? record.passed : record.failed);
    record.text += (ok ? L"OK   " : L"FAIL ") + text + L"\n";
}

void ReportCheck(const TestRecord& record, bool ok, const std::wstring& text) {
    ++(ok ? record.passed : record.failed);
    record.text += (ok ? L"PASS " : L"FAIL ") + text + L"\n";
}

void RecordTestResult(const TestResultList& record, bool ok, const std::wstring& text) {
    ++(ok ? record.passed : record.failed);
    // Unlike the other recorders, this one adds the line to a list, with no line feed.
    record.lines.push_back((ok ? L"[通过] " : L"[失败] ") + text);
}

// ---- Report bytes.

std::string ReportBytesFromUtf8(std::string_view utf8) {
    std::string out;
    // Reserves about one extra byte per 16 for the CRs added before line feeds; a text with more
    // line feeds only reallocates.
    out.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        // Each LF gets a CR in front of it, so "a\nb" becomes "a\r\nb".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string ReportBytes(std::wstring_view text) { return ReportBytesFromUtf8(Utf8FromWide(text)); }

// ---- Report files.

bool ReportFile::Open(const std::wstring& path, ReportMode mode) {
    failed_ = false;
    if (mode == ReportMode::Replace) {
        file_.reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        // Replace creates or truncates the file and writes the byte-order mark at once; if the
        // mark cannot be written, Open returns false.
        return file_ && WriteBytes(kUtf8Bom);
    }
    file_.reset(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return false;
    LARGE_INTEGER size{};
    // A failed size query marks the file bad but Open goes on, and good() then returns false.
    if (!GetFileSizeEx(file_.get(), &size)) failed_ = true;
    // Only a zero-length file gets the mark, so appending to an existing report never puts one
    // mid-file.
    if (size.QuadPart == 0) WriteBytes(kUtf8Bom);
    return good();
}

bool ReportFile::WriteBytes(std::string_view bytes) {
    if (!file_) return false;
    while (!bytes.empty()) {
        // Each write is at most 1 MiB, which keeps the count within a DWORD whatever the input
        // size.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        // A write that reports zero bytes also counts as failure, since the loop would otherwise
        // never end.
        if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
            failed_ = true;
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool ReportFile::Write(std::wstring_view text) { return WriteBytes(ReportBytes(text)); }

bool ReportFile::Close() {
    if (!file_) return false;
    // good() is read before reset, because IsOpen is false afterwards.
    bool ok = good();
    file_.reset();
    return ok;
}

// ---- Work folder.

std::wstring TempFolderPath() {
    wchar_t buffer[MAX_PATH + 2] = {};
    DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    // GetTempPathW returns a larger count when the buffer is too small; that case and zero both
    // give an empty path.
    if (n == 0 || n > MAX_PATH + 1) return {};
    std::wstring path(buffer, n);
    if (path.back() != L'\\') path += L'\\';
    return path;
}

std::wstring SamplePhotosFromEnvironment() {
    wchar_t buffer[1040];
    const DWORD length = GetEnvironmentVariableW(L"QE_SAMPLE_PHOTOS", buffer, 1040);
    // A length of 1040 or more means the value did not fit, and the result is then empty, as for
    // an unset variable.
    return length > 0 && length < 1040 ? std::wstring(buffer, length) : std::wstring();
}

TestWorkFolder::TestWorkFolder(const std::wstring& name) {
    std::wstring temp = TempFolderPath();
    if (temp.empty()) return;
    path_ = temp + name;
    // If the temporary path is unknown, path_ stays empty and ok_ false.
    ok_ = CreateDirectoryW(path_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

TestWorkFolder::~TestWorkFolder() { CleanUp(); }

std::wstring TestWorkFolder::File(const std::wstring& name) {
    std::wstring full = path_ + L"\\" + name;
    // The path is recorded even if the file is never created.
    cleanUp_.push_back(full);
    return full;
}

void TestWorkFolder::CleanUp() {
    if (cleaned_ || path_.empty()) return;
    // cleaned_ makes the work run once, so an explicit call followed by the destructor does
    // nothing the second time.
    cleaned_ = true;
    for (const std::wstring& file : cleanUp_) DeleteFileW(file.c_str());
    RemoveDirectoryW(path_.c_str());
}

// ---- Measurements.

uint64_t ContentHash(std::string_view bytes, uint64_t start) {
    uint64_t hash = start;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string HashFileContents(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    uint64_t hash = ContentHash({});
    std::string buffer(1 << 16, '\0');
    for (;;) {
        DWORD got = 0;
        // A read that fails half-way proves nothing about the file: no hash.
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return {};
        // Zero bytes read means end of file; an empty file hashes to the start value.
        if (got == 0) break;
        hash = ContentHash(std::string_view(buffer.data(), got), hash);
    }
    return DecimalText(hash);
}
