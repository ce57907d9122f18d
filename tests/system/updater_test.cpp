/*
 * Tests the updater's pending-install path and its check schedule. PendingFolder builds an update
 * folder with an installer and a pending.txt manifest. PreparePendingInstall and
 * HandOverPendingInstaller then read that folder through a Ctx, keep a per-version counter in
 * attempts.txt, and refuse installers that are stale, altered or tried too often.
 * RunUpdaterSchedule runs with a manual-reset stop event and one-millisecond waits, so its loop
 * ends after a set number of rounds.
 */
#include "system/updater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_exists.h"
#include "base/sha256.h"
#include "support/temp_data_dir.h"

namespace {

const std::string kInstaller = "MZ pretend installer bytes";

// An update folder with a verified pending installer of the given version.
Ctx PendingFolder(const TempDataDir& dir, const char* version) {
    Ctx ctx;
    ctx.updateFolder = dir.File(L"update");
    CreateDirectoryW(ctx.updateFolder.c_str(), nullptr);
    WriteFileBytes(UpdateFilePath(ctx, L"Setup-0.8.0.exe"), kInstaller);
    Sha256Hasher h;
    h.Add(kInstaller.data(), static_cast<uint32_t>(kInstaller.size()));
    // The manifest holds the version, the file name, the size in bytes and the hash of exactly
    // these installer bytes, one per line. Rewriting the installer later breaks the match.
    WriteFileBytes(UpdateFilePath(ctx, L"pending.txt"),
                   std::string(version) + "\nSetup-0.8.0.exe\n" + std::to_string(kInstaller.size()) + "\n" +
                       h.Finish() + "\n");
    return ctx;
}

TEST(PreparePendingInstall, CountsAttemptsAndGivesUpAfterThree) {
    TempDataDir dir;
    Ctx ctx = PendingFolder(dir, "0.8.0");
    // Each accepted prepare raises the counter and reports the attempt number. A fourth call for
    // the same version is refused and leaves the counter at 3.
    const wchar_t* reasons[] = {L"第 1 次", L"第 2 次", L"第 3 次"};
    for (const wchar_t* expected : reasons) {
        std::wstring path, reason;
        ASSERT_TRUE(PreparePendingInstall(ctx, path, reason, nullptr));
        EXPECT_EQ(reason, expected);
        EXPECT_EQ(path, UpdateFilePath(ctx, L"Setup-0.8.0.exe"));
    }
    EXPECT_EQ(ReadFileBytes(UpdateFilePath(ctx, L"attempts.txt")), "0.8.0\n3\n");
    std::wstring path, reason;
    EXPECT_FALSE(PreparePendingInstall(ctx, path, reason, nullptr));
    EXPECT_EQ(reason, L"这个版本已经试过 3 次");
    EXPECT_EQ(ReadFileBytes(UpdateFilePath(ctx, L"attempts.txt")), "0.8.0\n3\n");
}

TEST(PreparePendingInstall, RefusesWhatIsNotReadyOrNotNewer) {
    std::wstring path, reason;
    {
        TempDataDir dir;
        // A pending 0.7.0 is not newer than the current version, so it is refused before any
        // attempt is counted.
        Ctx ctx = PendingFolder(dir, "0.7.0");
        EXPECT_FALSE(PreparePendingInstall(ctx, path, reason, nullptr));
        EXPECT_EQ(reason, L"安装包版本不比现在新");
        EXPECT_FALSE(PathExists(UpdateFilePath(ctx, L"attempts.txt")));
    }
    {
        TempDataDir dir;
        Ctx ctx = PendingFolder(dir, "0.8.0");
        // The new bytes no longer match the manifest's size and hash. The refusal deletes the
        // manifest, the installer and the counter, so the next call finds nothing pending.
        WriteFileBytes(UpdateFilePath(ctx, L"Setup-0.8.0.exe"), "MZ changed after the download");
        EXPECT_FALSE(PreparePendingInstall(ctx, path, reason, nullptr));
        EXPECT_EQ(reason, L"安装包校验不过");
        EXPECT_FALSE(PathExists(UpdateFilePath(ctx, L"pending.txt")));
        EXPECT_FALSE(PathExists(UpdateFilePath(ctx, L"Setup-0.8.0.exe")));
        EXPECT_FALSE(PathExists(UpdateFilePath(ctx, L"attempts.txt")));
        EXPECT_FALSE(PreparePendingInstall(ctx, path, reason, nullptr));
        EXPECT_EQ(reason, L"没有下好的安装包");
    }
}

// Between verification and the start, nobody may change or swap the installer.
TEST(HandOverPendingInstaller, StartsTheVerifiedFileWhileHoldingIt) {
    TempDataDir dir;
    Ctx ctx = PendingFolder(dir, "0.8.0");
    std::vector<std::wstring> calls;
    // Each flag starts at the value its expectation rejects, so every check passes only if the
    // launcher's probe really ran.
    bool writable = true, deletable = true, readable = false;
    bool started = HandOverPendingInstaller(ctx, true, [&](const std::wstring& path, const std::wstring& line,
                                                           const std::wstring& folder) {
        calls = {path, line, folder};
        // While the launcher runs, the installer must still be held: opening it for writing and
        // deleting it must fail, while a read-only open that shares only reading must succeed.
        writable = static_cast<bool>(
            UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr)));
        deletable = DeleteFileW(path.c_str()) != 0;
        readable = static_cast<bool>(
            UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)));
        return true;
    });
    EXPECT_TRUE(started);
    std::wstring installer = UpdateFilePath(ctx, L"Setup-0.8.0.exe");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], installer);
    // The command line quotes the installer path and adds the quiet update switches. The working
    // folder is the update folder.
    EXPECT_EQ(calls[1], L"\"" + installer + L"\" --quiet --update");
    EXPECT_EQ(calls[2], ctx.updateFolder);
    EXPECT_FALSE(writable);
    EXPECT_FALSE(deletable);
    EXPECT_TRUE(readable);
    EXPECT_EQ(ReadFileBytes(UpdateFilePath(ctx, L"attempts.txt")), "0.8.0\n1\n");
    // Released once the launcher returned.
    EXPECT_TRUE(DeleteFileW(installer.c_str()));
}

TEST(HandOverPendingInstaller, AutoOffStartsNothingAndCountsNothing) {
    TempDataDir dir;
    Ctx ctx = PendingFolder(dir, "0.8.0");
    bool called = false;
    // With auto-update off, the launcher is never called, no attempt is counted and the manifest
    // stays in place.
    EXPECT_FALSE(HandOverPendingInstaller(ctx, false, [&](auto&, auto&, auto&) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(PathExists(UpdateFilePath(ctx, L"attempts.txt")));
    EXPECT_TRUE(PathExists(UpdateFilePath(ctx, L"pending.txt")));
}

TEST(RunUpdaterSchedule, ChecksOnlyWhileAutoIsOnAndForcesOnlyTheFirst) {
    for (bool on : {false, true}) {
        UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(stop);
        std::vector<bool> forces;
        UpdaterSchedule schedule;
        schedule.stopEvent = stop.get();
        schedule.firstWaitMs = 1;
        schedule.intervalMs = 1;
        int rounds = 0;
        schedule.autoOn = [&] {
            // autoOn sets the stop event on its third call. That gives exactly three rounds, each
            // consulting autoOn before any check.
            if (++rounds == 3) SetEvent(stop.get());  // ends the loop after this round
            return on;
        };
        schedule.check = [&](bool force) { forces.push_back(force); };
        RunUpdaterSchedule(schedule);
        if (on) {
            // Only the first check is forced. With auto off, autoOn is still asked each round but
            // check never runs.
            EXPECT_EQ(forces, (std::vector<bool>{true, false, false}));
        } else {
            EXPECT_TRUE(forces.empty());
        }
    }
}

TEST(RunUpdaterSchedule, StopDuringTheFirstWaitChecksNothing) {
    // The event is manual-reset and created already signalled, so the stop is seen before the
    // first round.
    UniqueHandle stop(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    bool called = false;
    UpdaterSchedule schedule;
    schedule.stopEvent = stop.get();
    schedule.autoOn = [] { return true; };
    schedule.check = [&](bool) { called = true; };
    RunUpdaterSchedule(schedule);  // default 90 s wait ends at once
    EXPECT_FALSE(called);
}

}  // namespace
