/*
 * Tests the pure decisions behind following moved photos and the texts of the follow log.
 * LibraryRootOf picks the deepest library folder holding a path, or else its drive or share.
 * DecideMoves pairs lost records with new files of the same fingerprint only when the pairing is
 * unambiguous. PlanRecordMoves filters those pairs against the record and disk queries.
 * RememberDeletedPaths turns deletions into row removals. The last test fixes the dated line
 * format and the rotation size of the log.
 */
#include "library/index/follow_decisions.h"

#include <gtest/gtest.h>

#include "base/path.h"

#include "library/index/follow_log_text.h"

TEST(FollowDecisions, LibraryRootIsTheLongestFolderElseTheDriveOrShare) {
    // Folders come in mixed case with trailing separators and forward slashes. "C:\\PHOTOS\\2024"
    // and "c:\\photos\\2024//" normalise to the same root. The empty entry and the bare "D:" must
    // not swallow unrelated paths.
    const std::vector<std::wstring> folders{L"C:\\Photos\\", L"c:\\photos\\2024//", L"D:", L"c:\\photos\\2024\\trip",
                                            L"C:\\PHOTOS\\2024", L"", L"\\\\nas\\pics\\"};
    struct Case {
        const wchar_t* path;
        const wchar_t* root;
    };
    const Case cases[] = {
        {L"c:\\photos\\a.jpg", L"c:\\photos"},
        {L"c:\\photos\\2024\\a.jpg", L"c:\\photos\\2024"},  // the longest; of equal ones the first
        {L"c:\\photos\\2024\\trip\\a.jpg", L"c:\\photos\\2024\\trip"},
        {L"c:\\photos\\2024trip\\a.jpg", L"c:\\photos"},
        {L"c:\\photos", L"c:\\"},  // the folder itself is not inside it
        {L"d:\\x\\a.jpg", L"d:\\"},
        {L"e:\\a.jpg", L"e:\\"},
        {L"\\\\nas\\pics\\a.jpg", L"\\\\nas\\pics"},
        {L"\\\\server\\share\\sub\\a.jpg", L"\\\\server\\share\\"},
        {L"\\\\server\\a.jpg", L""},
        {L"\\\\server", L""},
        {L"relative\\a.jpg", L""},
        {L"e:a.jpg", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(LibraryRootOf(c.path, folders), c.root) << testing::PrintToString(c.path);
    // "\\" and a doubled trailing separator give no library root here, so the drive root is
    // returned.
    EXPECT_EQ(LibraryRootOf(L"c:\\a.jpg", {L"\\", L"c:\\\\"}), L"c:\\");
}

TEST(FollowDecisions, FileNameIsTheLastPartLowerCased) {
    EXPECT_EQ(FileNameOfPath(L"C:\\Photos\\IMG_01.JPG"), L"img_01.jpg");
    EXPECT_EQ(FileNameOfPath(L"IMG.JPG"), L"img.jpg");
    // A path ending in a separator has an empty last part.
    EXPECT_EQ(FileNameOfPath(L"c:\\photos\\"), L"");
}

TEST(FollowDecisions, OnlyAUniqueMatchMoves) {
    struct Case {
        const char* name;
        std::vector<std::wstring> lost, candidates;
        MovePairs moves;
        std::vector<std::wstring> log;
    };
    // Tab, arrow, tab: the separator between the old and new path in a move log line.
    const std::wstring arrow = L"\t\u2192\t";
    const Case cases[] = {
        {"one of each, whatever the names",
         {L"c:\\p\\a.jpg"},
         {L"D:\\New\\B.jpg"},
         {{L"c:\\p\\a.jpg", L"D:\\New\\B.jpg"}},
         {L"认出\tc:\\p\\a.jpg" + arrow + L"D:\\New\\B.jpg"}},
        {"two lost copies, a third name",
         {L"c:\\p\\a.jpg", L"c:\\q\\b.jpg"},
         {L"c:\\r\\c.jpg"},
         {},
         {L"不确定，没搬（2 条走失记录、1 个新文件指纹相同）\tc:\\r\\c.jpg"}},
        {"two lost copies, one's name in another case",
         {L"c:\\p\\a.jpg", L"c:\\q\\b.jpg"},
         {L"c:\\r\\B.JPG"},
         {{L"c:\\q\\b.jpg", L"c:\\r\\B.JPG"}},
         {L"认出（按文件名）\tc:\\q\\b.jpg" + arrow + L"c:\\r\\B.JPG"}},
        {"two lost copies of one name",
         {L"c:\\p\\a.jpg", L"c:\\q\\a.jpg"},
         {L"c:\\r\\a.jpg"},
         {},
         {L"不确定，没搬（2 条走失记录、1 个新文件指纹相同）\tc:\\r\\a.jpg"}},
        {"one lost, two copies of other names",
         {L"c:\\p\\a.jpg"},
         {L"c:\\r\\b.jpg", L"c:\\s\\c.jpg"},
         {},
         {L"不确定，没搬（1 条走失记录、2 个新文件指纹相同）\tc:\\r\\b.jpg",
          L"不确定，没搬（1 条走失记录、2 个新文件指纹相同）\tc:\\s\\c.jpg"}},
        {"one lost, two copies of its name",
         {L"c:\\p\\a.jpg"},
         {L"c:\\r\\a.jpg", L"c:\\s\\a.jpg"},
         {},
         {L"不确定，没搬（1 条走失记录、2 个新文件指纹相同）\tc:\\r\\a.jpg",
          L"不确定，没搬（1 条走失记录、2 个新文件指纹相同）\tc:\\s\\a.jpg"}},
        {"two lost, two new, each name once",
         {L"c:\\p\\a.jpg", L"c:\\p\\b.jpg"},
         {L"d:\\b.jpg", L"d:\\a.jpg"},
         {{L"c:\\p\\b.jpg", L"d:\\b.jpg"}, {L"c:\\p\\a.jpg", L"d:\\a.jpg"}},
         {L"认出（按文件名）\tc:\\p\\b.jpg" + arrow + L"d:\\b.jpg",
          L"认出（按文件名）\tc:\\p\\a.jpg" + arrow + L"d:\\a.jpg"}},
    };
    for (const Case& c : cases) {
        // The pre-filled pair checks that DecideMoves appends to the moves list and never clears
        // it.
        MovePairs moves{{L"earlier", L"kept"}};
        std::vector<std::wstring> log;
        DecideMoves(c.lost, c.candidates, moves, log);
        MovePairs expected{{L"earlier", L"kept"}};
        expected.insert(expected.end(), c.moves.begin(), c.moves.end());
        EXPECT_EQ(moves, expected) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST(FollowDecisions, RecordsMoveOnlyFromAGoneOldPathOntoAFreeNewOne) {
    const std::set<std::wstring> records{L"c:\\p\\a.jpg", L"c:\\p\\b.jpg", L"c:\\p\\c.jpg",
                                         L"c:\\p\\d.jpg", L"c:\\p\\e.jpg", L"c:\\p\\deleted.jpg",
                                         L"c:\\p\\here.jpg", L"c:\\p\\recipe.jpg"};
    const std::set<std::wstring> onDisk{L"c:\\q\\a.jpg", L"c:\\q\\b.jpg", L"c:\\q\\x.jpg",
                                        L"c:\\p\\here.jpg", L"c:\\q\\here.jpg", L"c:\\q\\d.jpg",
                                        L"c:\\p\\recipe.jpg", L"c:\\q\\deleted.jpg"};
    // Queries lower-case the path before the lookup, because both sets hold lower-case paths. The
    // inner lambda refers to the set, which outlives the queries.
    auto in = [](const std::set<std::wstring>& set) {
        return [&set](const std::wstring& path) { return set.contains(ToLowerPath(path)); };
    };
    const RecordQueries queries{in(records), in(onDisk)};
    std::vector<std::wstring> log;
    const MovePairs applied = PlanRecordMoves(
        {
            {L"c:\\p\\deleted.jpg", L"c:\\q\\deleted.jpg"},  // deleted in the program
            {L"c:\\p\\none.jpg", L"c:\\q\\x.jpg"},           // no records: silently skipped
            {L"c:\\p\\a.jpg", L"c:\\q\\a.jpg"},
            {L"c:\\p\\b.jpg", L"C:\\Q\\A.JPG"},              // same new path in another case
            {L"c:\\p\\c.jpg", L"c:\\p\\recipe.jpg"},         // onto records: refused and logged
            {L"c:\\p\\here.jpg", L"c:\\q\\here.jpg"},        // moved back meanwhile
            {L"c:\\p\\d.jpg", L"c:\\q\\gone.jpg"},           // new file gone again
            {L"c:\\p\\e.jpg", L"c:\\q\\d.jpg"},
        },
        {L"c:\\p\\deleted.jpg"}, queries, log);
    EXPECT_EQ(applied, (MovePairs{{L"c:\\p\\a.jpg", L"c:\\q\\a.jpg"}, {L"c:\\p\\e.jpg", L"c:\\q\\d.jpg"}}));
    // Only the refusal for a new path that already has records is logged; every other skip is
    // silent.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"新路径已有记录，没搬\tc:\\p\\c.jpg\t\u2192\tc:\\p\\recipe.jpg"}));
}

TEST(FollowDecisions, DeletedPathsAreRememberedAndDropTheirRows) {
    std::set<std::wstring> deleted{L"c:\\p\\old.jpg"};
    // Paths are lower-cased both in the returned removals and in the set. A path already
    // remembered is still returned.
    EXPECT_EQ(RememberDeletedPaths({L"C:\\P\\A.jpg", L"c:\\p\\old.jpg"}, deleted),
              (MovePairs{{L"c:\\p\\a.jpg", L""}, {L"c:\\p\\old.jpg", L""}}));
    EXPECT_EQ(deleted, (std::set<std::wstring>{L"c:\\p\\a.jpg", L"c:\\p\\old.jpg"}));
}

TEST(FollowLog, DatedLinesAndRotationAfterHalfAMebibyte) {
    EXPECT_EQ(FollowLogLine({2026, 3, 7, 9, 5, 0}, FollowLostText(L"c:\\p\\a.jpg")),
              "2026-03-07 09:05:00\t\xE8\xB5\xB0\xE5\xA4\xB1\tc:\\p\\a.jpg\r\n");
    EXPECT_EQ(FollowLogLine({999, 12, 31, 23, 59, 59}, FollowEditsNotWrittenText()),
              "0999-12-31 23:59:59\tedits.txt \xE5\x86\x99\xE4\xB8\x8D\xE8\xBF\x9B\xE5\x8E\xBB\xEF\xBC\x8C"
              "\xE8\xBF\x99\xE6\xAC\xA1\xE6\xB2\xA1\xE6\x90\xAC\r\n");
    EXPECT_EQ(FollowBackText(L"x"), L"回来了\tx");
    EXPECT_EQ(FollowGaveUpText(L"x"), L"走失超过 90 天，不再找\tx");
    EXPECT_EQ(FollowNewPathTakenText(L"a", L"b"), L"新路径已有记录，没搬\ta\t\u2192\tb");
    // 524288 bytes is exactly half a mebibyte; the log rotates only once it is larger than that.
    EXPECT_FALSE(ShouldRotateFollowLog(524288));
    EXPECT_TRUE(ShouldRotateFollowLog(524289));
}
