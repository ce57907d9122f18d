/*
 * Checks the undo self-test. UndoTestLine turns a result struct into one report line. RunUndoTest
 * copies images from a source folder into a temporary subfolder, sends them to the Recycle Bin,
 * restores them and appends that line to a log in the temporary folder. The run test seeds the
 * undo log in a temporary data folder beforehand and checks afterwards that only the recent user
 * entry remains, still behind its BOM. It also saves and puts back the in-memory UndoList. Both
 * run tests skip when the temporary folder has no Recycle Bin.
 */
#include "diagnostics/undo_test.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include "base/file_exists.h"
#include "base/scoped_win.h"
#include "support/temp_data_dir.h"
#include "tests/photo/scratch_folder.h"
#include "viewer/file_operations.h"
#include "viewer/undo_log.h"

namespace {

// The durations are rounded to whole milliseconds: 12.5 shows as 12 and 40.4 as 40, while
// WholeMilliseconds gives 14 for 13.5. So an exact half goes to the even neighbour.
TEST(UndoSelfTestLine, HasTheReportFormat) {
    UndoTestResult r;
    r.copies = 3;
    r.deleted = true;
    r.recycled = true;
    r.removed = 3;
    r.deleteMs = 12.5;
    r.binOk = true;
    r.restored = 2;
    r.skipped = 0;
    r.notFound = 1;
    r.restoreMs = 40.4;
    r.backInPlace = 2;
    EXPECT_EQ(UndoTestLine(r),
              L"复制 3 张；删除 ok=1 进回收站=1 删掉 3 张（12 ms）；还原 binOk=1 restored=2 skipped=0 notFound=1（40 ms）；现在在原处 2 张\n");
    EXPECT_EQ(WholeMilliseconds(13.5), L"14");
    EXPECT_EQ(WholeMilliseconds(0.49), L"0");
}

// Drops a leading UTF-8 BOM and one trailing CR LF, then returns what follows the last remaining
// CR LF. For BOM + "a\r\nb\r\n" it returns "b". Text with no CR LF comes back whole, and empty
// input gives an empty string.
std::string LastLine(const std::string& bytes) {
    std::string text = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    const size_t start = text.rfind("\r\n");
    return start == std::string::npos ? text : text.substr(start + 2);
}

// Returns the current UTC time as 100-nanosecond FILETIME ticks, the unit the undo log's first
// column is written in below.
uint64_t SystemNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

TEST(UndoSelfTest, RecyclesCopiesBringsThemBackAndLeavesTheUsersUndoLogAsItWas) {
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    TempDataDir data;
    ScratchFolder source;
    wchar_t temp[MAX_PATH + 1] = {};
    // GetTempPathW returns the folder with a trailing backslash, which is why file names are
    // appended to it with no separator.
    GetTempPathW(MAX_PATH + 1, temp);
    if (!HasRecycleBin(temp)) GTEST_SKIP() << "the temporary folder has no Recycle Bin";
    ASSERT_TRUE(WriteFileBytes(source / L"one.jpg", "1"));
    ASSERT_TRUE(WriteFileBytes(source / L"two.png", "22"));
    ASSERT_TRUE(WriteFileBytes(source / L"notes.txt", "not a photo"));

    // The user's log: an entry from an hour ago stays, one from two days ago expires.
    const uint64_t hourAgo = SystemNow() - 36'000'000'000ull;
    // 36,000,000,000 ticks of 100 ns is 3,600 s. The older entry sits a further 2 ×
    // 864,000,000,000 ticks (two days) back. A tab separates the tick count from the path.
    const std::string userEntry = std::to_string(hourAgo) + "\tC:\\Users\\me\\Pictures\\x.jpg\r\n";
    ASSERT_TRUE(WriteFileBytes(data.File(L"undo.txt"),
                               "\xEF\xBB\xBF" + std::to_string(hourAgo - 2 * 864'000'000'000ull) + "\tC:\\old.jpg\r\n" +
                                   userEntry));
    // The in-memory list is saved so it can be assigned back at the end, leaving it as it was for
    // later tests.
    const std::vector<UndoEntry> savedList = UndoList();

    // Three files exist, but the report below says two were copied, so the text file is not taken.
    EXPECT_EQ(RunUndoTest(source.path(), 3), 0);

    EXPECT_EQ(ReadFileBytes(data.File(L"undo.txt")), "\xEF\xBB\xBF" + userEntry);
    const std::string log = ReadFileBytes(std::wstring(temp) + L"qe-undotest.txt");
    EXPECT_EQ(log.substr(0, 3), "\xEF\xBB\xBF");
    const std::string line = LastLine(log);
    // Timings vary, so only the fixed text up to each opening bracket is compared.
    EXPECT_EQ(line.rfind("复制 2 张；删除 ok=1 进回收站=1 删掉 2 张（", 0), 0u) << line;
    EXPECT_NE(line.find("还原 binOk=1 restored=2 skipped=0 notFound=0（"), std::string::npos) << line;
    EXPECT_NE(line.find("；现在在原处 2 张"), std::string::npos) << line;
    // The copies are gone from the scratch subfolder once the run ends.
    EXPECT_FALSE(PathExists(std::wstring(temp) + L"qe-undotest\\one.jpg"));

    // Count 0: no copies, nothing deleted, nothing restored.
    EXPECT_EQ(RunUndoTest(source.path(), 0), 0);
    EXPECT_EQ(LastLine(ReadFileBytes(std::wstring(temp) + L"qe-undotest.txt")).rfind(
                  "复制 0 张；删除 ok=0 进回收站=0 删掉 0 张（", 0),
              0u);
    // Puts the saved in-memory list back after both runs.
    UndoList() = savedList;
}

TEST(UndoSelfTest, ALogThatCannotBeWrittenGivesExitCodeTwo) {
    TempDataDir data;
    ScratchFolder source;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    if (!HasRecycleBin(temp)) GTEST_SKIP() << "the temporary folder has no Recycle Bin";
    const std::wstring log = std::wstring(temp) + L"qe-undotest.txt";
    const std::wstring aside = log + L".aside";
    // An existing log is moved aside and put back afterwards. hadLog is false when there was none
    // to move.
    const bool hadLog = MoveFileExW(log.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
    ASSERT_TRUE(CreateDirectoryW(log.c_str(), nullptr));  // a folder where the log should be
    // The exit code is only checked after the folder is removed and the log restored, so a failed
    // check cannot leave the folder in the log's place.
    const int code = RunUndoTest(source.path(), 0);
    RemoveDirectoryW(log.c_str());
    if (hadLog) MoveFileExW(aside.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING);
    EXPECT_EQ(code, 2);
}

}  // namespace
