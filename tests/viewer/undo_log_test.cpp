/*
 * Tests the undo log file that sits beside the settings file. SaveUndoLog writes the process-wide
 * UndoList as UTF-8 with a byte order mark, one CRLF line per entry, and leaves no temporary file
 * behind. LoadUndoLog reads the file back and drops expired entries. When the bytes do not decode,
 * it blocks later saves until a readable file loads.
 */
#include "viewer/undo_log.h"

#include <gtest/gtest.h>

#include "base/file_exists.h"
#include "support/temp_data_dir.h"
#include "viewer/app_state.h"
#include "viewer/view_settings.h"

namespace {

constexpr uint64_t kHour = 36'000'000'000ull;

uint64_t SystemNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Joins the two 32-bit halves of FILETIME into one tick count, the unit of the log's times.
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Keeps the process-wide list of other tests out of these and restores it.
class UndoLogFile : public ::testing::Test {
protected:
    void SetUp() override { saved_ = UndoList(); UndoList().clear(); }
    void TearDown() override {
        UndoList() = saved_;
    }

    // Temporary data folder; the tests read and write the log as data_.File(L"undo.txt").
    TempDataDir data_;
    std::vector<UndoEntry> saved_;
};

TEST(UndoLogPath, FollowsTheSettingsFolder) {
    EXPECT_EQ(UndoLogPathFor(L"C:\\Users\\u\\AppData\\Roaming\\Velisk\\settings.ini"),
              L"C:\\Users\\u\\AppData\\Roaming\\Velisk\\undo.txt");
    EXPECT_EQ(UndoLogPathFor(L""), L"");
    // Without a folder in the settings path there is no log path.
    EXPECT_EQ(UndoLogPathFor(L"settings.ini"), L"");
}

TEST_F(UndoLogFile, SavesOldestFirstByteForByteAndReadsItBack) {
    // An hour old, so the entry is still fresh when it is loaded back.
    const uint64_t t = SystemNow() - kHour;
    UndoList() = {UndoEntry{{L"C:\\照片\\a.jpg", L"C:\\照片\\a.cr2"}, t}, UndoEntry{{L"D:\\b.jpg"}, t + 1}};
    ASSERT_TRUE(SaveUndoLog());
    // The BOM, then for each entry the time, a tab before each path, and CRLF, in list order.
    const std::string expected = "\xEF\xBB\xBF" + std::to_string(t) + "\tC:\\\xE7\x85\xA7\xE7\x89\x87\\a.jpg\tC:\\\xE7\x85\xA7\xE7\x89\x87\\a.cr2\r\n" +
                                 std::to_string(t + 1) + "\tD:\\b.jpg\r\n";
    EXPECT_EQ(ReadFileBytes(data_.File(L"undo.txt")), expected);
    EXPECT_FALSE(PathExists(data_.File(L"undo.txt.tmp")));

    const std::vector<UndoEntry> written = UndoList();
    UndoList().clear();
    LoadUndoLog();
    ASSERT_EQ(UndoList().size(), 2u);
    EXPECT_EQ(UndoList()[0].paths, written[0].paths);
    EXPECT_EQ(UndoList()[1].time, t + 1);
}

TEST_F(UndoLogFile, MissingFileLeavesTheListAndExpiredEntriesVanishAtTheNextSave) {
    UndoList() = {UndoEntry{{L"C:\\keep.jpg"}, 5}};
    // Loading with no file leaves the list untouched, including its entry at time 5.
    LoadUndoLog();  // no file yet
    ASSERT_EQ(UndoList().size(), 1u);

    const uint64_t fresh = SystemNow() - kHour;
    ASSERT_TRUE(WriteFileBytes(data_.File(L"undo.txt"),
                               "\xEF\xBB\xBF" + std::to_string(SystemNow() - 30 * kHour) + "\tC:\\old.jpg\r\n" +
                                   std::to_string(fresh) + "\tC:\\new.jpg\r\n"));
    LoadUndoLog();
    // The 30-hour-old line is dropped on load, so the save writes only the fresh one.
    ASSERT_TRUE(SaveUndoLog());
    EXPECT_EQ(ReadFileBytes(data_.File(L"undo.txt")), "\xEF\xBB\xBF" + std::to_string(fresh) + "\tC:\\new.jpg\r\n");
}

TEST_F(UndoLogFile, AnUnreadableFileIsNeverWrittenBack) {
    const std::string broken = "\xEF\xBB\xBF" "123\tC:\\\xFF\xFE.jpg\r\n";  // invalid UTF-8
    ASSERT_TRUE(WriteFileBytes(data_.File(L"undo.txt"), broken));
    LoadUndoLog();
    EXPECT_TRUE(UndoLogBlocked());
    AppendUndoEntry(UndoList(), UndoEntry{{L"C:\\a.jpg"}, SystemNow()});
    // The save fails and the broken bytes stay as they were.
    EXPECT_FALSE(SaveUndoLog());
    EXPECT_EQ(ReadFileBytes(data_.File(L"undo.txt")), broken);
    // The user hears it once, at the first deletion or Ctrl+Z.
    App().toastText.clear();
    SayUndoLogTroubleOnce();
    EXPECT_EQ(App().toastText, UndoLogTroubleText(data_.File(L"undo.txt")));
    App().toastText.clear();
    SayUndoLogTroubleOnce();
    EXPECT_TRUE(App().toastText.empty()) << "once per run";

    // Once the file reads again, saving works again.
    ASSERT_TRUE(WriteFileBytes(data_.File(L"undo.txt"), "\xEF\xBB\xBF"));
    LoadUndoLog();
    EXPECT_FALSE(UndoLogBlocked());
    EXPECT_TRUE(SaveUndoLog());
}

}  // namespace
