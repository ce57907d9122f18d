#include "library/index/file_tracker.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/messages.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/worker_threads.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/recipe_text.h"
#include "library/index/fingerprints.h"
#include "library/index/follow_log.h"
#include "library/index/library_index.h"
#include "photo/catalog.h"
#include "support/temp_data_dir.h"

namespace {

constexpr DWORD kTrackerTimeoutMs = 20000;

std::optional<FingerprintRows> SavedRows() { return FingerprintRowsFromBytes(ReadFileBytes(FingerprintsPath())); }

bool HasSavedRow(const std::wstring& path) {
    const std::optional<FingerprintRows> rows = SavedRows();
    return rows && rows->count(ToLowerPath(path)) == 1;
}

// The tracker's owner window, with the catalog and the edit store of a scratch
// data folder; the tracker is stopped and both stores are forgotten afterwards.
class FileTrackerTest : public testing::Test {
protected:
    FileTrackerTest()
        : window_(CreateWindowExW(0, L"STATIC", L"tracker", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)),
          library_(dir_.File(L"Library")) {
        TheCatalog() = Catalog{};
        TheEditStore().Reset();
        CreateDirectoryW(library_.c_str(), nullptr);
        TheCatalog().folders = {library_};
    }
    ~FileTrackerTest() override {
        StopFileTracker();
        TheCatalog() = Catalog{};
        TheEditStore().Reset();
        if (window_) DestroyWindow(window_);
    }

    // A photo larger than one fingerprint block, with its favourite and recipe.
    std::wstring AddMarkedPhoto(const std::wstring& name, char fill) {
        const std::wstring path = library_ + L"\\" + name;
        EXPECT_TRUE(WriteFileBytes(path, "photo " + std::string(300000, fill)));
        TheCatalog().SetFavorite(path, true, false);
        EXPECT_TRUE(TheEditStore().Set(path, ParseRecipe(L"exp=0.5")));
        return path;
    }

    // Starts the tracker on a marked photo: its first pass fingerprints it.
    std::wstring StartTrackingPhoto() {
        const std::wstring photo = AddMarkedPhoto(L"a.jpg", 'a');
        StartFileTracker(window_);
        RequestRecordScan();
        EXPECT_EQ(TakeMoves(), nullptr);
        EXPECT_TRUE(HasSavedRow(photo));
        return photo;
    }

    // Waits until the tracker finished its work, then takes its WM_FILES_MOVED, if any.
    std::unique_ptr<MovedFiles> TakeMoves() {
        EXPECT_TRUE(WaitUntilFileTrackerIdle(kTrackerTimeoutMs));
        MSG msg{};
        if (!PeekMessageW(&msg, window_, WM_FILES_MOVED, WM_FILES_MOVED, PM_REMOVE)) return nullptr;
        return std::unique_ptr<MovedFiles>(reinterpret_cast<MovedFiles*>(msg.lParam));
    }

    TempDataDir dir_;
    HWND window_;
    std::wstring library_;
};

TEST_F(FileTrackerTest, APhotoRenamedOnDiskTakesItsRecordsAndRowAlong) {
    const std::wstring before = StartTrackingPhoto();
    const std::wstring after = library_ + L"\\b.jpg";

    ASSERT_TRUE(MoveFileW(before.c_str(), after.c_str()));
    RequestFolderScan({after, library_ + L"\\notes.txt"});
    std::unique_ptr<MovedFiles> moves = TakeMoves();
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(*moves, (MovedFiles{{ToLowerPath(before), after}}));

    OnTrackerMoves(moves.release());
    EXPECT_TRUE(TheCatalog().IsFavorite(after));
    EXPECT_FALSE(TheCatalog().IsFavorite(before));
    EXPECT_TRUE(TheEditStore().Has(after));
    EXPECT_FALSE(TheEditStore().Has(before));
    EXPECT_NE(ReadFileBytes(CatalogPath()).find("b.jpg"), std::string::npos) << "the catalog was saved";
    // The applied moves came back to the tracker; the catalog's save asked for
    // one more pass, which finds nothing to move.
    EXPECT_EQ(TakeMoves(), nullptr);
    EXPECT_FALSE(HasSavedRow(before));
    EXPECT_TRUE(HasSavedRow(after));
}

// The library's records are candidates with their sizes, once per generation.
TEST_F(FileTrackerTest, ALibraryScanFindsTheRenamedPhoto) {
    const std::wstring before = StartTrackingPhoto();
    const std::wstring after = library_ + L"\\b.jpg";
    ASSERT_TRUE(MoveFileW(before.c_str(), after.c_str()));
    TheLibraryIndex().ScanNow({library_});
    RequestLibraryScan();
    std::unique_ptr<MovedFiles> moves = TakeMoves();
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(*moves, (MovedFiles{{ToLowerPath(before), after}}));
    RequestLibraryScan();  // the same generation again: no second request
    EXPECT_EQ(TakeMoves(), nullptr);
    TheLibraryIndex().ScanNow({});
}

TEST_F(FileTrackerTest, NothingIsDoneWhileTheTrackerIsStoppedOrWasRefusedItsThread) {
    const std::wstring photo = AddMarkedPhoto(L"a.jpg", 'a');
    RequestRecordScan();
    RequestFolderScan({photo});
    NotifyPathsDeleted({photo});
    EXPECT_TRUE(WaitUntilFileTrackerIdle(0));
    EXPECT_EQ(GetFileAttributesW(FingerprintsPath().c_str()), INVALID_FILE_ATTRIBUTES);

    StartFileTracker(window_);
    StartFileTracker(window_);  // a second start changes nothing
    StopFileTracker();
    RequestRecordScan();
    EXPECT_TRUE(WaitUntilFileTrackerIdle(0));
    EXPECT_EQ(GetFileAttributesW(FingerprintsPath().c_str()), INVALID_FILE_ATTRIBUTES);

    // A system that refuses the thread leaves the tracker off, and the program running.
    SetThreadStartRefusedForTesting(true);
    StartFileTracker(window_);
    SetThreadStartRefusedForTesting(false);
    RequestRecordScan();
    EXPECT_TRUE(WaitUntilFileTrackerIdle(0));
    EXPECT_EQ(GetFileAttributesW(FingerprintsPath().c_str()), INVALID_FILE_ATTRIBUTES);
    StopFileTracker();
    StartTrackingPhoto();  // a later start still works
}

TEST_F(FileTrackerTest, APhotoDeletedHereIsNeitherLostNorGivenToItsCopy) {
    const std::wstring photo = StartTrackingPhoto();
    const std::wstring copy = library_ + L"\\copy.jpg";

    ASSERT_TRUE(CopyFileW(photo.c_str(), copy.c_str(), TRUE));
    ASSERT_TRUE(DeleteFileW(photo.c_str()));
    NotifyPathsDeleted({photo});
    RequestFolderScan({copy});
    EXPECT_EQ(TakeMoves(), nullptr);
    EXPECT_FALSE(HasSavedRow(photo));
    // Even a move decided before the deletion was known is refused.
    OnTrackerMoves(new MovedFiles{{ToLowerPath(photo), copy}});
    EXPECT_TRUE(TheCatalog().IsFavorite(photo));
    EXPECT_FALSE(TheCatalog().IsFavorite(copy));

    // Undone: the photo is tracked again.
    ASSERT_TRUE(MoveFileW(copy.c_str(), photo.c_str()));
    RequestRecordScan();
    EXPECT_EQ(TakeMoves(), nullptr);
    EXPECT_TRUE(HasSavedRow(photo));
}

TEST_F(FileTrackerTest, MovesAreAppliedOnlyWhenEditsTxtCanBeWritten) {
    const std::wstring before = AddMarkedPhoto(L"a.jpg", 'a');
    const std::wstring after = library_ + L"\\b.jpg";
    ASSERT_TRUE(MoveFileW(before.c_str(), after.c_str()));
    OnTrackerMoves(nullptr);
    OnTrackerMoves(new MovedFiles{});

    {
        // Held without delete sharing, edits.txt cannot be replaced.
        UniqueHandle held(CreateFileW(EditsFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        OnTrackerMoves(new MovedFiles{{ToLowerPath(before), after}});
    }
    EXPECT_TRUE(TheCatalog().IsFavorite(before));
    EXPECT_TRUE(TheEditStore().Has(before));
    EXPECT_NE(ReadFileBytes(FollowLogPath()).find("edits.txt \xE5\x86\x99\xE4\xB8\x8D\xE8\xBF\x9B\xE5\x8E\xBB"),
              std::string::npos);

    OnTrackerMoves(new MovedFiles{{ToLowerPath(before), after}});
    EXPECT_TRUE(TheCatalog().IsFavorite(after));
    EXPECT_TRUE(TheEditStore().Has(after));
}

// One store unread (held locked by another program at load): the tracker
// neither drops the rows of the photos whose records it cannot see nor moves
// the other store's records alone; once the store reads, both photos follow.
class UnreadStoreTest : public FileTrackerTest {
protected:
    void Check(const std::wstring& storeFile, void (*reload)()) {
        const std::wstring favourite = library_ + L"\\fav.jpg";
        const std::wstring edited = library_ + L"\\edited.jpg";
        ASSERT_TRUE(WriteFileBytes(favourite, "photo " + std::string(300000, 'f')));
        ASSERT_TRUE(WriteFileBytes(edited, "photo " + std::string(300000, 'e')));
        TheCatalog().SetFavorite(favourite, true, true);
        ASSERT_TRUE(TheEditStore().Set(edited, ParseRecipe(L"exp=0.5")));
        StartFileTracker(window_);
        RequestRecordScan();
        EXPECT_EQ(TakeMoves(), nullptr);
        ASSERT_TRUE(HasSavedRow(favourite) && HasSavedRow(edited));

        const std::wstring favourite2 = library_ + L"\\fav2.jpg", edited2 = library_ + L"\\edited2.jpg";
        ASSERT_TRUE(MoveFileW(favourite.c_str(), favourite2.c_str()));
        ASSERT_TRUE(MoveFileW(edited.c_str(), edited2.c_str()));
        {
            UniqueHandle held(
                CreateFileW(storeFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(held);
            reload();
            RequestFolderScan({favourite2, edited2});
            EXPECT_EQ(TakeMoves(), nullptr) << "no move is decided";
            EXPECT_TRUE(HasSavedRow(favourite) && HasSavedRow(edited)) << "no row is dropped";
            // Even moves decided earlier are refused.
            OnTrackerMoves(new MovedFiles{{ToLowerPath(favourite), favourite2}, {ToLowerPath(edited), edited2}});
        }
        reload();
        EXPECT_TRUE(TheCatalog().IsFavorite(favourite));
        EXPECT_TRUE(TheEditStore().Has(edited));
        RequestFolderScan({favourite2, edited2});
        std::unique_ptr<MovedFiles> moves = TakeMoves();
        ASSERT_NE(moves, nullptr);
        std::sort(moves->begin(), moves->end());
        EXPECT_EQ(*moves, (MovedFiles{{ToLowerPath(edited), edited2}, {ToLowerPath(favourite), favourite2}}));
    }
};

TEST_F(UnreadStoreTest, AnUnreadCatalogMovesNothing) {
    Check(CatalogPath(), [] { TheCatalog().Load(); });
}

TEST_F(UnreadStoreTest, AnUnreadEditsFileMovesNothing) {
    Check(EditsFilePath(), [] { TheEditStore().Reset(); });
}

// catalog.txt cannot be replaced (its temporary file's name is taken by a
// folder): the recipes go back to the old paths, so neither store moves.
TEST_F(FileTrackerTest, ACatalogThatCannotBeSavedPutsTheRecipesBack) {
    const std::wstring before = AddMarkedPhoto(L"a.jpg", 'a');
    ASSERT_TRUE(TheCatalog().Save());
    const std::wstring after = library_ + L"\\b.jpg";
    ASSERT_TRUE(MoveFileW(before.c_str(), after.c_str()));
    const std::string editsBefore = ReadFileBytes(EditsFilePath());
    const std::wstring blocker = CatalogPath() + L".tmp";
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));

    EXPECT_TRUE(MoveRecordsToNewPaths({{ToLowerPath(before), after}}).empty());
    EXPECT_TRUE(TheCatalog().IsFavorite(before));
    EXPECT_FALSE(TheCatalog().IsFavorite(after));
    EXPECT_TRUE(TheEditStore().Has(before));
    EXPECT_FALSE(TheEditStore().Has(after));
    EXPECT_EQ(ReadFileBytes(EditsFilePath()), editsBefore);
    EXPECT_NE(ReadFileBytes(FollowLogPath()).find("catalog.txt \xE5\x86\x99\xE4\xB8\x8D\xE8\xBF\x9B\xE5\x8E\xBB"),
              std::string::npos);

    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    EXPECT_EQ(MoveRecordsToNewPaths({{ToLowerPath(before), after}}), (MovePairs{{ToLowerPath(before), after}}));
    EXPECT_TRUE(TheCatalog().IsFavorite(after));
    EXPECT_TRUE(TheEditStore().Has(after));
}

}  // namespace

// The self-test's synchronous road: the same pass and the same applying on the
// calling thread, with the table read back from fingerprints.txt after a reset.
TEST_F(FileTrackerTest, TheSynchronousPassFollowsARenameAndItsRowsReadBack) {
    ResetTrackerState();
    const std::wstring before = AddMarkedPhoto(L"a.jpg", 'a');
    const std::wstring after = library_ + L"\\b.jpg";
    EXPECT_TRUE(ScanAndApplySync(BuildScanRequest({})).empty());
    EXPECT_TRUE(HasFingerprintRow(before));
    EXPECT_EQ(ComputedFingerprintCount(), 1);

    ASSERT_TRUE(MoveFileW(before.c_str(), after.c_str()));
    EXPECT_EQ(ScanAndApplySync(BuildScanRequest({{after, 0}})), (MovePairs{{ToLowerPath(before), after}}));
    EXPECT_TRUE(TheCatalog().IsFavorite(after));
    EXPECT_TRUE(TheEditStore().Has(after));
    EXPECT_TRUE(HasFingerprintRow(after));
    EXPECT_FALSE(HasFingerprintRow(before));
    EXPECT_FALSE(IsMarkedLost(after));

    EXPECT_FALSE(BackdateLostSince(before, 100));
    EXPECT_TRUE(BackdateLostSince(after, 100));
    ResetTrackerState();
    EXPECT_FALSE(HasFingerprintRow(after));
    LoadTrackerFingerprints();
    EXPECT_TRUE(IsMarkedLost(after)) << "the backdated row was saved";
    EXPECT_EQ(ComputedFingerprintCount(), 0);

    NotifyPathsDeletedSync({after});
    EXPECT_TRUE(IsRememberedAsDeleted(after));
    EXPECT_FALSE(HasSavedRow(after));
    ResetTrackerState();
}
