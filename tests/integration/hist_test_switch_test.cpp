// "--histtest" seen from outside: the real qe.exe renders its synthetic
// pictures through the histogram renderer and the background worker, writes
// its report into the temporary folder and leaves the user's settings alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

ExitResult RunHistTest(const QeSandbox& sandbox) {
    ChildProcess child;
    std::wstring error;
    // Chinese report text, which the check names below expect.
    if (!child.Start(sandbox.Viewer({L"--histtest"}, {{L"QUILLMERE_LANG", std::wstring(L"zh")}}), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    // The run gets 2 minutes before the harness ends it.
    return child.WaitForExit(120000);
}

TEST(HistTestSwitch, PassesEveryCheckInOrderAndLeavesTheSettingsAlone) {
    QeSandbox sandbox;
    ASSERT_TRUE(sandbox.ok());
    // Written before the run, so its bytes can be compared afterwards.
    const std::string settings = "\xEF\xBB\xBF[view]\r\nfullscreen=1\r\neditExpanded=5\r\n";
    ASSERT_TRUE(WriteFileBytes(sandbox.SettingsPath(), settings));

    const ExitResult exit = RunHistTest(sandbox);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);

    const std::wstring report = sandbox.tempDir() + L"\\qe-histtest.txt";
    const auto bytes = ReadFileBytes(report);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->rfind("\xEF\xBB\xBF", 0), 0u);
    const std::vector<std::string> lines = ReportLines(report);
    const char* const names[] = {
        "Pre-curve sample excludes downstream LUT", "纯黑图", "纯白图", "灰度渐变", "RGB 曲线", "红色曲线",
        "曲线开关", "单调三次插值", "配方读写", "自动曲线", "设置：各组展开",
        "Background pre-curve excludes downstream effects", "Background pre-curve excludes downstream effects",
        "Background pre-curve excludes downstream effects"};
    // Fourteen check lines plus the closing summary.
    ASSERT_EQ(lines.size(), 15u);
    // Each line must start with "通过", its name and a tab, in this order. The last three names
    // repeat by design of the report.
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(lines[i].rfind(std::string("通过\t") + names[i] + "\t", 0), 0u) << lines[i];
    // A pure black image counts all 3072 samples in bin 0 of every channel.
    EXPECT_EQ(lines[1], "通过\t纯黑图\t总数 3072，R[0]=3072 G[0]=3072 B[0]=3072 亮度[0]=3072");
    EXPECT_EQ(lines[3], "通过\t灰度渐变\t每档最少 16 最多 16（应都是 16），平均 127.50（应 127.5）");
    EXPECT_EQ(lines[11], "通过\tBackground pre-curve excludes downstream effects\t30");
    EXPECT_EQ(lines[12], "通过\tBackground pre-curve excludes downstream effects\t26");
    EXPECT_EQ(lines[13], "通过\tBackground pre-curve excludes downstream effects\t27");
    EXPECT_EQ(lines[14], "# 全部通过");

    // The run's own settings copy must be removed by the time it exits.
    EXPECT_EQ(GetFileAttributesW((sandbox.tempDir() + L"\\qe-histtest-settings.ini").c_str()),
              INVALID_FILE_ATTRIBUTES);
    const auto after = ReadFileBytes(sandbox.SettingsPath());
    ASSERT_TRUE(after.has_value());
    // The user's settings must come back byte for byte, BOM and CRLF included.
    EXPECT_EQ(*after, settings);
}

TEST(HistTestSwitch, AReportThatCannotBeOpenedEndsWithTwoBeforeAnyCheck) {
    QeSandbox sandbox;
    ASSERT_TRUE(sandbox.ok());
    // A folder where the report should go: the file cannot be created.
    ASSERT_TRUE(CreateDirectoryW((sandbox.tempDir() + L"\\qe-histtest.txt").c_str(), nullptr));
    const ExitResult exit = RunHistTest(sandbox);
    ASSERT_TRUE(exit.exited);
    // Exit code 2 means the report could not be opened, and no check ran.
    EXPECT_EQ(exit.code, 2u);
    // No settings copy is left either.
    EXPECT_EQ(GetFileAttributesW((sandbox.tempDir() + L"\\qe-histtest-settings.ini").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

}  // namespace
