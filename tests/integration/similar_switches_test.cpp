// "--simtest" and "--simdump" seen from outside: the real qe.exe writes its report
// or table and ends with the verdict.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

// Starts qe.exe in the sandbox with the given arguments and environment changes and waits up to
// 120000 ms, two minutes, for it to end. A failed start is recorded as a test failure and returns
// a default ExitResult, so the caller's own checks still run.
ExitResult RunQe(const QeSandbox& sandbox, const std::vector<std::wstring>& args,
                 const std::vector<EnvChange>& env = {}) {
    ChildProcess child;
    std::wstring error;
    if (!child.Start(sandbox.Viewer(args, env), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    return child.WaitForExit(120000);
}

std::wstring EnvValue(const wchar_t* name) {
    wchar_t buffer[1040];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1040);
    // GetEnvironmentVariableW returns 0 when the variable is unset, and the required size (at
    // least 1040) when the value does not fit, so both give an empty string; only values of 1 to
    // 1039 characters are copied out.
    return length > 0 && length < 1040 ? std::wstring(buffer, length) : std::wstring();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The first JPEG of the sample folder; empty when there is none.
std::wstring SampleJpeg() {
    const std::wstring folder = EnvValue(L"QE_SAMPLE_PHOTOS");
    if (folder.empty()) return {};
    WIN32_FIND_DATAW data;
    // Only the first match is used; data is a local struct, so its file name stays readable after
    // the search handle is closed.
    HANDLE find = FindFirstFileW((folder + L"\\*.jpg").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    FindClose(find);
    return folder + L"\\" + data.cFileName;
}

TEST(SimilarSwitches, SimTestPassesWithTheSamplePhotosAndCleansUp) {
    if (SampleJpeg().empty()) GTEST_SKIP() << "QE_SAMPLE_PHOTOS names no folder with a JPEG";
    QeSandbox sandbox;
    const std::wstring report = sandbox.tempDir() + L"\\sim-report.txt";
    const ExitResult run = RunQe(sandbox, {L"--simtest", report});
    ASSERT_TRUE(run.exited);
    const std::vector<std::string> lines = ReportLines(report);
    // One verdict line plus one line per check: 20 checks, and all of them must start with "OK
    // ".
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "通过 20，失败 0");
    EXPECT_EQ(CountPrefix(lines, "OK   "), 20);
    EXPECT_EQ(lines[9], "OK   分成 1 组（实际 1）");
    EXPECT_EQ(lines[15], "OK   慢慢变化的一串不会全并成一组（最大一组 3 张）");
    EXPECT_EQ(run.code, 0u);
    EXPECT_FALSE(Exists(sandbox.tempDir() + L"\\qe-simtest-cache.txt"));
    EXPECT_FALSE(Exists(sandbox.tempDir() + L"\\qe-simtest"));
}

TEST(SimilarSwitches, SimTestWithoutSamplePhotosFailsOneCheck) {
    QeSandbox sandbox;
    const std::wstring report = sandbox.tempDir() + L"\\sim-report.txt";
    const ExitResult run = RunQe(sandbox, {L"--simtest", report}, {{L"QE_SAMPLE_PHOTOS", std::nullopt}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1u);
    const std::vector<std::string> lines = ReportLines(report);
    // Without sample photos the report has 19 lines: the verdict and 18 checks, 17 passed and 1
    // failed, with the failed one last.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "通过 17，失败 1");
    EXPECT_EQ(lines[18], "FAIL 找不到测试照片 ");

    // A report path inside a folder that does not exist cannot be written, and that ends with exit
    // code 2 rather than the verdict's 0 or 1.
    const ExitResult unwritable = RunQe(sandbox, {L"--simtest", sandbox.tempDir() + L"\\missing\\r.txt"});
    ASSERT_TRUE(unwritable.exited);
    EXPECT_EQ(unwritable.code, 2u);
}

TEST(SimilarSwitches, SimDumpGroupsACopyAndServesTheSecondRunFromItsCache) {
    const std::wstring sample = SampleJpeg();
    if (sample.empty()) GTEST_SKIP() << "QE_SAMPLE_PHOTOS names no folder with a JPEG";
    QeSandbox sandbox;
    const std::wstring folder = sandbox.tempDir() + L"\\shots";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(sample.c_str(), (folder + L"\\one.jpg").c_str(), FALSE));
    const std::wstring out = sandbox.tempDir() + L"\\dump.txt";

    // One photo: its row, no group.
    ExitResult run = RunQe(sandbox, {L"--simdump", folder, out});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    std::vector<std::string> lines = ReportLines(out);
    ASSERT_EQ(lines.size(), 3u);
    // rfind(prefix, 0) == 0 tests for a prefix; the rest of the summary line is not compared.
    EXPECT_EQ(lines[0].rfind("# 1 photos, 0 groups, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "# name\tdt_sec\tgray\tcolor\taspect\tsharp");
    // A lone photo gets dt_sec 0 and -1.000 in the gray and color columns.
    EXPECT_EQ(lines[2].rfind("one.jpg\t0\t-1.000\t-1.000\t", 0), 0u) << lines[2];

    ASSERT_TRUE(CopyFileW(sample.c_str(), (folder + L"\\two.jpg").c_str(), FALSE));
    run = RunQe(sandbox, {L"--simdump", folder, out});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    lines = ReportLines(out);
    // Summary, column header, two photo rows and one GROUP line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("# 2 photos, 1 groups, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[4].rfind("GROUP\t", 0), 0u) << lines[4];
    EXPECT_EQ(std::count(lines[4].begin(), lines[4].end(), '*'), 1);
    const auto cache = ReadFileBytes(out + L".cache");
    ASSERT_TRUE(cache);

    run = RunQe(sandbox, {L"--simdump", folder, out});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const std::vector<std::string> again = ReportLines(out);
    ASSERT_EQ(again.size(), lines.size());
    // The summary at index 0 is skipped; the column header, the rows and the GROUP line must match
    // the second run exactly.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(again[i], lines[i]);
    // Compared byte for byte with the copy taken after the second run.
    EXPECT_EQ(ReadFileBytes(out + L".cache"), cache) << "everything came from the cache";
}

TEST(SimilarSwitches, SimDumpOfAMissingFolderAndAnUnwritableOutput) {
    QeSandbox sandbox;
    const std::wstring out = sandbox.tempDir() + L"\\dump.txt";
    ExitResult run = RunQe(sandbox, {L"--simdump", sandbox.tempDir() + L"\\nothing-here", out});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const std::vector<std::string> lines = ReportLines(out);
    // A missing folder is not an error: the run exits with 0 and writes the summary with zero
    // photos plus the column header only.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("# 0 photos, 0 groups, ", 0), 0u) << lines[0];

    // The scan itself works, but the output's parent folder is missing, and that ends with exit
    // code 2.
    run = RunQe(sandbox, {L"--simdump", sandbox.tempDir(), sandbox.tempDir() + L"\\missing\\dump.txt"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 2u);
}

}  // namespace
