/*
 * Checks the file layer over the byte codec. WriteTextLines writes a whole file into a sibling
 * .tmp file and then moves it over the target. ReadTextLines returns the lines with a status of
 * Read, Missing or Unreadable. The tests force failures by holding files open with restrictive
 * sharing through UniqueHandle. They require that a failed write keeps the old bytes and leaves no
 * .tmp behind.
 */
#include "photo/text_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "support/temp_data_dir.h"

namespace {

using Lines = std::vector<std::wstring>;

const std::string kBom = "\xEF\xBB\xBF";

TEST(TextStore, WritesAndReplacesWholeFiles) {
    TempDataDir dir;
    std::wstring path = dir.File(L"store.txt");
    ASSERT_TRUE(WriteTextLines(path, {L"one", L"\x4E8C"}));
    EXPECT_EQ(ReadFileBytes(path), kBom + "one\r\n\xE4\xBA\x8C\r\n");
    ASSERT_TRUE(WriteTextLines(path, {L"three"}));
    EXPECT_EQ(ReadFileBytes(path), kBom + "three\r\n");
    // The temporary is moved onto the target on success, so none remains after a replace.
    EXPECT_FALSE(PathExists(path + L".tmp"));

    TextFileLines read = ReadTextLines(path);
    EXPECT_EQ(read.status, TextReadStatus::Read);
    EXPECT_EQ(read.lines, Lines{L"three"});
}

TEST(TextStore, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
    TempDataDir dir;
    std::wstring path = dir.File(L"store.txt");
    // Written raw, without a BOM, so the later comparisons prove the old file was not rewritten at
    // all.
    ASSERT_TRUE(WriteFileBytes(path, "old\r\n"));
    {
        // Held open without delete sharing: the move over it must fail.
        UniqueHandle holder(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_FALSE(WriteTextLines(path, {L"new"}));
    }
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_FALSE(PathExists(path + L".tmp"));

    // A line holding an LF is refused before any file is touched, so again no temporary appears.
    EXPECT_FALSE(WriteTextLines(path, {L"bad\nline"}));
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_FALSE(PathExists(path + L".tmp"));

    // A missing parent folder fails the write instead of being created.
    EXPECT_FALSE(WriteTextLines(dir.File(L"no-such-folder\\store.txt"), {L"x"}));
}

TEST(TextStore, TellsMissingFromUnreadable) {
    TempDataDir dir;
    EXPECT_EQ(ReadTextLines(dir.File(L"absent.txt")).status, TextReadStatus::Missing);

    std::wstring locked = dir.File(L"locked.txt");
    ASSERT_TRUE(WriteFileBytes(locked, "fav\tx\r\n"));
    {
        // Share mode 0 denies every other open, so the read fails although the file exists; that
        // is Unreadable, not Missing, and no lines come back.
        UniqueHandle holder(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        TextFileLines read = ReadTextLines(locked);
        EXPECT_EQ(read.status, TextReadStatus::Unreadable);
        EXPECT_TRUE(read.lines.empty());
    }
    // The handle closed at the end of the block, so the same file reads again.
    EXPECT_EQ(ReadTextLines(locked).status, TextReadStatus::Read);

    std::wstring folder = dir.File(L"folder.txt");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // A directory at the path also counts as Unreadable rather than Missing.
    EXPECT_EQ(ReadTextLines(folder).status, TextReadStatus::Unreadable);
}

}  // namespace
