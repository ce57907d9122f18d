/*
 * Tests LibraryIndex through its public calls and LibraryIndexProbe. Each test uses a temporary
 * data folder holding library.txt. Load replaces the records, sorted, and raises the generation,
 * and Save writes normalised rows or leaves the file alone when it cannot replace it. RemovePaths,
 * SetLabels and SetRatings each raise the generation. Removals save and post a change message,
 * while labels and ratings set during a scan survive that scan's publishes. ScanNow with an unread
 * catalog keeps the library as loaded.
 */
#include "library/index/library_index.h"

#include <gtest/gtest.h>

#include "library/index/library_file.h"
#include "library/index/thumb_cache.h"
#include "photo/catalog.h"
#include "support/temp_data_dir.h"
#include "tests/library/index/library_index_probe.h"

namespace {

std::vector<std::wstring> PathsOf(const std::vector<LibraryRecord>& records) {
    std::vector<std::wstring> paths;
    for (const LibraryRecord& r : records) paths.push_back(r.path);
    return paths;
}

// Files of the folder whose names end in ".tmp".
int TemporaryFiles(const std::wstring& folder) {
    int count = 0;
    WIN32_FIND_DATAW data;
    // A matching file or none: the handle converts to false when FindFirstFileW finds nothing,
    // giving a count of 0.
    UniqueFindHandle find(FindFirstFileW((folder + L"\\*.tmp").c_str(), &data));
    if (find) {
        do ++count;
        while (FindNextFileW(find.get(), &data));
    }
    return count;
}

}  // namespace

TEST(LibraryIndexFile, LoadReplacesRecordsSortedAndRaisesTheGeneration) {
    TempDataDir data;
    ASSERT_TRUE(WriteFileBytes(data.File(L"library.txt"),
                               "\xEF\xBB\xBF"
                               "C:\\b.jpg\t20\t2\t200\t9\tred\tx\r\n"
                               "C:\\a.jpg\t10\t1\t100\r\n"));
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.Load();
    int32_t generation = -1;
    std::vector<LibraryRecord> records = index.Snapshot(&generation);
    // The first load raises the generation from 0 to 1.
    EXPECT_EQ(generation, 1);
    EXPECT_EQ(PathsOf(records), (std::vector<std::wstring>{L"C:\\a.jpg", L"C:\\b.jpg"}));
    // Rating 9 on disk is clamped to 5 on load, while the label keeps its tab in memory.
    EXPECT_EQ(records[1].rating, 5);
    EXPECT_EQ(records[1].label, L"red\tx");
    // File stats hold the second and third fields of the row, keyed by the path exactly as
    // written.
    EXPECT_EQ(probe.FileStats()[L"C:\\b.jpg"], std::make_pair(uint64_t{20}, uint64_t{2}));

    // The next save writes the label as its colour name.
    probe.Save();
    EXPECT_EQ(ReadFileBytes(data.File(L"library.txt")),
              "\xEF\xBB\xBF"
              "C:\\a.jpg\t10\t1\t100\t0\t\r\n"
              "C:\\b.jpg\t20\t2\t200\t5\tred\r\n");

    // An empty file empties the index; a missing one leaves it as it is.
    ASSERT_TRUE(WriteFileBytes(data.File(L"library.txt"), ""));
    probe.Load();
    EXPECT_TRUE(index.Snapshot(&generation).empty());
    // Emptying the index counts as a change: the generation goes to 2.
    EXPECT_EQ(generation, 2);
    probe.Publish({{L"C:\\kept.jpg", 1, 1, 1, 0, L""}}, true);
    DeleteFileW(data.File(L"library.txt").c_str());
    // A missing file must not wipe the records published just before.
    probe.Load();
    EXPECT_EQ(index.Snapshot().size(), 1u);
}

TEST(LibraryIndexFile, ASaveThatCannotReplaceTheFileLeavesItAndNoTemporaryFile) {
    TempDataDir data;
    const std::string before = "\xEF\xBB\xBF" "C:\\old.jpg\t1\t1\t1\t0\t\r\n";
    ASSERT_TRUE(WriteFileBytes(data.File(L"library.txt"), before));
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.Publish({{L"C:\\new.jpg", 1, 1, 1, 0, L""}}, true);
    {
        // Open in another program without delete sharing.
        UniqueHandle held(CreateFileW(data.File(L"library.txt").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        probe.Save();
    }
    EXPECT_EQ(ReadFileBytes(data.File(L"library.txt")), before);
    // The failed save must clean up its temporary file as well as leave the old content.
    EXPECT_EQ(TemporaryFiles(data.path()), 0);
    // Once the handle is closed, the same pending records save normally.
    probe.Save();
    EXPECT_EQ(ReadFileBytes(data.File(L"library.txt")), "\xEF\xBB\xBF" "C:\\new.jpg\t1\t1\t1\t0\t\r\n");
}

TEST(LibraryIndexFile, NoLocalDataFolderMeansNoFileInTheDriveRoot) {
    EXPECT_EQ(LibraryFilePathUnder(L""), L"");
    // Without a data folder, no path is produced, so nothing is written under a drive root.
    EXPECT_EQ(ThumbCachePathUnder(L"", L"C:\\a.jpg", 1, 1, false), L"");
    EXPECT_EQ(LibraryFilePathUnder(L"D:\\data"), L"D:\\data\\library.txt");
}

TEST(LibraryIndexEdits, RemoveComparesExactlyLabelsAndRatingsLowerCased) {
    TempDataDir data;
    MessageCounter counter;
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.SetOwner(counter.hwnd());
    probe.Publish({{L"C:\\Photos\\A.jpg", 1, 1, 1, 0, L""}, {L"C:\\Photos\\B.jpg", 1, 1, 2, 0, L""}}, true);
    int32_t g0 = index.Generation();

    index.RemovePaths({L"c:\\photos\\a.jpg"});
    // RemovePaths matches paths exactly, yet still raises the generation.
    EXPECT_EQ(index.Snapshot().size(), 2u) << "another letter case removes nothing";
    EXPECT_EQ(index.Generation(), g0 + 1);

    // Labels and ratings match paths case-insensitively, unlike removal.
    index.SetLabels({L"c:\\photos\\a.jpg"}, L"Blue");
    index.SetRatings({L"C:\\PHOTOS\\B.JPG"}, 4);
    std::vector<LibraryRecord> records = index.Snapshot();
    EXPECT_EQ(records[0].label, L"Blue");
    EXPECT_EQ(records[1].rating, 4);
    EXPECT_EQ(index.Generation(), g0 + 3);
    index.SetRatings({L"C:\\elsewhere.jpg"}, 2);
    // Each SetRatings call raises the generation by one even when no record matched.
    EXPECT_EQ(index.Generation(), g0 + 4) << "nothing matched, still a change";

    index.RemovePaths({L"C:\\Photos\\A.jpg"});
    EXPECT_EQ(PathsOf(index.Snapshot()), std::vector<std::wstring>{L"C:\\Photos\\B.jpg"});
    // The removal saved library.txt, and the saved row carries rating 4 from the earlier
    // SetRatings.
    EXPECT_EQ(ReadFileBytes(data.File(L"library.txt")), "\xEF\xBB\xBF" "C:\\Photos\\B.jpg\t1\t1\t2\t4\t\r\n");
    // Two removals and the publish posted; labels and ratings post nothing.
    EXPECT_TRUE(counter.PumpUntil([&] { return counter.changed() >= 3; }));
    counter.Drain();
    EXPECT_EQ(counter.changed(), 3);
}

// The scan may have read a sidecar before the user's change was written to it:
// its publishes never show that change undone.
TEST(LibraryIndexEdits, RatingsAndLabelsSetDuringAScanSurviveItsPublishes) {
    TempDataDir data;
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    const LibraryRecord stale{L"C:\\Photos\\A.jpg", 1, 1, 1, 2, L"Red"};
    probe.Publish({stale}, true);
    // Flagging a scan as running makes the edits below outlive the publishes that follow.
    probe.ScanRunning() = true;
    index.SetRatings({L"c:\\photos\\a.jpg"}, 5);
    index.SetLabels({L"C:\\PHOTOS\\A.JPG"}, L"Blue");
    for (bool final : {false, true}) {
        probe.Publish({stale}, final);
        const std::vector<LibraryRecord> records = index.Snapshot();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].rating, 5) << (final ? "final" : "partial");
        EXPECT_EQ(records[0].label, L"Blue") << (final ? "final" : "partial");
    }
    // The next scan reads the sidecar as it is then.
    probe.Publish({stale}, true);
    // The earlier final publish ended that scan's protection, so this publish restores the rating
    // from the sidecar.
    EXPECT_EQ(index.Snapshot()[0].rating, 2);
}

// With catalog.txt unread the library folders are not known: a scan would
// find nothing and save an empty library.txt over the old one.
TEST(LibraryIndexEdits, AScanWithTheCatalogUnreadKeepsLibraryTxt) {
    TempDataDir data;
    const std::string bytes = "\xEF\xBB\xBF" "C:\\Photos\\B.jpg\t1\t1\t2\t4\t\r\n";
    ASSERT_TRUE(WriteFileBytes(data.File(L"library.txt"), bytes));
    TheCatalog() = Catalog{};
    // A failed catalog read means the library folders are unknown.
    TheCatalog().readFailed = true;
    LibraryIndex index;
    LibraryIndexProbe probe{index};
    probe.Load();
    index.ScanNow({});
    EXPECT_EQ(PathsOf(index.Snapshot()), std::vector<std::wstring>{L"C:\\Photos\\B.jpg"});
    // No scan is started, and library.txt keeps its bytes.
    EXPECT_FALSE(index.IsScanning());
    EXPECT_EQ(ReadFileBytes(data.File(L"library.txt")), bytes);
    TheCatalog() = Catalog{};
    // With a catalog read successfully but holding no folders, the scan publishes an empty
    // library.
    index.ScanNow({});
    EXPECT_TRUE(index.Snapshot().empty()) << "read, the catalog's folders are the library";
}

TEST(LibraryIndexLifecycle, StopBeforeStartReturns) {
    LibraryIndex index;
    // Stop on an index that never started must return without waiting on any thread.
    index.Stop();
    EXPECT_FALSE(index.IsScanning());
    EXPECT_EQ(index.Generation(), 0);
}
