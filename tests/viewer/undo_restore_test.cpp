/*
 * Tests undoing a deletion from the Recycle Bin. MatchRecycleBinItems pairs each path of an
 * UndoEntry with a bin item. RestoreFromRecycleBinWith drives a FakeFileOperations to open the
 * bin, create missing folders and queue move requests. UndoResultToast turns the resulting counts
 * into the message shown to the user.
 */
#include "viewer/undo_restore.h"

#include <gtest/gtest.h>

#include "tests/viewer/fake_file_operations.h"

namespace {

using Paths = std::vector<std::wstring>;
constexpr uint64_t kT = 133'000'000'000'000'000ull;

RecycleBinItem Item(const std::wstring& from, const std::wstring& name, uint64_t deleted,
                    std::optional<std::wstring> extension = std::nullopt) {
    return RecycleBinItem{from, name, std::move(extension), deleted};
}

TEST(UndoMatch, FolderNameAndTimeDecideAndTheNewestDeletionWins) {
    const UndoEntry entry{{L"C:\\Photos\\a.jpg", L"D:\\b.jpg", L"C:\\Photos\\c.jpg", L"C:\\Photos\\d.JPG"}, kT};
    const std::vector<RecycleBinItem> items = {
        Item(L"C:\\Photos", L"a.jpg", kT - 1),           // 0: deleted before the entry began
        Item(L"c:\\photos\\", L"A.JPG", kT + 5),         // 1: match (case, trailing '\')
        Item(L"C:\\Photos", L"a.jpg", kT + 9),           // 2: newer match wins
        Item(L"C:\\Photos", L"a.jpg", kT + 9),           // 3: equal time: the later one wins
        Item(L"D:", L"b.jpg", kT),                       // 4: bare drive matches "D:\"
        Item(L"C:\\Other", L"c.jpg", kT + 1),            // 5: other folder
        Item(L"C:\\Photos", L"c", kT + 1, L".png"),      // 6: stem with another extension
        Item(L"C:\\Photos", L"d", kT + 1, L".jpg"),      // 7: stem + extension property
        Item(L"C:\\Photos", L"c", kT + 1),               // 8: stem without extension property
    };
    // One index per entry path, -1 for none. For a.jpg, item 0 predates the entry, and items 2 and
    // 3 tie at kT + 9, so the later one, 3, wins. For b.jpg, item 4 matches at exactly kT. For
    // c.jpg, item 5 is in another folder, 6 has the wrong extension and 8 has no extension
    // property. For d.JPG, item 7 matches by stem plus extension, compared without case.
    EXPECT_EQ(MatchRecycleBinItems(entry, items), (std::vector<int>{3, 4, -1, 7}));
}

TEST(UndoMatch, FolderForRestoreKeepsTheBackslashOfADriveRoot) {
    EXPECT_EQ(FolderForRestore(L"D:\\a.jpg"), L"D:\\");
    EXPECT_EQ(FolderForRestore(L"C:\\p\\q\\a.jpg"), L"C:\\p\\q");
    // A path with no backslash comes back unchanged.
    EXPECT_EQ(FolderForRestore(L"a.jpg"), L"a.jpg");
}

struct RestoreRun {
    bool ok = false;
    int32_t restored = -1, skipped = -1, notFound = -1;
    // Counts start at -1 and notMoved holds a stale path, so the test sees every output
    // overwritten.
    Paths notMoved{L"stale"};
};

RestoreRun Restore(FakeFileOperations& fake, const UndoEntry& entry) {
    RestoreRun run;
    run.ok = RestoreFromRecycleBinWith(fake, entry, run.restored, run.skipped, run.notFound, &run.notMoved);
    return run;
}

TEST(UndoRestore, CountsEveryPathOnceAndNeverOverwrites) {
    FakeFileOperations fake;
    const UndoEntry entry{{L"C:\\p\\back.jpg", L"C:\\p\\taken.jpg", L"C:\\p\\emptied.jpg", L"C:\\p\\stuck.jpg",
                           L"C:\\p\\refused.jpg"},
                          kT};
    fake.AddToBin(L"C:\\p\\back.jpg", kT + 1);
    fake.AddToBin(L"C:\\p\\taken.jpg", kT + 1);
    fake.AddToBin(L"C:\\p\\stuck.jpg", kT + 1);
    fake.AddToBin(L"C:\\p\\refused.jpg", kT + 1);
    fake.files = {L"C:\\p\\taken.jpg"};
    fake.movesDoNothing = {2};
    fake.refuseMoves = {3};
    RestoreRun run = Restore(fake, entry);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.restored, 1);
    EXPECT_EQ(run.skipped, 1);
    // Five paths, each counted once: back.jpg is restored, and taken.jpg is skipped because a file
    // already stands there. Three are not found: emptied.jpg, which is not in the bin, and the two
    // moves that did not land.
    EXPECT_EQ(run.notFound, 3);
    // A move the shell would not queue is kept for a retry like one that did not arrive.
    EXPECT_EQ(run.notMoved, (Paths{L"C:\\p\\stuck.jpg", L"C:\\p\\refused.jpg"}));
    EXPECT_TRUE(fake.files.count(L"C:\\p\\back.jpg"));
    // No move request ever targets the occupied name.
    for (const MoveBackRequest& request : fake.lastRequests) EXPECT_NE(request.name, L"taken.jpg");
    EXPECT_EQ(UndoResultToast(run.restored, run.skipped, run.notFound, run.notMoved.size()),
              L"已撤销删除，1 个因为原位置已有同名文件没还原，1 个在回收站里没找到，2 个没移回去（再按 Ctrl+Z 重试）");
}

TEST(UndoRestore, RecreatesTheFolderAndMovesARootFileToTheDrive) {
    FakeFileOperations fake;
    fake.AddToBin(L"C:\\gone\\deep\\a.jpg", kT + 1);
    fake.AddToBin(L"D:\\b.jpg", kT + 1);
    RestoreRun run = Restore(fake, UndoEntry{{L"C:\\gone\\deep\\a.jpg", L"D:\\b.jpg"}, kT});
    EXPECT_EQ(run.restored, 2);
    // Both destination folders are created, the drive root with its backslash.
    EXPECT_EQ(fake.createdFolders, (Paths{L"C:\\gone\\deep", L"D:\\"}));
    ASSERT_EQ(fake.lastRequests.size(), 2u);
    EXPECT_EQ(fake.lastRequests[1].folder, L"D:\\");
    EXPECT_EQ(fake.lastRequests[1].name, L"b.jpg");
    EXPECT_EQ(UndoResultToast(2, 0, 0, 0), L"已撤销删除（还原了 2 个文件）");
}

TEST(UndoRestore, NoRecycleBinOrNoFileOperationMovesNothing) {
    FakeFileOperations fake;
    fake.AddToBin(L"C:\\p\\a.jpg", kT + 1);
    fake.binOpens = false;
    EXPECT_FALSE(Restore(fake, UndoEntry{{L"C:\\p\\a.jpg"}, kT}).ok);
    fake.binOpens = true;
    // Either failure returns false before anything moves.
    fake.operationCreates = false;
    EXPECT_FALSE(Restore(fake, UndoEntry{{L"C:\\p\\a.jpg"}, kT}).ok);
    EXPECT_FALSE(fake.files.count(L"C:\\p\\a.jpg"));
}

TEST(UndoRestore, ToastWhenNothingCameBack) {
    EXPECT_EQ(UndoResultToast(0, 1, 1, 1), L"没有还原成功（文件可能被占用），可以再按 Ctrl+Z 重试");
    EXPECT_EQ(UndoResultToast(0, 2, 0, 0), L"没有还原：原位置已经有同名文件");
    EXPECT_EQ(UndoResultToast(0, 0, 3, 0), L"回收站里没找到，可能已经被清空了");
    // A single restore gets the plain message, without the count used for two.
    EXPECT_EQ(UndoResultToast(1, 0, 0, 0), L"已撤销删除");
}

}  // namespace
