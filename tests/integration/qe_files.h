// Files around a test run of qe.exe: a private temporary folder removed afterwards,
// whole-file reads, and splitting the text files the program writes (the timing log
// with its CR LF lines, the INI sections of settings.ini) into checkable pieces.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_bytes.h"  // WriteFileBytes, shared with the unit tests

// A new, uniquely named folder under GetTempPathW(); it and everything in it are
// removed when the owner goes away.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    bool ok() const { return !path_.empty(); }
    // The folder without a trailing backslash.
    const std::wstring& path() const { return path_; }
    // path() + "\" + name.
    std::wstring Join(const std::wstring& name) const { return path_ + L"\\" + name; }
    // Creates a sub-folder and returns its path (empty on failure).
    std::wstring MakeSubfolder(const std::wstring& name) const;

private:
    std::wstring path_;
};

// Removes a folder tree; true when it is gone afterwards.
bool RemoveTree(const std::wstring& path);

// The bytes of a file, or nothing when it cannot be opened. Opens with full
// sharing so a file still held open by the program can be read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// Polls the file until accept(bytes) is true or the time-out passes; returns the
// last bytes read (nothing when the file never existed).
template <typename Accept>
std::optional<std::string> WaitForFile(const std::wstring& path, DWORD timeoutMs, Accept accept) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        std::optional<std::string> bytes = ReadFileBytes(path);
        if ((bytes && accept(*bytes)) || GetTickCount64() >= deadline) return bytes;
        Sleep(50);  // paces the reads; the accepted bytes or the deadline decide
    }
}

// Polls until the path exists (or, with exists false, is gone); false when the time-out passed first.
inline bool WaitForPath(const std::wstring& path, bool exists, DWORD timeoutMs = 10000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if ((GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == exists) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);  // paces the looks; the path or the deadline decide
    }
}

// Lines of a text that must end every line with CR LF. *badEnding (when given) is
// set when a line ends in a bare LF or the text does not end with CR LF.
std::vector<std::string> SplitCrLfLines(const std::string& text, bool* badEnding);

// The lines of a report that starts with a byte-order mark; empty when the file
// is missing or has no mark. A line not ended by CR LF fails the calling test.
std::vector<std::string> ReportLines(const std::wstring& path);
// How many of the lines start with the prefix.
int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix);

// The "key=value" entries of one INI section, in file order; the section name is
// compared without regard to case, keys and values are returned as written.
std::vector<std::pair<std::string, std::string>> IniSection(const std::string& text,
                                                            const std::string& section);

// UTF-8 text for test messages.
std::string Narrow(const std::wstring& text);

// The shared sample photos (QE_TEST_PHOTOS) with a trailing backslash, or empty
// when the variable is not set.
std::wstring SamplePhotosFolder();
// Its "orientation" folder of small camera JPEGs, with a trailing backslash; empty without it.
std::wstring OrientationSamples();

// The key of a photo's line in edits.txt: its path with only A-Z lowered.
std::string EditStoreKey(const std::wstring& path);

// Sets the file's last-write time to the given hour (UTC).
bool SetLastWriteUtc(const std::wstring& path, WORD year, WORD month, WORD day, WORD hour);

// A solid-colour JPEG through WIC's encoder (no metadata); COM must be initialised.
bool WriteSolidJpeg(const std::wstring& path, UINT width, UINT height, BYTE r, BYTE g, BYTE b);
