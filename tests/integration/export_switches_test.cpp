// "--edittest", "--exporttest", "--localtest" and "--luttest" seen from
// outside: the real qe.exe renders real photos under its own temporary and
// data folders in the Simplified Chinese UI, writes its log or report and ends
// with the verdict.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

// The bound for each qe.exe run, 4 minutes, long enough for the large photos to render at full
// size.
constexpr DWORD kRenderTimeoutMs = 240000;

// Adds the Chinese language to the caller's environment changes, taken by value so the caller's
// list is left as it was. When the start fails it records a failure and returns an empty
// ExitResult instead of waiting.
ExitResult RunQe(const QeSandbox& sandbox, const std::vector<std::wstring>& args,
                 std::vector<EnvChange> extra = {}) {
    extra.push_back({L"QUILLMERE_LANG", std::wstring(L"zh")});
    ChildProcess child;
    std::wstring error;
    if (!child.Start(sandbox.Viewer(args, extra), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    return child.WaitForExit(kRenderTimeoutMs);
}

// Used for the output path compared with the log's eighth field.
std::string Utf8(const std::wstring& text) { return Narrow(text); }

// A photo of the shared set copied into the sandbox (exports never go beside the shared files).
std::wstring CopiedPhoto(const QeSandbox& sandbox, const std::wstring& relative, const std::wstring& name) {
    // An empty root gives an empty path, which each test turns into a skip.
    const std::wstring root = SamplePhotosFolder();
    if (root.empty()) return {};
    // The copy passes TRUE, so it fails rather than replace a file already in the sandbox; a
    // failed copy or attribute change also yields the empty path.
    const std::wstring target = sandbox.tempDir() + L"\\" + name;
    // The shared files are read-only; the copy must not be, so the sandbox can go.
    return CopyFileW((root + relative).c_str(), target.c_str(), TRUE) &&
                   SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL)
               ? target
               : std::wstring();
}

// Reads the first frame's pixel size through WIC. The && chain stops at the first failed step and
// leaves width and height unset, and each object made so far is then released.
bool ImageSize(const std::wstring& path, UINT& width, UINT& height) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(&factory))) &&
              SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                           WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height));
    // Released in reverse order of creation; a pointer stays null when its step was never reached.
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (factory) factory->Release();
    return ok;
}

// Splits on tabs: n tabs give n + 1 fields, empty ones included, so "a\t\tb" gives "a", "" and
// "b", and a trailing tab gives the empty last field seen in a failure line.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    // The text after the last tab, or the whole line when there is none.
    fields.push_back(line.substr(start));
    return fields;
}

// --edittest appends one line per run to qe-edittest.txt in the temp folder; a missing file gives
// no lines, and a leading BOM is dropped first.
std::vector<std::string> LogLines(const QeSandbox& sandbox) {
    auto bytes = ReadFileBytes(sandbox.tempDir() + L"\\qe-edittest.txt");
    if (!bytes) return {};
    std::string text = *bytes;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    bool badEnding = false;
    return SplitCrLfLines(text, &badEnding);
}

// Any path whose attributes can be read counts, a folder as well as a file.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The report's lines after its BOM; the first is the count line.
std::vector<std::string> ReportLines(const std::wstring& path) {
    auto bytes = ReadFileBytes(path);
    // A report without the BOM counts as no report, so the line-count checks fail.
    if (!bytes || bytes->rfind("\xEF\xBB\xBF", 0) != 0) return {};
    bool badEnding = false;
    return SplitCrLfLines(bytes->substr(3), &badEnding);
}

TEST(ExportSwitches, EditTestRendersLogsAndNeverOverwrites) {
    QeSandbox sandbox;
    const std::wstring photo = CopiedPhoto(sandbox, L"large\\iphone_hdr_NO.jpg", L"iphone_hdr_NO.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    const std::wstring out = sandbox.tempDir() + L"\\out.jpg";

    // The recipe goes in as "sat=-1;exp=0.5"; the log's recipe field shows it as "exp=0.5;sat=-1".
    ExitResult run = RunQe(sandbox, {L"--edittest", photo, L"sat=-1;exp=0.5", out});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    UINT width = 0, height = 0;
    ASSERT_TRUE(ImageSize(out, width, height));
    EXPECT_EQ(width, 3264u);
    EXPECT_EQ(height, 2448u);
    std::vector<std::string> lines = LogLines(sandbox);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<std::string> f = Fields(lines[0]);
    // Ten tab-separated fields: verdict, input size, output size, effects, time, EXIF, recipe,
    // source name, output path and mean colour.
    ASSERT_EQ(f.size(), 10u) << lines[0];
    EXPECT_EQ(f[0], "成功");
    EXPECT_EQ(f[1], "输入 3264x2448");
    EXPECT_EQ(f[2], "输出 3264x2448");
    EXPECT_EQ(f[3], "效果 Exposure,ColorMatrix(Saturation)");
    // The time varies from run to run, so only its prefix and its " ms" ending are checked.
    EXPECT_EQ(f[4].rfind("耗时 ", 0), 0u);
    EXPECT_EQ(f[4].substr(f[4].size() - 3), " ms");
    EXPECT_EQ(f[5], "EXIF 已复制");
    EXPECT_EQ(f[6], "配方 \"exp=0.5;sat=-1\"");
    EXPECT_EQ(f[7], "iphone_hdr_NO.jpg");
    EXPECT_EQ(f[8], Utf8(out));
    ASSERT_EQ(f[9].rfind("均值 R ", 0), 0u) << f[9];
    ASSERT_NE(f[9].find(" 亮度 "), std::string::npos) << f[9];
    double r = -1, g = -1, b = -1;
    // Parsing starts after the bytes of "均值", so the format begins at " R ", and all three numbers
    // must be read.
    ASSERT_EQ(std::sscanf(f[9].c_str() + std::string("均值").size(), " R %lf G %lf B %lf", &r, &g, &b), 3) << f[9];
    EXPECT_LT(std::abs(r - g), 1.5);  // saturation -1 leaves grey
    EXPECT_LT(std::abs(g - b), 1.5);
    EXPECT_LT(std::abs(r - b), 1.5);
    // Kept so the refused second run can be shown to leave the output untouched.
    const auto before = ReadFileBytes(out);

    run = RunQe(sandbox, {L"--edittest", photo, L"sat=-1;exp=0.5", out});
    ASSERT_TRUE(run.exited);
    // The same target again: the run ends with 1, its line reads 失败, and the eighth field holds
    // the reason instead of the output path.
    EXPECT_EQ(run.code, 1u);
    EXPECT_EQ(ReadFileBytes(out), before);
    lines = LogLines(sandbox);
    ASSERT_EQ(lines.size(), 2u);
    f = Fields(lines[1]);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], "失败");
    EXPECT_EQ(f[8], "目标文件已经存在，没有覆盖");
    EXPECT_EQ(f[9], "");

    // An empty recipe still renders and ends with 0; the log has three lines because one sandbox's
    // log grows across all three runs.
    run = RunQe(sandbox, {L"--edittest", photo, L"", sandbox.tempDir() + L"\\plain.jpg"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    lines = LogLines(sandbox);
    ASSERT_EQ(lines.size(), 3u);
    f = Fields(lines[2]);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[3], "效果 (无)");
    EXPECT_EQ(f[6], "配方 \"\"");
}

// The render picks its effect backend once and says which in the timing log;
// under Wine the probe finds no built-in effects, so it is the software renderer.
TEST(ExportSwitches, EditTestLogsTheEffectBackendOnce) {
    QeSandbox sandbox;
    const std::wstring photo = CopiedPhoto(sandbox, L"orientation\\landscape_1.jpg", L"small.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    // QE_LOG is present with an empty value, which turns on the timing log read below.
    const ExitResult run = RunQe(sandbox, {L"--edittest", photo, L"exp=0.5;vig=0.4", sandbox.tempDir() + L"\\out.jpg"},
                                 {{L"QE_LOG", std::wstring()}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    std::string log = ReadFileBytes(sandbox.TimingLogPath()).value_or("");
    if (log.rfind("\xEF\xBB\xBF", 0) == 0) log.erase(0, 3);
    bool badEnding = false;
    std::vector<std::string> backend;
    for (const std::string& line : SplitCrLfLines(log, &badEnding))
        if (line.rfind("effects_backend,", 0) == 0) backend.push_back(line);
    // Exactly one backend line, with exactly this text.
    EXPECT_EQ(backend, std::vector<std::string>{"effects_backend,,0.0,miss,sharp"}) << log;
    EXPECT_EQ(log.find("effect_refused"), std::string::npos) << log;
}

// Each case names the expected first check; the second photo's expected output is 480×640, the
// other way round from the first.
TEST(ExportSwitches, ExportTestPassesItsThirteenChecksOnBothLargePhotos) {
    struct Case {
        const wchar_t* photo;
        const char* firstCheck;
    } cases[] = {
        {L"large\\iphone_hdr_NO.jpg", "OK   长边 640：输出 640×480"},
        {L"large\\canon_hdr_NO.jpg", "OK   长边 640：输出 480×640"},  // stored turned: exported upright
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.photo));
        QeSandbox sandbox;
        const std::wstring photo = CopiedPhoto(sandbox, c.photo, L"photo.jpg");
        // GTEST_SKIP ends the whole test, so without photos no case runs.
        if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
        const std::wstring report = sandbox.tempDir() + L"\\export-report.txt";
        const ExitResult run = RunQe(sandbox, {L"--exporttest", photo, report});
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, 0u);
        const std::vector<std::string> lines = ReportLines(report);
        // 14 lines: the count line and 13 checks.
        ASSERT_EQ(lines.size(), 14u);
        EXPECT_EQ(lines[0], "通过 13，失败 0");
        EXPECT_EQ(lines[1], c.firstCheck);
        // "OK   " is padded to the five characters of "FAIL ", so each check line must start with
        // it.
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("OK   ", 0), 0u) << lines[i];
        // The work folder is gone after the run.
        EXPECT_FALSE(Exists(sandbox.tempDir() + L"\\qe-exporttest"));
    }
}

TEST(ExportSwitches, ExportTestNeverEnlargesASmallPhoto) {
    QeSandbox sandbox;
    const std::wstring photo = CopiedPhoto(sandbox, L"orientation\\landscape_1.jpg", L"small.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    const std::wstring report = sandbox.tempDir() + L"\\report.txt";
    const ExitResult run = RunQe(sandbox, {L"--exporttest", photo, report});
    ASSERT_TRUE(run.exited);
    // Any failed check ends the run with 1: the small photo comes out at 600×450, not enlarged, so
    // the long-edge check is the one that fails.
    EXPECT_EQ(run.code, 1u);
    const std::vector<std::string> lines = ReportLines(report);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "通过 12，失败 1");
    EXPECT_EQ(lines[1], "FAIL 长边 640：输出 600×450");
}

TEST(ExportSwitches, AnUnopenableReportEndsWithTwoAndNoWorkFolder) {
    QeSandbox sandbox;
    const std::wstring photo = CopiedPhoto(sandbox, L"orientation\\landscape_1.jpg", L"small.jpg");
    if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
    // A report inside a folder that does not exist cannot be opened: the run ends with 2 and
    // leaves no work folder.
    const std::wstring report = sandbox.tempDir() + L"\\missing\\report.txt";
    const ExitResult run = RunQe(sandbox, {L"--exporttest", photo, report});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 2u);
    EXPECT_FALSE(Exists(sandbox.tempDir() + L"\\qe-exporttest"));
}

TEST(ExportSwitches, LocalTestPassesOnBothLargePhotos) {
    for (const wchar_t* relative : {L"large\\iphone_hdr_NO.jpg", L"large\\canon_hdr_NO.jpg"}) {
        SCOPED_TRACE(Narrow(relative));
        QeSandbox sandbox;
        const std::wstring photo = CopiedPhoto(sandbox, relative, L"photo.jpg");
        if (photo.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set";
        const std::wstring report = sandbox.tempDir() + L"\\local-report.txt";
        const ExitResult run = RunQe(sandbox, {L"--localtest", photo, report});
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, 0u);
        const std::vector<std::string> lines = ReportLines(report);
        // 20 lines: the count line and 19 checks.
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[0], "通过 19，失败 0");
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("OK   ", 0), 0u) << lines[i];
        EXPECT_FALSE(Exists(sandbox.tempDir() + L"\\qe-localtest"));
    }
}

// True when any entry in the temp folder matches qe-luttest-*; the search handle is closed after
// the first match.
bool LeftoverLutFolder(const QeSandbox& sandbox) {
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW((sandbox.tempDir() + L"\\qe-luttest-*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

TEST(ExportSwitches, LutTestPassesItsFiftyFiveChecksWithASample) {
    QeSandbox sandbox;
    // With no buffer the call returns 0 only when the variable is unset, so a set but empty value
    // does not skip.
    if (GetEnvironmentVariableW(L"QE_SAMPLE_PHOTOS", nullptr, 0) == 0) GTEST_SKIP() << "QE_SAMPLE_PHOTOS is not set";
    const std::wstring report = sandbox.tempDir() + L"\\lut-report.txt";
    const ExitResult run = RunQe(sandbox, {L"--luttest", report});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const std::vector<std::string> lines = ReportLines(report);
    // 56 lines: the count line and 55 checks, each starting "PASS " rather than the other reports'
    // "OK   ".
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[0], "通过 55，失败 0");
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("PASS ", 0), 0u) << lines[i];
    EXPECT_FALSE(LeftoverLutFolder(sandbox));
    EXPECT_EQ(LogLines(sandbox).size(), 8u);  // one --edittest line per render
    EXPECT_FALSE(Exists(sandbox.dataDir() + L"\\filters.txt"));  // the data folder came back untouched
}

TEST(ExportSwitches, LutTestWithoutASampleReportsTheRendersUnavailable) {
    QeSandbox sandbox;
    const std::wstring report = sandbox.tempDir() + L"\\lut-report.txt";
    // std::nullopt takes QE_SAMPLE_PHOTOS out of the child's environment, whatever this test run
    // has.
    const ExitResult run = RunQe(sandbox, {L"--luttest", report}, {{L"QE_SAMPLE_PHOTOS", std::nullopt}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1u);
    const std::vector<std::string> lines = ReportLines(report);
    // The report is shorter than a full run's 56 lines.
    ASSERT_EQ(lines.size(), 41u);
    bool unavailable = false;
    // |= keeps one match anywhere in the report, whatever its position.
    for (const std::string& line : lines) unavailable |= line == "FAIL export tests unavailable: source JPG cannot be copied";
    EXPECT_TRUE(unavailable);
    EXPECT_FALSE(LeftoverLutFolder(sandbox));
}

}  // namespace
