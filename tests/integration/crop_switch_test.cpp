// "--croptest" seen from outside: the real qe.exe checks the crop tool's rules
// without a window, writes its English report and ends with the verdict; a
// missing report path or an unwritable report are refused without a file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

// Starts the viewer with these arguments in the sandbox and waits up to 60 seconds for it to end.
// A failed start adds a nonfatal failure and returns a default-constructed result.
ExitResult RunQe(const QeSandbox& sandbox, const std::vector<std::wstring>& args) {
    ChildProcess child;
    std::wstring error;
    if (!child.Start(sandbox.Viewer(args), &error)) {
        ADD_FAILURE() << Narrow(error);
        return {};
    }
    return child.WaitForExit(60000);
}

// Names the entries directly inside folder, subfolders included, leaving out "." and "..". A
// missing or empty folder gives an empty vector. Names come in FindNextFileW's order.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// The report's expected check lines in order; the first test prefixes each with "PASS " and
// expects exactly 30 of them, one per entry.
const char* const kChecks[] = {
    "Alt down in the focused crop tab targets a visible grid",
    "Alt up targets a hidden grid",
    "Focus loss hides the grid even if Alt up was missed",
    "Alt outside the crop tab never targets a grid",
    "One wheel notch magnifies the photo by 10 percent",
    "Cursor anchor stays at the same screen position, including outside the crop",
    "Both dimensions scale uniformly for free and locked aspect ratios",
    "Zoom-out stops only at full available width or height without blank areas",
    "Inverse-rotated corners stay covered at 0 / +/-1 / 10 / 23 / 44 / 45 degrees",
    "5 percent / 64 original pixel minimum, including small photos and straightening",
    "Ease interpolation keeps the fixed screen frame, anchor and safe bounds",
    "Wheel-down still shrinks the photo when the crop touches its left edge",
    "Left-edge overflow translates inward while the unblocked axis keeps its cursor anchor",
    "Zoom-out keeps the cursor anchor when no edge correction is needed",
    "All four touching edges continue until full width or height, then stay stopped",
    "Every zoom-out animation frame stays in bounds and preserves the crop ratio",
    "Every edge-corrected animation frame has photo pixels behind all four corners after straightening",
    "Wheel-down during edge correction accumulates pending target size without overflow",
    "Released crop fits the center of each available area, including offsets and portrait layouts",
    "Centered frame stays inside the available area",
    "Centered frame fills the maximum available width or height, including small photos",
    "Center-and-fit preserves free, original, square, 16:9, 4:3, 3:2 and narrow ratios",
    "Ease recentering moves and scales photo with frame while leaving the crop recipe unchanged",
    "Continuous wheel input accumulates notches without a position jump",
    "Zoom uses existing crop recipe serialization and preserves aspect / orientation",
    "Lens correction extremes fill landscape, portrait and panorama without sampling beyond the photo",
    "Lens correction preserves the optical center and neutral coordinates",
    "Lens correction never folds or reverses image coordinates",
    "All added native controls and disabled groups survive recipe serialization",
    "Existing recipes retain parameter positions and default added controls to zero",
};

TEST(CropSwitch, CropTestPassesItsThirtyChecksInOrder) {
    QeSandbox sandbox;
    const std::wstring report = sandbox.tempDir() + L"\\crop-report.txt";
    // The switch is spelled "--CropTest" here and "--croptest" in the next test, so both spellings
    // are exercised.
    const ExitResult run = RunQe(sandbox, {L"--CropTest", report});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0u);
    const auto bytes = ReadFileBytes(report);
    ASSERT_TRUE(bytes);
    // rfind with position 0 is a prefix test: the report must begin with a UTF-8 BOM and the
    // summary line ending in CRLF.
    EXPECT_EQ(bytes->rfind("\xEF\xBB\xBFpassed=30 failed=0\r\n", 0), 0u) << *bytes;
    const std::vector<std::string> lines = ReportLines(report);
    // One summary line followed by one line per check, hence 31 lines.
    ASSERT_EQ(lines.size(), 31u);
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(lines[i + 1], std::string("PASS ") + kChecks[i]);
}

// Exit code 1 means no report path was given, and 2 means the report could not be written.
TEST(CropSwitch, NoReportPathEndsWithOneAndAnUnwritableReportWithTwo) {
    QeSandbox sandbox;
    const std::vector<std::wstring> before = FilesIn(sandbox.tempDir());
    ExitResult run = RunQe(sandbox, {L"--croptest"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1u);
    // The "missing" subfolder is never created, so the report file cannot be opened.
    const std::wstring unwritable = sandbox.tempDir() + L"\\missing\\crop-report.txt";
    run = RunQe(sandbox, {L"--croptest", unwritable});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 2u);
    // The listing is compared in order. Equality shows that neither refused run left a report or
    // the "missing" folder behind.
    EXPECT_EQ(FilesIn(sandbox.tempDir()), before);
}

}  // namespace
