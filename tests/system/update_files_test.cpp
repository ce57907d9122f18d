/*
 * Tests for update files in the update folder. These cover bounded reads, whole-file replacement,
 * strict parsing of the pending and attempts records, and `ReconcileUpdateFolder`, which runs at
 * startup. `ReconcileUpdateFolder` decides from those records whether the last update took effect
 * and removes the files that no longer apply.
 */
#include "system/update_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/file_exists.h"
#include "support/temp_data_dir.h"

namespace {

// A lower-case digest, which the strict record reader accepts.
const std::string kSha(64, 'b');

// The context's update folder is a subfolder of the temporary directory, created here so records
// can be written into it.
Ctx FolderCtx(const TempDataDir& dir) {
    Ctx ctx;
    ctx.updateFolder = dir.File(L"update");
    CreateDirectoryW(ctx.updateFolder.c_str(), nullptr);
    return ctx;
}

// Plain file names only, sorted so a case can compare against a sorted list; a missing folder
// gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

// `kUpdateFileLimit` allows exactly 65,536 bytes; one more byte fails. An empty file reads as
// empty text, and a missing file fails.
TEST(ReadSmallFile, ReadsUpToTheLimitOnly) {
    TempDataDir dir;
    std::string bytes;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"full"), std::string(65536, 'x')));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"over"), std::string(65537, 'x')));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"empty"), ""));
    EXPECT_TRUE(ReadSmallFile(dir.File(L"full"), kUpdateFileLimit, bytes));
    EXPECT_EQ(bytes.size(), 65536u);
    EXPECT_FALSE(ReadSmallFile(dir.File(L"over"), kUpdateFileLimit, bytes));
    EXPECT_TRUE(ReadSmallFile(dir.File(L"empty"), kUpdateFileLimit, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadSmallFile(dir.File(L"missing"), kUpdateFileLimit, bytes));
}

// The temporary `.tmp` file must not remain after a successful replace, and a missing parent
// folder makes the write fail.
TEST(WriteFileAtomic, ReplacesWholeAndLeavesNoTemporaryFile) {
    TempDataDir dir;
    std::wstring path = dir.File(L"rec.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "old\n"));
    ASSERT_TRUE(WriteFileAtomic(path, "new\n"));
    EXPECT_EQ(ReadFileBytes(path), "new\n");
    EXPECT_FALSE(PathExists(path + L".tmp"));
    EXPECT_FALSE(WriteFileAtomic(dir.File(L"no-such-folder\\rec.txt"), "x"));
}

// The pending record is four lines: version, file name, decimal size and lower-case 64-digit
// digest. CRLF endings and extra lines are accepted; a missing line, a path separator in the name,
// upper-case hex, a non-decimal size or a file over the 64 KiB limit is refused.
TEST(UpdateRecords, PendingAndAttemptsAreReadStrictly) {
    TempDataDir dir;
    Ctx ctx = FolderCtx(dir);
    std::wstring pendingPath = UpdateFilePath(ctx, L"pending.txt");
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"LF lines", "0.8.0\nSetup.exe\n42\n" + kSha + "\n", true},
        {"CR LF lines and extra lines", "0.8.0\r\nSetup.exe\r\n42\r\n" + kSha + "\r\nmore\r\n", true},
        {"three lines", "0.8.0\nSetup.exe\n42\n", false},
        {"path separator in the name", "0.8.0\nsub\\Setup.exe\n42\n" + kSha + "\n", false},
        {"upper-case digest", "0.8.0\nSetup.exe\n42\n" + std::string(64, 'B') + "\n", false},
        {"size not decimal", "0.8.0\nSetup.exe\n4x\n" + kSha + "\n", false},
        {"larger than 64 KiB", "0.8.0\nSetup.exe\n42\n" + kSha + "\n" + std::string(65537, ' '), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(pendingPath, c.text));
        PendingInstall p;
        EXPECT_EQ(ReadPending(ctx, p), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(p.version, "0.8.0");
            EXPECT_EQ(p.fileName, "Setup.exe");
            EXPECT_EQ(p.size, 42u);
        }
    }

    std::string version;
    uint64_t count = 0;
    ASSERT_TRUE(WriteFileBytes(UpdateFilePath(ctx, L"attempts.txt"), "0.8.0\n5000\n"));
    // A stored count of 5000 reads back as 1000.
    ASSERT_TRUE(ReadAttempts(ctx, version, count));
    EXPECT_EQ(count, 1000u);
    // The attempts record is written as two LF-terminated lines, version then count.
    WriteAttempts(ctx, "0.8.0", 2);
    EXPECT_EQ(ReadFileBytes(UpdateFilePath(ctx, L"attempts.txt")), "0.8.0\n2\n");
    // An empty version line makes the attempts record unreadable.
    ASSERT_TRUE(WriteFileBytes(UpdateFilePath(ctx, L"attempts.txt"), "\n2\n"));
    EXPECT_FALSE(ReadAttempts(ctx, version, count));
}

// Reached or unreadable attempts mean updated and clear the folder. A pending installer not newer
// than 0.7.0 is cleared. Three attempts for the pending version give up but keep the attempts and
// last-check records. Fewer attempts, another version's attempts, or no attempts with a newer
// installer change nothing.
TEST(ReconcileUpdateFolder, DecidesWhetherTheLastUpdateTookEffect) {
    struct Case {
        const char* name;
        std::string attempts;  // empty: no file
        std::string pending;
        StartupOutcome outcome;
        std::vector<std::wstring> left;  // every file afterwards, sorted
    };
    // Builds a valid pending record for the given version naming `Setup.exe`.
    auto pending = [](const char* v) { return std::string(v) + "\nSetup.exe\n42\n" + kSha + "\n"; };
    // Every file `FilesIn` should list when nothing but the leftovers is removed.
    const std::vector<std::wstring> all = {L"Setup.exe", L"attempts.txt", L"checked.txt", L"pending.txt"};
    const Case cases[] = {
        {"attempt reached the running version", "0.7.0\n1\n", pending("0.7.0"), StartupOutcome::Updated, {}},
        {"attempt version unreadable counts as reached", "zz\n1\n", "", StartupOutcome::Updated, {}},
        {"stale pending installer", "", pending("0.6.9"), StartupOutcome::Cleared, {}},
        {"three failed attempts", "0.8.0\n3\n", pending("0.8.0"), StartupOutcome::GaveUp,
         {L"attempts.txt", L"checked.txt"}},
        {"three failed attempts, nothing pending", "0.8.0\n3\n", "", StartupOutcome::GaveUp,
         {L"attempts.txt", L"checked.txt"}},
        {"failed attempts of another version", "0.8.0\n3\n", pending("0.8.1"), StartupOutcome::Nothing, all},
        {"two attempts so far", "0.8.0\n2\n", pending("0.8.0"), StartupOutcome::Nothing, all},
        {"pending newer installer", "", pending("0.8.0"), StartupOutcome::Nothing,
         {L"Setup.exe", L"checked.txt", L"pending.txt"}},
    };
    for (const Case& c : cases) {
        TempDataDir dir;
        Ctx ctx = FolderCtx(dir);
        WriteFileBytes(UpdateFilePath(ctx, L"checked.txt"), "1\n");
        WriteFileBytes(UpdateFilePath(ctx, L"Setup.exe"), "MZ");
        WriteFileBytes(UpdateFilePath(ctx, L"Setup.exe.part"), "M");
        WriteFileBytes(UpdateFilePath(ctx, L"pending.txt.tmp"), "x");
        // An empty string in a case means the file is not created at all.
        if (!c.attempts.empty()) WriteFileBytes(UpdateFilePath(ctx, L"attempts.txt"), c.attempts);
        if (!c.pending.empty()) WriteFileBytes(UpdateFilePath(ctx, L"pending.txt"), c.pending);
        std::wstring detail;
        EXPECT_EQ(ReconcileUpdateFolder(ctx, detail), c.outcome) << c.name;
        // Transfer and temporary leftovers go in every case.
        EXPECT_EQ(FilesIn(ctx.updateFolder), c.left) << c.name;
        // Only an `Updated` outcome fills `detail`, naming the running version.
        EXPECT_EQ(detail, c.outcome == StartupOutcome::Updated ? L"已更新到 0.7.0" : L"") << c.name;
    }
}

// A missing update folder gives `Nothing` and must not be created as a side effect.
TEST(ReconcileUpdateFolder, WithoutAFolderCreatesNothing) {
    TempDataDir dir;
    Ctx ctx;
    ctx.updateFolder = dir.File(L"update");
    std::wstring detail;
    EXPECT_EQ(ReconcileUpdateFolder(ctx, detail), StartupOutcome::Nothing);
    EXPECT_EQ(GetFileAttributesW(ctx.updateFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
