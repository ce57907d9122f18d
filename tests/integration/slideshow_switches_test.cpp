// "--slidetest" and "--mediatest" seen from outside: the real qe.exe writes its
// report and ends with the verdict; without a report path the switch is refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

// Starts qe.exe in the sandbox with no environment changes and waits the given number of
// milliseconds. A failed start is a test failure and returns a default ExitResult.
ExitResult RunQe(const QeSandbox& sandbox, const std::vector<std::wstring>& args, DWORD timeoutMs) {
    ChildProcess child;
    std::wstring error;
    if (!child.Start(sandbox.Viewer(args), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    return child.WaitForExit(timeoutMs);
}

TEST(SlideshowSwitches, SlideTestWritesSixteenPassLines) {
    QeSandbox sandbox;
    const std::wstring report = sandbox.tempDir() + L"\\slide-report.txt";
    const ExitResult run = RunQe(sandbox, {L"--slidetest", report}, 60000);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const auto bytes = ReadFileBytes(report);
    ASSERT_TRUE(bytes);
    // The report must begin with this exact byte sequence, its first line ending in CRLF; the
    // whole report is printed when it does not.
    EXPECT_EQ(bytes->rfind("\xEF\xBB\xBF\xE9\x80\x9A\xE8\xBF\x87 16\xEF\xBC\x8C\xE5\xA4\xB1\xE8\xB4\xA5 0\r\n", 0), 0u)
        << *bytes;
    bool badEnding = false;
    const auto lines = SplitCrLfLines(*bytes, &badEnding);
    EXPECT_FALSE(badEnding);
    int passLines = 0;
    // rfind at position 0 gives 0 only for lines starting with "PASS ", and the bool adds 0 or 1
    // to the count.
    for (const std::string& line : lines) passLines += line.rfind("PASS ", 0) == 0;
    EXPECT_EQ(passLines, 16);
}

TEST(SlideshowSwitches, SlideTestWithoutReportIsRefused) {
    QeSandbox sandbox;
    // The switch in mixed case and with no report path: the run still ends, with exit code 1.
    const ExitResult run = RunQe(sandbox, {L"--SlideTest"}, 30000);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1u);
}

TEST(SlideshowSwitches, MediaTestEndsInTimeAndNamesAMissingService) {
    QeSandbox sandbox;
    const std::wstring report = sandbox.tempDir() + L"\\media-report.txt";
    const ExitResult run = RunQe(sandbox, {L"--mediatest", report}, 20000);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const auto bytes = ReadFileBytes(report);
    ASSERT_TRUE(bytes);
    // Outside Wine, only the exit code 0 and the existence of the report are checked.
    if (UnderWine()) {
        // Wine has no system media session manager.
        EXPECT_NE(bytes->find("\xE5\xA4\xB1\xE8\xB4\xA5 1\r\nManager unavailable\r\n"), std::string::npos) << *bytes;
        EXPECT_NE(bytes->find("RoGetActivationFactory failed: 0x80040154"), std::string::npos) << *bytes;
    }
}

}  // namespace
