/*
 * Tests for the install dry run. `DryRunReport` turns a wide program path into UTF-8 text made of
 * the path and the version, each ending in a line feed. `WriteDryRunReport` puts that text in a
 * file, returns 0 on success and returns 1 when the target cannot be written as a file.
 */
#include "system/install.h"

#include <gtest/gtest.h>

#include "photo/scratch_folder.h"
#include "support/temp_data_dir.h"

namespace {

TEST(InstallDryRun, ReportIsTheProgramPathAndVersionInUtf8) {
    // A plain ASCII path passes through byte for byte.
    EXPECT_EQ(DryRunReport(L"C:\\Apps\\qe.exe"), "C:\\Apps\\qe.exe\n0.7.0\n");
    // Non-ASCII folder characters must come out as their multi-byte UTF-8 sequences, not as wide
    // characters.
    EXPECT_EQ(DryRunReport(L"C:\\照片\\qe.exe"), "C:\\\xE7\x85\xA7\xE7\x89\x87\\qe.exe\n0.7.0\n");
}

TEST(InstallDryRun, WritesTheWholeReportOrFails) {
    ScratchFolder folder;
    const std::wstring file = folder / L"install-dryrun.txt";
    // The file is seeded with longer text, so a write that failed to truncate would leave the old
    // tail after the new report.
    ASSERT_TRUE(WriteFileBytes(file, "an older, longer report\n"));
    EXPECT_EQ(WriteDryRunReport(file, "C:\\qe.exe\n0.7.0\n"), 0);
    EXPECT_EQ(ReadFileBytes(file), "C:\\qe.exe\n0.7.0\n");
    // A folder of that name cannot be written as a file.
    ASSERT_TRUE(CreateDirectoryW((folder / L"taken").c_str(), nullptr));
    EXPECT_EQ(WriteDryRunReport(folder / L"taken", "x"), 1);
    EXPECT_EQ(WriteDryRunReport(folder / L"missing\\install-dryrun.txt", "x"), 1);
}

}  // namespace
