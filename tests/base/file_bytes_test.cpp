/*
 * Checks ReadFileBytes on files written into a fresh TempDataDir. It covers the size limit, empty,
 * missing and folder paths, and how the chosen FileSharing decides whether a file that another
 * handle holds open for writing can be read.
 */
#include "base/file_bytes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "base/scoped_win.h"
#include "support/temp_data_dir.h"

namespace {

TEST(ReadFileBytes, ReadsTheWholeFileUpToTheLimitOnly) {
    TempDataDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"full"), std::string(70000, 'x')));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"over"), std::string(70001, 'x')));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"empty"), ""));
    // The stale start shows that a successful read replaces the output instead of appending to it.
    std::string bytes = "stale";
    EXPECT_TRUE(ReadFileBytes(dir.File(L"full"), 70000, bytes));
    EXPECT_EQ(bytes, std::string(70000, 'x'));
    EXPECT_FALSE(ReadFileBytes(dir.File(L"over"), 70000, bytes));
    EXPECT_TRUE(bytes.empty()) << "a file over the limit gives nothing";
    // With kNoFileSizeLimit the file that is one byte over the limit reads whole.
    EXPECT_TRUE(ReadFileBytes(dir.File(L"over"), kNoFileSizeLimit, bytes));
    EXPECT_EQ(bytes.size(), 70001u);
    // A limit of 0 still accepts an empty file, so the limit is inclusive, just as 70000 bytes
    // passed a 70000 limit.
    EXPECT_TRUE(ReadFileBytes(dir.File(L"empty"), 0, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFileBytes(dir.File(L"missing"), kNoFileSizeLimit, bytes));
    EXPECT_FALSE(ReadFileBytes(dir.path(), kNoFileSizeLimit, bytes)) << "a folder is no file";
}

// The sharing decides whether a file another program holds open for writing can be read.
TEST(ReadFileBytes, SharingDecidesWhetherAWriterMayHoldTheFile) {
    TempDataDir dir;
    const std::wstring path = dir.File(L"held.txt");
    ASSERT_TRUE(WriteFileBytes(path, "held"));
    UniqueHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    std::string bytes;
    // The open handle already has write access, so an open that shares only reading (and deleting)
    // conflicts with it and fails.
    EXPECT_FALSE(ReadFileBytes(path, kNoFileSizeLimit, bytes, FileSharing::Read));
    EXPECT_FALSE(ReadFileBytes(path, kNoFileSizeLimit, bytes, FileSharing::ReadDelete));
    EXPECT_TRUE(ReadFileBytes(path, kNoFileSizeLimit, bytes, FileSharing::ReadWrite));
    EXPECT_EQ(bytes, "held");
}

}  // namespace
