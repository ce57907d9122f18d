// The real shell: deleting scratch files to the Recycle Bin and bringing them
// back. Only files of a scratch folder under the temporary folder are touched.
#include "base/file_exists.h"
#include "viewer/file_operations.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <utility>

#include "base/scoped_win.h"
#include "support/scoped_ui_language.h"
#include "support/temp_data_dir.h"
#include "tests/photo/scratch_folder.h"
#include "viewer/app_state.h"
#include "viewer/deletion.h"
#include "viewer/hud_services.h"
#include "viewer/undo_log.h"
#include "viewer/undo_restore.h"

namespace {

TEST(ShellDateText, ReadsTheRecycleBinsDateColumn) {
    struct Case {
        const wchar_t* text;
        bool ok;
        WORD year, month, day, hour, minute, second;
        bool hasSeconds;
    };
    const Case cases[] = {
        {L"12/14/2026 1:07 PM", true, 2026, 12, 14, 13, 7, 0, false},
        {L"1/2/2026 12:05 AM", true, 2026, 1, 2, 0, 5, 0, false},
        {L"\u200E14/12/2026 \u200E13:07", true, 2026, 12, 14, 13, 7, 0, false},
        {L"2026/12/14 13:07:05", true, 2026, 12, 14, 13, 7, 5, true},
        {L"12/14/26 9:00 AM", true, 2026, 12, 14, 9, 0, 0, false},
        {L"2/31/2026 1:00 PM", false, 0, 0, 0, 0, 0, 0, false},
        {L"13:07", false, 0, 0, 0, 0, 0, 0, false},
        {L"12/14/2026 13:07 PM", false, 0, 0, 0, 0, 0, 0, false},
        {L"yesterday 1:07", false, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        SYSTEMTIME local{};
        bool hasSeconds = false;
        ASSERT_EQ(ParseShellDateText(c.text, local, hasSeconds), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(local.wYear, c.year);
        EXPECT_EQ(local.wMonth, c.month);
        EXPECT_EQ(local.wDay, c.day);
        EXPECT_EQ(local.wHour, c.hour);
        EXPECT_EQ(local.wMinute, c.minute);
        EXPECT_EQ(local.wSecond, c.second);
        EXPECT_EQ(hasSeconds, c.hasSeconds);
    }
}

TEST(ShellFileOperations, RecyclesScratchFilesAndBringsThemBack) {
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    if (!HasRecycleBin(folder.path())) GTEST_SKIP() << "the temporary folder has no Recycle Bin";
    const std::wstring a = folder / L"undo-a.jpg", b = folder / L"undo-b.jpg";
    ASSERT_TRUE(WriteFileBytes(a, "first"));
    ASSERT_TRUE(WriteFileBytes(b, "second"));

    std::vector<UndoEntry> undo;
    DeletionHost host;
    host.ops = MakeShellFileOperations(nullptr);
    host.undoList = &undo;
    std::vector<std::wstring> removed;
    bool allRecycled = false, ok = false, called = false;
    RecyclePathsWith(host, {a, b}, [&](const std::vector<std::wstring>& r, bool all, bool done) {
        removed = r;
        allRecycled = all;
        ok = done;
        called = true;
    });
    ASSERT_TRUE(called);
    EXPECT_TRUE(ok);
    EXPECT_EQ(removed, (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(allRecycled);
    EXPECT_FALSE(PathExists(a));
    ASSERT_EQ(undo.size(), 1u);

    // A file now sitting at b's place is never overwritten.
    ASSERT_TRUE(WriteFileBytes(b, "newer"));
    int32_t restored = 0, skipped = 0, notFound = 0;
    std::vector<std::wstring> notMoved;
    ASSERT_TRUE(RestoreFromRecycleBinWith(*host.ops, undo[0], restored, skipped, notFound, &notMoved));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(notFound, 0);
    EXPECT_TRUE(notMoved.empty());
    EXPECT_EQ(ReadBytes(a), "first");
    EXPECT_EQ(ReadBytes(b), "newer");

    // The other recycled copy of b stays in the Recycle Bin; drop it from there by
    // restoring it beside (after removing the newer file) so nothing is left behind.
    DeleteFileW(b.c_str());
    ASSERT_TRUE(RestoreFromRecycleBinWith(*host.ops, UndoEntry{{b}, undo[0].time}, restored, skipped, notFound,
                                          &notMoved));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(ReadBytes(b), "second");
}

TEST(ShellFileOperations, PermanentDeletionLeavesNoUndoEntry) {
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    ScratchFolder folder;
    const std::wstring a = folder / L"gone.jpg";
    ASSERT_TRUE(WriteFileBytes(a, "x"));
    auto ops = MakeShellFileOperations(nullptr);
    FileOpContext context;
    ops->DeletePass(context, {a}, false);
    EXPECT_FALSE(PathExists(a));
    ASSERT_EQ(context.deletes.size(), 1u);
    EXPECT_TRUE(context.deletes[0].target.empty());
    EXPECT_GE(context.deletes[0].result, 0);
}

// undo.txt cannot be replaced (its temporary name is taken by a folder): the
// deletion's own toast carries the failure after it, Ctrl+Z still brings the
// photo back from the list in memory and says the same, and once the file can
// be written a deletion says nothing more.
TEST(ShellFileOperations, AnUndoListThatCannotBeSavedIsSaidAndStillUndoes) {
    const ScopedComInit com(COINIT_APARTMENTTHREADED);
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    if (!HasRecycleBin(folder.path())) GTEST_SKIP() << "the temporary folder has no Recycle Bin";
    const ScopedUiLanguage simplified(kUiSimplified);
    TempDataDir data;
    const std::vector<UndoEntry> saved = std::exchange(UndoList(), {});
    const std::wstring blocker = data.File(L"undo.txt.tmp");
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    const std::wstring photo = folder / L"undo-kept.jpg";
    ASSERT_TRUE(WriteFileBytes(photo, "photo"));
    const DeleteDone viewerToast = [](const std::vector<std::wstring>& removed, bool allRecycled, bool ok) {
        ShowToast(DeleteDoneToast(removed.size(), allRecycled, ok));
    };

    RecyclePathsAsync({photo}, viewerToast);
    EXPECT_FALSE(PathExists(photo));
    EXPECT_EQ(App().toastText, L"已移到回收站  Ctrl+Z 撤销；没保存上：undo.txt");
    EXPECT_FALSE(PathExists(data.File(L"undo.txt")));
    ASSERT_EQ(UndoList().size(), 1u);

    UndoDelete();
    EXPECT_EQ(ReadBytes(photo), "photo");
    EXPECT_EQ(App().toastText, L"已撤销删除；没保存上：undo.txt");
    EXPECT_TRUE(UndoList().empty());

    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    RecyclePathsAsync({photo}, viewerToast);
    EXPECT_EQ(App().toastText, L"已移到回收站  Ctrl+Z 撤销");
    EXPECT_TRUE(PathExists(data.File(L"undo.txt")));
    UndoDelete();
    EXPECT_EQ(ReadBytes(photo), "photo");
    EXPECT_EQ(App().toastText, L"已撤销删除");
    UndoList() = saved;
}

}  // namespace
