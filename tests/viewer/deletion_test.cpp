/*
 * Runs RecyclePathsWith against a RecordingHost whose fake file operations can lock files, lack a
 * recycle bin, or delete outright a file they were asked to recycle. The host records confirmation
 * cards, failure cards, undo entries, saves, paste clears and tracked paths, so each test sees
 * exactly which side effects one call produced. Later tests cover the card and toast texts, the
 * way RemoveFromPhotoList rebuilds the photo list after a deletion, and SamePathKey's ASCII-only
 * folding.
 */
#include "viewer/deletion.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/path.h"
#include "support/scoped_ui_language.h"
#include "tests/viewer/fake_file_operations.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

namespace {

using Paths = std::vector<std::wstring>;

// One call of the done callback, holding its three arguments.
struct DoneCall {
    Paths removed;
    bool allRecycled = false;
    bool ok = false;
};

// The lambda captures calls by reference, so the vector must outlive every deletion that may still
// call back, including one finished later from a confirmation card.
DeleteDone Recorder(std::vector<DoneCall>& calls) {
    return [&calls](const Paths& removed, bool allRecycled, bool ok) { calls.push_back({removed, allRecycled, ok}); };
}

TEST(Deletion, RecyclesWithoutAskingAndWritesOneUndoEntryFromTheStartTimeMinusTwoSeconds) {
    RecordingHost rec;
    rec.fake->files = {L"C:\\p\\a.jpg", L"C:\\p\\a.cr2"};
    std::vector<DoneCall> calls;
    RecyclePathsWith(rec.Host(), {L"C:\\p\\a.jpg", L"C:\\p\\a.cr2"}, Recorder(calls));

    EXPECT_TRUE(rec.confirms.empty());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].removed, (Paths{L"C:\\p\\a.jpg", L"C:\\p\\a.cr2"}));
    EXPECT_TRUE(calls[0].allRecycled);
    EXPECT_TRUE(calls[0].ok);
    ASSERT_EQ(rec.undo.size(), 1u);
    EXPECT_EQ(rec.undo[0].paths, (Paths{L"C:\\p\\a.jpg", L"C:\\p\\a.cr2"}));
    // The entry's time is the fake clock's now minus 20,000,000 units, which the test name gives
    // as two seconds.
    EXPECT_EQ(rec.undo[0].time, rec.fake->now - 20'000'000);
    // A finished deletion saves the undo list once, clears paste state once and passes the removed
    // paths to tracking once.
    EXPECT_EQ(rec.saves, 1);
    EXPECT_EQ(rec.pasteClears, 1);
    ASSERT_EQ(rec.tracked.size(), 1u);
    EXPECT_EQ(rec.tracked[0], calls[0].removed);
}

TEST(Deletion, PathsWithoutRecycleBinWaitForTheCardAndCancelNeverCallsBack) {
    RecordingHost rec;
    rec.fake->files = {L"C:\\p\\a.jpg", L"E:\\b.jpg"};
    rec.fake->noRecycleBin = {L"E:\\b.jpg"};
    std::vector<DoneCall> calls;
    // One path on a drive without a recycle bin holds back the whole batch until the card is
    // answered.
    RecyclePathsWith(rec.Host(), {L"C:\\p\\a.jpg", L"E:\\b.jpg"}, Recorder(calls));

    // Card shown, nothing deleted yet, not even the recyclable file.
    ASSERT_EQ(rec.confirms.size(), 1u);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(rec.fake->passes, 0);
    EXPECT_EQ(rec.fake->files.size(), 2u);

    // Confirming deletes both; only the recycled file enters the undo list.
    rec.pendingOk[0]();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].removed, (Paths{L"C:\\p\\a.jpg", L"E:\\b.jpg"}));
    EXPECT_FALSE(calls[0].allRecycled);
    EXPECT_TRUE(calls[0].ok);
    ASSERT_EQ(rec.undo.size(), 1u);
    EXPECT_EQ(rec.undo[0].paths, (Paths{L"C:\\p\\a.jpg"}));
    // Two files removed, not all of them recycled, and success: the toast reports permanent
    // deletion instead of the recycle-bin text.
    EXPECT_EQ(DeleteDoneToast(2, false, true), L"已永久删除");
}

TEST(Deletion, EmptyListDoesNothing) {
    RecordingHost rec;
    std::vector<DoneCall> calls;
    // An empty request makes no file pass, tracks nothing and never calls back.
    RecyclePathsWith(rec.Host(), {}, Recorder(calls));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(rec.fake->passes, 0);
    EXPECT_TRUE(rec.tracked.empty());
}

TEST(Deletion, PermanentCardListsSixNamesThenTheTotalAndTheRecycledCount) {
    Paths permanent, recycle{L"C:\\x\\1.jpg", L"C:\\x\\2.jpg", L"C:\\x\\3.jpg"};
    for (int i = 1; i <= 8; ++i) permanent.push_back(L"E:\\DCIM\\IMG_" + std::to_wstring(i) + L".JPG");
    // Eight permanent files and three recyclable ones. The body lists at most six file names, then
    // the total when more remain, and a second line counts the files that still go to the recycle
    // bin.
    DeletionCard card = PermanentDeleteCard(recycle, permanent);
    EXPECT_EQ(card.title, L"永久删除？");
    EXPECT_EQ(card.body,
              L"这些文件在 U 盘、网络盘这类没有回收站的地方，删了就找不回来了：\n"
              L"IMG_1.JPG、IMG_2.JPG、IMG_3.JPG、IMG_4.JPG、IMG_5.JPG、IMG_6.JPG 等 8 个文件"
              L"\n另外 3 个文件会照常移到回收站。");
    EXPECT_EQ(card.okLabel, L"永久删除");
    EXPECT_EQ(card.cancelLabel, L"取消");
    EXPECT_TRUE(card.destructive);
    EXPECT_FALSE(card.infoOnly);

    // Six names exactly: no total; nothing to recycle: no second line.
    permanent.resize(6);
    EXPECT_EQ(PermanentDeleteCard({}, permanent).body,
              L"这些文件在 U 盘、网络盘这类没有回收站的地方，删了就找不回来了：\n"
              L"IMG_1.JPG、IMG_2.JPG、IMG_3.JPG、IMG_4.JPG、IMG_5.JPG、IMG_6.JPG");

    // Language 1 is English, which puts the total after an ellipsis and uses the singular for a
    // single other file.
    ScopedUiLanguage english(1);
    permanent = {L"E:\\a.jpg", L"E:\\b.jpg", L"E:\\c.jpg", L"E:\\d.jpg", L"E:\\e.jpg", L"E:\\f.jpg", L"E:\\g.jpg"};
    const std::wstring body = PermanentDeleteCard({L"C:\\one.jpg"}, permanent).body;
    EXPECT_NE(body.find(L" … (7 files in total)"), std::wstring::npos);
    EXPECT_NE(body.find(L"\n1 other file will be moved to the Recycle Bin as usual."), std::wstring::npos);
}

TEST(Deletion, FilesLeftBehindShowTheFailureCardWithTheErrorCodeUnlessAborted) {
    for (bool aborted : {false, true}) {
        RecordingHost rec;
        rec.fake->files = {L"C:\\p\\a.jpg", L"C:\\p\\b.jpg"};
        rec.fake->locked = {L"C:\\p\\b.jpg"};
        // The locked b.jpg makes the pass fail with this HRESULT; with abortPasses set, the
        // failure is reported as aborted.
        rec.fake->passFailure = static_cast<HRESULT>(0x80070020);
        rec.fake->abortPasses = aborted;
        std::vector<DoneCall> calls;
        RecyclePathsWith(rec.Host(), {L"C:\\p\\a.jpg", L"C:\\p\\b.jpg"}, Recorder(calls));

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].removed, (Paths{L"C:\\p\\a.jpg"}));
        EXPECT_FALSE(calls[0].ok);
        // A failed deletion gets no done toast, so the caller shows nothing of its own.
        EXPECT_EQ(DeleteDoneToast(1, calls[0].allRecycled, false), L"");
        ASSERT_EQ(rec.undo.size(), 1u);  // the removed file is handled as usual
        // An aborted pass shows no failure card. Otherwise one info-only card counts the files
        // left behind and prints the HRESULT in hex.
        if (aborted) {
            EXPECT_TRUE(rec.failures.empty());
        } else {
            ASSERT_EQ(rec.failures.size(), 1u);
            EXPECT_EQ(rec.failures[0].title, L"1 个文件没删掉");
            EXPECT_EQ(rec.failures[0].body, L"可能正被别的程序占用、是只读文件，或者没有权限。（错误码 0x80070020）");
            EXPECT_TRUE(rec.failures[0].infoOnly);
        }
    }
    // No failure code at all reads as eight zeros; English picks the singular.
    ScopedUiLanguage english(1);
    // An error code of 0 is still printed, padded to eight hex digits.
    DeletionCard card = DeleteFailedCard(1, 0);
    EXPECT_EQ(card.title, L"1 file couldn’t be deleted");
    EXPECT_NE(card.body.find(L"(Error 0x00000000)"), std::wstring::npos);
}

TEST(Deletion, OnlyFilesTheShellRecycledEnterTheUndoEntry) {
    RecordingHost rec;
    rec.fake->files = {L"C:\\p\\big.mov", L"C:\\p\\a.jpg"};
    // The fake deletes big.mov outright although it was asked to recycle it, so allRecycled turns
    // false and only a.jpg can be undone.
    rec.fake->recycledAsPermanent = {L"C:\\p\\big.mov"};
    std::vector<DoneCall> calls;
    RecyclePathsWith(rec.Host(), {L"C:\\p\\big.mov", L"C:\\p\\a.jpg"}, Recorder(calls));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].allRecycled);
    ASSERT_EQ(rec.undo.size(), 1u);
    EXPECT_EQ(rec.undo[0].paths, (Paths{L"C:\\p\\a.jpg"}));
}

TEST(Deletion, TheFiftyFirstDeletionDropsTheOldestEntry) {
    RecordingHost rec;
    // Each deletion moves the fake clock on by 1000. After 51 single-file deletions the list holds
    // 50 entries: file 0 has been dropped, and files 1 to 50 remain, oldest first.
    for (int i = 0; i < 51; ++i) {
        const std::wstring path = L"C:\\p\\" + std::to_wstring(i) + L".jpg";
        rec.fake->files.insert(path);
        rec.fake->now += 1000;
        // A null done callback is accepted.
        RecyclePathsWith(rec.Host(), {path}, nullptr);
    }
    ASSERT_EQ(rec.undo.size(), 50u);
    EXPECT_EQ(rec.undo.front().paths, (Paths{L"C:\\p\\1.jpg"}));
    EXPECT_EQ(rec.undo.back().paths, (Paths{L"C:\\p\\50.jpg"}));
}

// The undo list could not be written: said after the caller's own toast, in
// the same toast, or alone when the caller shows none (its failure card
// instead); the entry is in the list all the same.
TEST(Deletion, AnUndoListThatWasNotSavedIsSaidAfterTheCallersToast) {
    const std::wstring failure = L"没保存上：undo.txt，磁盘满了";
    struct Case {
        const char* name;
        bool locked;  // the deletion leaves a file and shows its card instead of a toast
        std::wstring toast;
    } cases[] = {
        {"deleted", false, L"已移到回收站（含同名 RAW/JPG）  Ctrl+Z 撤销；没保存上：undo.txt，磁盘满了"},
        {"a file left", true, failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost rec;
        // The host's undo-list save fails and reports this text.
        rec.saveFailure = failure;
        rec.fake->files = {L"C:\\p\\a.jpg", L"C:\\p\\b.jpg"};
        if (c.locked) rec.fake->locked = {L"C:\\p\\b.jpg"};
        // A stale toast is set first. The failure text then replaces it rather than being joined
        // to it, since the caller showed nothing new in the "a file left" case.
        App().toastText = L"an older toast";
        RecyclePathsWith(rec.Host(), {L"C:\\p\\a.jpg", L"C:\\p\\b.jpg"},
                         [](const Paths& removed, bool allRecycled, bool ok) {
                             const std::wstring toast = DeleteDoneToast(removed.size(), allRecycled, ok);
                             if (!toast.empty()) ShowToast(toast);
                         });
        EXPECT_EQ(App().toastText, c.toast);
        // 100 ms before kFailureToastMs has passed, the toast is still fully opaque.
        EXPECT_EQ(ToastOpacity(NowMs() + kFailureToastMs - 100, App().animation.toastEndMs), 1.0f)
            << "kept as long as a failure";
        EXPECT_EQ(rec.undo.size(), 1u);
    }
    // A save that worked leaves the caller's toast as it was.
    RecordingHost rec;
    rec.fake->files = {L"C:\\p\\a.jpg"};
    RecyclePathsWith(rec.Host(), {L"C:\\p\\a.jpg"}, [](const Paths&, bool, bool) { ShowToast(L"done"); });
    EXPECT_EQ(App().toastText, L"done");
}

TEST(Deletion, ToastNamesThePairOnlyWhenMoreThanOneFileWasRecycled) {
    // One file gets the plain text; two or more get the pair note. Both carry the undo shortcut.
    EXPECT_EQ(DeleteDoneToast(1, true, true), L"已移到回收站  Ctrl+Z 撤销");
    EXPECT_EQ(DeleteDoneToast(2, true, true), L"已移到回收站（含同名 RAW/JPG）  Ctrl+Z 撤销");
}

// ---- Taking deleted files out of the photo list ----

PhotoEntry Entry(const std::wstring& path, Paths companions = {}) {
    // Rating 3 and known metadata let a test see whether a surviving companion keeps them.
    PhotoEntry entry;
    entry.path = path;
    entry.companions = std::move(companions);
    entry.rating = 3;
    entry.metadataKnown = true;
    return entry;
}

// Only main paths are compared; companions are left out.
Paths MainPaths(const std::vector<PhotoEntry>& list) {
    Paths paths;
    for (const PhotoEntry& entry : list) paths.push_back(entry.path);
    return paths;
}

TEST(RemovePaths, MovesTheViewOnAndLetsASurvivingCompanionStandAlone) {
    // Every path exists except gone.cr2, so that companion cannot stand alone.
    const auto exists = [](const std::wstring& path) { return path != L"C:\\p\\gone.cr2"; };
    struct Case {
        const char* name;
        std::vector<PhotoEntry> list;
        int current;
        Paths removed;
        Paths expectedList;
        int expectedCurrent;
        bool currentRemoved;
    };
    // Removed paths match case-insensitively (2.CR2, c:\\P\\3.JPG). When the current photo goes,
    // the view moves to the entry that followed it, past any surviving companion that took its
    // place: in case one, index 1 → 2. The last photo clamps to the new last, an emptied list
    // gives -1, and a removal before the current entry shifts its index down by one.
    const std::vector<Case> cases = {
        {"jpeg deleted without shift leaves its raw at its place; view to the next photo",
         {Entry(L"C:\\p\\1.jpg"), Entry(L"C:\\p\\2.jpg", {L"C:\\p\\2.cr2"}), Entry(L"C:\\p\\3.jpg")},
         1,
         {L"C:\\p\\2.jpg"},
         {L"C:\\p\\1.jpg", L"C:\\p\\2.cr2", L"C:\\p\\3.jpg"},
         2,
         true},
        {"a pair deleted together leaves nothing; view to the next photo",
         {Entry(L"C:\\p\\1.jpg"), Entry(L"C:\\p\\2.jpg", {L"C:\\p\\2.cr2"}), Entry(L"C:\\p\\3.jpg")},
         1,
         {L"C:\\p\\2.jpg", L"C:\\p\\2.CR2"},
         {L"C:\\p\\1.jpg", L"C:\\p\\3.jpg"},
         1,
         true},
        {"a companion that is gone from disk does not survive",
         {Entry(L"C:\\p\\1.jpg"), Entry(L"C:\\p\\gone.jpg", {L"C:\\p\\gone.cr2"})},
         1,
         {L"C:\\p\\gone.jpg"},
         {L"C:\\p\\1.jpg"},
         0,
         true},
        {"the last photo selects the new last",
         {Entry(L"C:\\p\\1.jpg"), Entry(L"C:\\p\\2.jpg"), Entry(L"C:\\p\\3.jpg")},
         2,
         {L"c:\\P\\3.JPG"},
         {L"C:\\p\\1.jpg", L"C:\\p\\2.jpg"},
         1,
         true},
        {"the only photo leaves no current",
         {Entry(L"C:\\p\\1.jpg")},
         0,
         {L"C:\\p\\1.jpg"},
         {},
         -1,
         true},
        {"a photo before the current one shifts the index back",
         {Entry(L"C:\\p\\1.jpg"), Entry(L"C:\\p\\2.jpg"), Entry(L"C:\\p\\3.jpg")},
         2,
         {L"C:\\p\\1.jpg"},
         {L"C:\\p\\2.jpg", L"C:\\p\\3.jpg"},
         1,
         false},
        {"a removed companion only leaves its entry's companions",
         {Entry(L"C:\\p\\1.jpg", {L"C:\\p\\1.cr2", L"C:\\p\\1.nef"})},
         0,
         {L"C:\\p\\1.CR2"},
         {L"C:\\p\\1.jpg"},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current path is read from the list itself, so every case starts with the current
        // entry as the photo on screen.
        const std::wstring currentPath = c.list[static_cast<size_t>(c.current)].path;
        // exists decides which companions of a removed entry stay.
        PhotoListRemoval result = RemoveFromPhotoList(c.list, c.current, currentPath, c.removed, exists);
        EXPECT_EQ(MainPaths(result.list), c.expectedList);
        EXPECT_EQ(result.current, c.expectedCurrent);
        EXPECT_EQ(result.currentRemoved, c.currentRemoved);
    }
}

TEST(RemovePaths, ASurvivingCompanionStartsWithoutMarks) {
    std::vector<PhotoEntry> list{Entry(L"C:\\p\\2.jpg", {L"C:\\p\\2.cr2", L"C:\\p\\2.nef"})};
    PhotoListRemoval result =
        RemoveFromPhotoList(list, 0, L"C:\\p\\2.jpg", {L"C:\\p\\2.jpg"}, [](const std::wstring&) { return true; });
    ASSERT_EQ(result.list.size(), 2u);
    EXPECT_EQ(result.list[0].path, L"C:\\p\\2.cr2");
    EXPECT_EQ(result.list[1].path, L"C:\\p\\2.nef");
    // Each survivor becomes its own entry with no companions, rating 0 and unknown metadata,
    // although its parent had rating 3.
    EXPECT_TRUE(result.list[0].companions.empty());
    EXPECT_EQ(result.list[0].rating, 0);
    EXPECT_FALSE(result.list[0].metadataKnown);
    EXPECT_EQ(result.current, 1);  // the entry after the two survivors clamps to the last
    const std::vector<PhotoEntry> twoCompanions{Entry(L"C:\\p\\2.jpg", {L"C:\\p\\2.cr2"}), Entry(L"C:\\p\\3.jpg")};
    // One survivor followed by 3.jpg: the view lands on 3.jpg at index 1, past the survivor.
    EXPECT_EQ(RemoveFromPhotoList(twoCompanions, 0, L"C:\\p\\2.jpg", {L"C:\\p\\2.jpg"},
                                  [](const std::wstring&) { return true; })
                  .current,
              1);
}

TEST(Deletion, FoldsOnlyAsciiLetters) {
    // Only A to Z fold, so Ä and ä stay different, and a trailing space is not trimmed.
    EXPECT_TRUE(SamePathKey(L"C:\\Photos\\A.JPG", L"c:\\photos\\a.jpg"));
    EXPECT_FALSE(SamePathKey(L"\u00C4.jpg", L"\u00E4.jpg"));
    EXPECT_FALSE(SamePathKey(L"a.jpg", L"a.jpg "));
}

}  // namespace
