/*
 * Tests the file side of tracking photos that were renamed. ScanTrackedFiles fingerprints recorded
 * photos on disk, notices one that vanished and recognises it under its new name, writing the
 * fingerprints file and the follow log in the temporary data directory. ApplyMovesToFingerprints
 * then moves the row to the new path. The follow log rotates to a ".old" file once it is past half
 * a mebibyte.
 */
#include "library/index/tracker_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/path.h"
#include "library/index/fingerprints.h"
#include "library/index/follow_log.h"
#include "support/temp_data_dir.h"

TEST(TrackerFiles, APhotoRenamedOnDiskIsFollowedAndLogged) {
    TempDataDir dir;
    const std::wstring library = dir.File(L"Library");
    ASSERT_TRUE(CreateDirectoryW(library.c_str(), nullptr));
    const std::wstring before = library + L"\\a.jpg";
    const std::wstring after = library + L"\\b.jpg";
    // The content is about 300 KB, so the fingerprint is taken over real file bytes rather than a
    // tiny file.
    const std::string bytes = "photo bytes " + std::string(300000, 'x') + "end";
    ASSERT_TRUE(WriteFileBytes(before, bytes));

    FingerprintTable table;
    // The three lists are the recorded paths, the files found this time, and the library folders
    // that serve as roots.
    ScanRequest request{{ToLowerPath(before)}, {}, {library}};
    MovePairs moves;
    ScanTrackedFiles(table, moves, request, nullptr);
    EXPECT_TRUE(moves.empty());
    // The first pass has already saved the table, with the recorded photo's row under its
    // lower-cased path.
    std::optional<FingerprintRows> saved = FingerprintRowsFromBytes(ReadFileBytes(FingerprintsPath()));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->count(ToLowerPath(before)), 1u);

    ASSERT_TRUE(MoveFileW(before.c_str(), after.c_str()));
    // A size of 0 in a file entry means the size is not known yet, so the tracker reads it from
    // disk.
    request.files = {{after, 0}};
    ScanTrackedFiles(table, moves, request, nullptr);
    // A move maps the lower-cased old path to the new path as given.
    EXPECT_EQ(moves, (MovePairs{{ToLowerPath(before), after}}));
    EXPECT_EQ(ReadFileBytes(after), bytes) << "the tracker only reads photos";
    const std::string log = ReadFileBytes(FollowLogPath());
    EXPECT_NE(log.find("\t\xE8\xB5\xB0\xE5\xA4\xB1\t"), std::string::npos) << log;  // lost
    EXPECT_NE(log.find("\t\xE8\xAE\xA4\xE5\x87\xBA\t"), std::string::npos) << log;  // recognised

    // Applied on the UI thread, the row follows to the new name.
    ApplyMovesToFingerprints(table, moves);
    // Applying the moves saves the table again: the row leaves the old key and appears under the
    // new one.
    saved = FingerprintRowsFromBytes(ReadFileBytes(FingerprintsPath()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->count(ToLowerPath(before)), 0u);
    EXPECT_EQ(saved->count(ToLowerPath(after)), 1u);
}

TEST(FollowLog, RotatesOnlyPastHalfAMebibyte) {
    TempDataDir dir;
    const std::wstring old = FollowLogPath() + L".old";
    // The log starts at exactly 524288 bytes, which is half a mebibyte and not past it, so the
    // first append does not rotate.
    ASSERT_TRUE(WriteFileBytes(FollowLogPath(), std::string(524288, 'a')));
    AppendFollowLog(L"first");
    EXPECT_EQ(GetFileAttributesW(old.c_str()), INVALID_FILE_ATTRIBUTES);
    std::string log = ReadFileBytes(FollowLogPath());
    // A line for "first" adds 27 bytes: 19 bytes before the tab, then "\tfirst\r\n".
    EXPECT_EQ(log.size(), 524288u + 27u);
    EXPECT_EQ(log.substr(log.size() - 8), "\tfirst\r\n");

    AppendFollowLog(L"second");
    // The log is now past the limit, so this append moves the whole previous log to ".old" and
    // starts a new file.
    EXPECT_EQ(ReadFileBytes(old), log);
    log = ReadFileBytes(FollowLogPath());
    // The new file holds only the "second" line: 19 bytes plus the 9 of "\tsecond\r\n".
    EXPECT_EQ(log.size(), 28u);
    EXPECT_EQ(log.substr(19), "\tsecond\r\n");
}
