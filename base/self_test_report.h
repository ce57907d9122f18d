// What every self-test and benchmark shares: the four result recorders (each with
// its own line format), the verdict exit codes, the work folder under the
// temporary folder with its clean-up list, UTF-8 report files written byte for
// byte as a "ccs=UTF-8" text stream would write them, and the file content hash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/scoped_win.h"

// ---- Recorders. Each call adds exactly one result; nothing touches the disk.

// Lines "PASS text\n" / "FAIL text\n".
struct TestLog {
    int32_t& passed;
    int32_t& failed;
    std::wstring& text;
    void Check(bool ok, const wchar_t* line);
};

struct TestRecord {
    int32_t& passed;
    int32_t& failed;
    std::wstring& text;
};

struct TestResultList {
    int32_t& passed;
    int32_t& failed;
    std::vector<std::wstring>& lines;
};

// "OK   text\n" / "FAIL text\n": "OK" padded to the width of "PASS ".
void TestCheck(const TestRecord& record, bool ok, const std::wstring& text);
// "PASS text\n" / "FAIL text\n".
void ReportCheck(const TestRecord& record, bool ok, const std::wstring& text);
// One new element "[通过] text" / "[失败] text", without a line feed.
void RecordTestResult(const TestResultList& record, bool ok, const std::wstring& text);

// ---- Exit codes of a run.
constexpr int kTestExitPassed = 0;
constexpr int kTestExitFailed = 1;        // at least one check failed
constexpr int kTestExitReportFailed = 2;  // the report or the set-up failed

inline int VerdictExitCode(int32_t failed) { return failed > 0 ? kTestExitFailed : kTestExitPassed; }

// ---- Report bytes, independent of the C runtime's text streams.

// The bytes a UTF-8 text-mode stream writes for text: UTF-8, each line feed as CR LF.
std::string ReportBytes(std::wstring_view text);
// The same for text that is already UTF-8.
std::string ReportBytesFromUtf8(std::string_view utf8);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// ---- Report files.

enum class ReportMode {
    Replace,  // "w": the file is created anew and starts with a byte-order mark
    Append,   // "a": a byte-order mark only when the file is new or empty
};

// A report opened once and written in pieces; good() tells whether it opened
// and every write reached the file.
class ReportFile {
public:
    bool Open(const std::wstring& path, ReportMode mode);
    bool IsOpen() const { return static_cast<bool>(file_); }
    // Text with line feeds, converted by ReportBytes.
    bool Write(std::wstring_view text);
    // Bytes written unchanged.
    bool WriteBytes(std::string_view bytes);
    bool good() const { return IsOpen() && !failed_; }
    // Flushes and closes; false when any write failed or the file never opened.
    bool Close();

private:
    UniqueHandle file_;
    bool failed_ = false;
};

// ---- Work folder under the temporary folder.

// The system's temporary folder, ending in a backslash; empty when unknown.
std::wstring TempFolderPath();

// The folder of sample photos the real-photo checks use, as QE_SAMPLE_PHOTOS names it;
// empty when it is not set or is 1,040 units or longer. Each check picks its own photos there.
std::wstring SamplePhotosFromEnvironment();

// The temporary folder + name (which begins with "qe-"), created on construction
// (an existing folder is fine). Every path asked for with File joins the clean-up
// list; CleanUp (also run by the destructor) deletes them in order, errors
// ignored, then removes the folder, which fails silently when anything is left.
class TestWorkFolder {
public:
    explicit TestWorkFolder(const std::wstring& name);
    ~TestWorkFolder();
    TestWorkFolder(const TestWorkFolder&) = delete;
    TestWorkFolder& operator=(const TestWorkFolder&) = delete;

    bool ok() const { return ok_; }
    const std::wstring& path() const { return path_; }  // no trailing backslash
    std::wstring File(const std::wstring& name);
    const std::vector<std::wstring>& cleanUpList() const { return cleanUp_; }
    void CleanUp();

private:
    std::wstring path_;
    std::vector<std::wstring> cleanUp_;
    bool ok_ = false;
    bool cleaned_ = false;
};

// ---- Measurements.

// 64-bit FNV-1a over bytes, from the start value 0x14650fb0739d0383.
uint64_t ContentHash(std::string_view bytes, uint64_t start = 0x14650fb0739d0383ull);

// The content hash of a file's bytes as decimal digits; empty when the file
// cannot be opened for reading. Tests compare two of these to prove a file unchanged.
std::string HashFileContents(const std::wstring& path);
inline std::string FileHashText(const std::wstring& path) { return HashFileContents(path); }
