/*
 * Tests the folder watcher in its layers. They cover mapping a path to its drive device, walking a
 * FILE_NOTIFY_INFORMATION buffer into full changed paths, planning how a set of changed paths
 * rebuilds the photo list, and the watch thread on a real scratch folder. The "*" path is what the
 * record walk reports for an overflowed read, and the refresh planner treats it as a change to
 * every photo.
 */
#include "viewer/folder_watch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "photo/extensions.h"
#include "tests/photo/scratch_folder.h"

namespace {

using Paths = std::vector<std::wstring>;

// Only a path starting with a drive letter maps to a "\\.\X:" device; share, relative and empty
// paths give an empty string, and a share path reports no seek penalty.
TEST(FolderWatch, OnlyDriveLetterPathsHaveADevice) {
    EXPECT_EQ(DriveDeviceOfPath(L"C:\\photos\\a.jpg"), L"\\\\.\\C:");
    EXPECT_EQ(DriveDeviceOfPath(L"\\\\server\\share\\a.jpg"), L"");
    EXPECT_EQ(DriveDeviceOfPath(L"photos\\a.jpg"), L"");
    EXPECT_EQ(DriveDeviceOfPath(L""), L"");
    EXPECT_FALSE(DriveHasSeekPenalty(L"\\\\server\\share\\a.jpg"));
}

// FILE_NOTIFY_INFORMATION records as the system lays them out.
std::vector<uint8_t> Record(const std::wstring& name, uint32_t next, uint32_t nameBytes = UINT32_MAX) {
    // By default the name length is the UTF-16 byte count, two bytes per character; passing
    // nameBytes lets a test forge a length that disagrees with the name.
    if (nameBytes == UINT32_MAX) nameBytes = static_cast<uint32_t>(name.size() * 2);
    // The 12-byte header holds the next-entry offset, the action and the name length, in that
    // order, followed by the name bytes.
    std::vector<uint8_t> bytes(12 + name.size() * 2);
    const uint32_t action = FILE_ACTION_MODIFIED;
    std::memcpy(bytes.data(), &next, 4);
    std::memcpy(bytes.data() + 4, &action, 4);
    std::memcpy(bytes.data() + 8, &nameBytes, 4);
    std::memcpy(bytes.data() + 12, name.data(), name.size() * 2);
    while (bytes.size() % 4) bytes.push_back(0);
    // The record is padded to a multiple of 4: "a.jpg" is 12 + 10 = 22 bytes, padded to 24.
    return bytes;
}

TEST(FolderWatchRecords, WalksOnlyTheBytesTheReadReturned) {
    std::vector<uint8_t> first = Record(L"a.jpg", 0);
    const uint32_t next = static_cast<uint32_t>(first.size());
    // The first record's next offset is set to its own padded size (24), so the walk steps to the
    // second record; the second keeps offset 0 and ends the chain.
    std::memcpy(first.data(), &next, 4);
    std::vector<uint8_t> buffer = first;
    const std::vector<uint8_t> second = Record(L"b.jpg.xmp", 0);
    buffer.insert(buffer.end(), second.begin(), second.end());
    // The filler beyond the valid byte count must never be read as records.
    buffer.resize(4096, 0xCD);  // stale bytes of an earlier read beyond the count

    struct Case {
        const char* name;
        size_t byteCount;
        Paths expected;
    };
    // The first record is 24 bytes and "b.jpg.xmp" is 12 + 18 = 30, padded to 32. So 56 bytes hold
    // both records, and 38 bytes hold the second header but not its 18-byte name. 8 bytes are less
    // than one header, and a count of 0 is reported as "*".
    const std::vector<Case> cases = {
        {"both records", first.size() + second.size(), {L"C:\\w\\a.jpg", L"C:\\w\\b.jpg.xmp"}},
        {"second record cut off", first.size() + 14, {L"C:\\w\\a.jpg"}},
        {"header cut off", 8, {}},
        {"overflow", 0, {L"*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::wstring> out;
        // Each name is joined to the folder prefix, and the results land in a set, so the expected
        // paths are in sorted order.
        CollectNotifyRecords(buffer.data(), c.byteCount, L"C:\\w\\", out);
        EXPECT_EQ(Paths(out.begin(), out.end()), c.expected);
    }

    // A name length beyond the bytes, and an offset pointing past them, end the walk.
    std::vector<uint8_t> forged = Record(L"x.jpg", 0, 4000);
    std::set<std::wstring> out;
    CollectNotifyRecords(forged.data(), forged.size(), L"C:\\w\\", out);
    EXPECT_TRUE(out.empty());
    // An offset far past the buffer still yields the record it sits in; only the step to the next
    // record is refused.
    forged = Record(L"y.jpg", 0x7FFFFFF0);
    CollectNotifyRecords(forged.data(), forged.size(), L"C:\\w\\", out);
    EXPECT_EQ(Paths(out.begin(), out.end()), (Paths{L"C:\\w\\y.jpg"}));
}

PhotoEntry Entry(const std::wstring& path) {
    PhotoEntry entry;
    entry.path = path;
    return entry;
}

std::vector<PhotoEntry> Entries(const Paths& paths) {
    std::vector<PhotoEntry> list;
    for (const std::wstring& path : paths) list.push_back(Entry(path));
    return list;
}

// buildList returns the listed paths whatever the changes are. exists answers only for the given
// set, and isPhoto uses the real extension check.
FolderRefreshSources Sources(const Paths& listed, const std::set<std::wstring>& existing = {}) {
    FolderRefreshSources sources;
    sources.buildList = [listed] { return Entries(listed); };
    sources.exists = [existing](const std::wstring& path) { return existing.count(path) > 0; };
    sources.isPhoto = [](const std::wstring& path) { return IsSupportedImage(path); };
    return sources;
}

// Changes to a sidecar and a temporary name are not photos, so neither they nor an empty set
// rebuild the list; "*" always does.
TEST(FolderRefresh, ChangesOfNoPhotoDoNotRebuild) {
    const auto old = Entries({L"C:\\w\\a.jpg"});
    EXPECT_FALSE(PlanFolderRefresh({L"C:\\w\\a.jpg.xmp", L"C:\\w\\~tmp"}, old, 0, L"", Sources({})).refresh);
    EXPECT_FALSE(PlanFolderRefresh({}, old, 0, L"", Sources({})).refresh);
    EXPECT_TRUE(PlanFolderRefresh({L"*"}, old, 0, L"", Sources({L"C:\\w\\a.jpg"})).refresh);
}

// Each case starts from a, b, c. Adding a2 before b moves the unchanged current photo from index 1
// to 2 without a reload. Deleting it keeps the index, and deleting the last clamps 2 to 1. A photo
// the filter drops but that still exists is kept in the list and stays current. A pending restored
// path becomes current, and an empty list gives -1.
TEST(FolderRefresh, ChoosesTheCurrentPhotoAndWhetherToReload) {
    const Paths abc = {L"C:\\w\\a.jpg", L"C:\\w\\b.jpg", L"C:\\w\\c.jpg"};
    struct Case {
        const char* name;
        std::set<std::wstring> changes;
        int oldCurrent;
        std::wstring pending;
        Paths listed;
        std::set<std::wstring> existing;
        Paths expectedList;
        int expectedCurrent;
        bool reload;
    };
    const std::vector<Case> cases = {
        {"a new photo elsewhere keeps the current one", {L"C:\\w\\a2.jpg"}, 1, L"",
         {L"C:\\w\\a.jpg", L"C:\\w\\a2.jpg", L"C:\\w\\b.jpg", L"C:\\w\\c.jpg"}, {},
         {L"C:\\w\\a.jpg", L"C:\\w\\a2.jpg", L"C:\\w\\b.jpg", L"C:\\w\\c.jpg"}, 2, false},
        {"the current photo deleted elsewhere: the one now at its index", {L"C:\\w\\b.jpg"}, 1, L"",
         {L"C:\\w\\a.jpg", L"C:\\w\\c.jpg"}, {}, {L"C:\\w\\a.jpg", L"C:\\w\\c.jpg"}, 1, true},
        {"the last photo deleted: the new last", {L"C:\\w\\c.jpg"}, 2, L"",
         {L"C:\\w\\a.jpg", L"C:\\w\\b.jpg"}, {}, {L"C:\\w\\a.jpg", L"C:\\w\\b.jpg"}, 1, true},
        {"the current photo overwritten reloads at its index", {L"C:\\w\\b.jpg"}, 1, L"", abc, {}, abc, 1, true},
        {"a photo the filter drops but that exists stays current", {L"C:\\w\\b.jpg"}, 1, L"",
         {L"C:\\w\\a.jpg", L"C:\\w\\c.jpg"}, {L"C:\\w\\b.jpg"}, abc, 1, true},
        {"a restored photo becomes current", {L"C:\\w\\c.jpg"}, 0, L"C:\\w\\c.jpg", abc, {}, abc, 2, true},
        {"an emptied folder leaves no current photo", {L"C:\\w\\a.jpg"}, 0, L"", {}, {}, {}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRefreshPlan plan =
            PlanFolderRefresh(c.changes, Entries(abc), c.oldCurrent, c.pending, Sources(c.listed, c.existing));
        // Every case changes a photo path, so each must produce a refresh.
        ASSERT_TRUE(plan.refresh);
        Paths listed;
        for (const PhotoEntry& entry : plan.list) listed.push_back(entry.path);
        EXPECT_EQ(listed, c.expectedList);
        EXPECT_EQ(plan.current, c.expectedCurrent);
        EXPECT_EQ(plan.reload, c.reload);
    }
}

// Unchanged photos map old index to new index (a 0 → 1, c 2 → 3). The changed b has no move and is
// the only path to scan.
TEST(FolderRefresh, StripBitmapsFollowUnchangedPhotosAndOverflowChangesEverything) {
    const auto old = Entries({L"C:\\w\\a.jpg", L"C:\\w\\b.jpg", L"C:\\w\\c.jpg"});
    FolderRefreshPlan plan =
        PlanFolderRefresh({L"C:\\w\\b.jpg"}, old, 0, L"", Sources({L"C:\\w\\0.jpg", L"C:\\w\\a.jpg", L"C:\\w\\b.jpg", L"C:\\w\\c.jpg"}));
    EXPECT_EQ(plan.stripMoves, (std::map<int, int>{{0, 1}, {2, 3}}));
    EXPECT_EQ(plan.scanPaths, (Paths{L"C:\\w\\b.jpg"}));

    // After "*", no strip bitmap is carried over, every old path counts as changed, and the new
    // list's a is scanned.
    plan = PlanFolderRefresh({L"*"}, old, 0, L"", Sources({L"C:\\w\\a.jpg"}));
    EXPECT_TRUE(plan.stripMoves.empty());
    EXPECT_TRUE(plan.changed.count(L"C:\\w\\c.jpg"));
    EXPECT_TRUE(plan.reload);  // the photo on screen is among the changed
    EXPECT_EQ(plan.scanPaths, (Paths{L"C:\\w\\a.jpg"}));
}

// Uses a real folder with a subfolder. It polls up to 200 times at 25 ms, about five seconds, for
// the new file's change, then checks that the subfolder's file never appeared.
TEST(FolderWatchThread, SeesFilesChangedInTheFolderButNotInSubfolders) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(CreateDirectoryW((folder / L"sub").c_str(), nullptr));
    StartFolderWatch(folder.path());
    EXPECT_EQ(WatchedFolderPath(), folder.path());
    // Files are written only after the watcher's first read is in place, so their changes fall
    // within what it reports.
    ASSERT_TRUE(WaitForFolderWatchReady(10000)) << "the watcher never issued its first read";
    // The subfolder file is written before new.jpg, so its change has had its chance to arrive by
    // the time new.jpg is seen.
    ASSERT_TRUE(WriteFileBytes(folder / L"sub\\inner.jpg", "x"));
    ASSERT_TRUE(WriteFileBytes(folder / L"new.jpg", "x"));
    std::set<std::wstring> seen;
    for (int i = 0; i < 200 && !seen.count(folder / L"new.jpg"); ++i) {
        Sleep(25);
        std::set<std::wstring> taken = TakePendingFolderChanges();
        seen.insert(taken.begin(), taken.end());
    }
    StopFolderWatch();
    EXPECT_TRUE(seen.count(folder / L"new.jpg"));
    EXPECT_FALSE(seen.count(folder / L"sub\\inner.jpg"));
    // Stopping clears the watched folder path.
    EXPECT_EQ(WatchedFolderPath(), L"");

    // Stopping drops what was pending.
    NotifyPathsChanged({L"C:\\w\\a.jpg"});
    StopFolderWatch();
    EXPECT_TRUE(TakePendingFolderChanges().empty());
}

}  // namespace
