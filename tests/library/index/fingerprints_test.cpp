/*
 * Tests that a file's fingerprint is its size plus a hash of sampled 64 KiB blocks, and how the
 * fingerprint table is loaded, saved and re-keyed on disk. Going by the cases, files up to three
 * blocks are hashed whole. Larger ones hash only the first, middle and last blocks. The store
 * tests write fingerprints.txt through the temporary data folder, load it once, and check what
 * ApplyMovesToFingerprints and SaveFingerprints leave behind. They also check that a file
 * unreadable at load is never overwritten.
 */
#include "library/index/fingerprints.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/path.h"
#include "base/scoped_win.h"
#include "support/temp_data_dir.h"

namespace {

// Bytes that differ from block to block, so a misplaced block changes the digest.
std::string Pattern(size_t size) {
    // Byte i is (i*131 + i/2048) mod 256, so equal offsets in different blocks hold different
    // bytes and a hash of the wrong block cannot match by accident.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
    return bytes;
}

// Returns the literal "failed" when ComputeFingerprint fails, so each failing case compares equal
// to one sentinel. The size is reported only when the caller passes a pointer.
std::string FingerprintOf(const std::wstring& path, uint64_t* size = nullptr) {
    uint64_t length = 0;
    std::string fingerprint;
    if (!ComputeFingerprint(path, length, fingerprint)) return "failed";
    if (size) *size = length;
    return fingerprint;
}

uint64_t LastWriteOf(const std::wstring& path) {
    // Zero-initialised, so a failed GetFileAttributesExW yields 0 rather than stack garbage.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    // Joins the two 32-bit FILETIME halves into the single 64-bit count stored in fingerprint
    // rows.
    return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// A 64-character fingerprint field for rows; the store test shows a row whose field is one
// character shorter is dropped on load.
const std::string kA(64, 'a');

}  // namespace

TEST(Fingerprint, SizeAndSampledBlocksOfKnownFiles) {
    TempDataDir dir;
    struct Case {
        std::string bytes;
        const char* fingerprint;
    };
    const Case cases[] = {
        {"", "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc"},
        {"abc", "ce91dc5eec0139adf091900d225971d6ad246a845bad791b5693a9d0d55dd391"},
        {Pattern(196608), "7f81809e46c1ab568968bfb36bd0a231a4e42bd6e122d692cab959b235df8b80"},  // whole
        {Pattern(196609), "9d548e369964c2987b786ee769ec9914a23146aa885fd4b1ee73b4be0917ddb2"},  // 0, 65536, 131073
    };
    for (const Case& c : cases) {
        const std::wstring path = dir.File(L"f" + std::to_wstring(c.bytes.size()) + L".jpg");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        // 99 is a sentinel that shows the size was actually written, including 0 for the empty
        // file.
        uint64_t size = 99;
        EXPECT_EQ(FingerprintOf(path, &size), c.fingerprint) << c.bytes.size();
        EXPECT_EQ(size, c.bytes.size());
    }
    EXPECT_EQ(FingerprintOf(dir.File(L"missing.jpg")), "failed");
    // A directory fails the same way as a missing file.
    EXPECT_EQ(FingerprintOf(dir.path()), "failed");
}

TEST(Fingerprint, OnlyTheSampledBlocksOfALargeFileCount) {
    TempDataDir dir;
    // Middle block (1000001-65536)/2 = 467232 (rounded down) and last block 1000001-65536 =
    // 934465.
    const size_t size = 1000001;  // blocks at 0, 467232 and 934465
    const std::string original = Pattern(size);
    ASSERT_TRUE(WriteFileBytes(dir.File(L"original.jpg"), original));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"copy.jpg"), original));
    const std::string digest = FingerprintOf(dir.File(L"original.jpg"));
    ASSERT_NE(digest, "failed");
    EXPECT_EQ(FingerprintOf(dir.File(L"copy.jpg")), digest);

    struct Case {
        size_t offset;
        bool changes;
    };
    // Each pair probes both edges of a block: 65535 is the last sampled byte of block 0, 532767 =
    // 467232+65535 ends the middle block, and the bytes just outside each block must leave the
    // digest unchanged.
    const Case cases[] = {{0, true},           {65535, true},  {65536, false}, {467231, false}, {467232, true},
                          {532767, true},      {532768, false}, {934464, false}, {934465, true}, {size - 1, true}};
    for (const Case& c : cases) {
        std::string changed = original;
        // Flipping the low bit changes exactly one byte, so any digest change comes from that
        // offset alone.
        changed[c.offset] = static_cast<char>(changed[c.offset] ^ 0x01);
        ASSERT_TRUE(WriteFileBytes(dir.File(L"changed.jpg"), changed));
        EXPECT_EQ(FingerprintOf(dir.File(L"changed.jpg")) != digest, c.changes) << c.offset;
    }
}

TEST(FingerprintStore, ReadOnceAndWrittenLowerCasedWithoutTemporaryFile) {
    TempDataDir dir;
    EXPECT_EQ(FingerprintsPath(), dir.File(L"fingerprints.txt"));
    // The first row's path is upper-cased and must come back lower-cased. The second row's
    // fingerprint is 63 characters and must be dropped.
    ASSERT_TRUE(WriteFileBytes(FingerprintsPath(), "\xEF\xBB\xBF" "C:\\Photos\\A.JPG\t3\t4\t" + kA + "\t0\r\n" +
                                                       "c:\\photos\\short.jpg\t1\t2\t" + kA.substr(1) + "\t0\r\n"));
    FingerprintTable table;
    LoadFingerprints(table);
    EXPECT_FALSE(table.readFailed);
    EXPECT_EQ(table.rows, (FingerprintRows{{L"c:\\photos\\a.jpg", {3, 4, kA, 0}}}));

    ASSERT_TRUE(WriteFileBytes(FingerprintsPath(), ""));
    LoadFingerprints(table);  // the file is read once per process
    EXPECT_EQ(table.rows.size(), 1u);
    // Marks the table as changed so that SaveFingerprints writes it; the next check shows that a
    // successful save clears the flag.
    table.dirty = true;
    SaveFingerprints(table);
    EXPECT_FALSE(table.dirty);
    EXPECT_EQ(ReadFileBytes(FingerprintsPath()), *FingerprintsFileBytes(table.rows));
    EXPECT_NE(ReadFileBytes(FingerprintsPath()).find("c:\\photos\\a.jpg\t3\t4\t"), std::string::npos);
    // The save must leave no fingerprints.txt.tmp behind.
    EXPECT_EQ(GetFileAttributesW(dir.File(L"fingerprints.txt.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FingerprintStore, MovesReKeyRowsAndSave) {
    TempDataDir dir;
    const std::wstring renamed = dir.File(L"Renamed.jpg");
    ASSERT_TRUE(WriteFileBytes(renamed, "x"));
    FingerprintTable table;
    LoadFingerprints(table);  // no file yet: a first start
    EXPECT_FALSE(table.readFailed);
    ApplyMovesToFingerprints(table, {{L"c:\\nothing.jpg", renamed}});
    // A move whose old path has no row changes nothing, so no file is created at all.
    EXPECT_EQ(GetFileAttributesW(FingerprintsPath().c_str()), INVALID_FILE_ATTRIBUTES) << "nothing changed";

    table.rows = {{L"c:\\old\\a.jpg", {1, 2, kA, 9}}, {L"c:\\old\\b.jpg", {5, 6, kA, 0}}};
    // The old path is matched case-insensitively. A move to an empty new path drops the row. The
    // moved row keeps its first field and fingerprint, takes the new file's last-write time and
    // has its last field reset to 0.
    ApplyMovesToFingerprints(table, {{L"C:\\Old\\A.jpg", renamed}, {L"c:\\old\\b.jpg", L""}});
    const FingerprintRows expected{{ToLowerPath(renamed), {1, LastWriteOf(renamed), kA, 0}}};
    EXPECT_EQ(table.rows, expected);
    // The moves are saved immediately: the file on disk parses back to the same rows.
    EXPECT_EQ(FingerprintRowsFromBytes(ReadFileBytes(FingerprintsPath())), expected);
}

TEST(FingerprintStore, AFileLockedAtStartIsNeverWrittenThatRun) {
    TempDataDir dir;
    const std::string locked = "\xEF\xBB\xBF" "c:\\a.jpg\t1\t2\t" + kA + "\t0\r\n";
    ASSERT_TRUE(WriteFileBytes(FingerprintsPath(), locked));
    FingerprintTable table;
    {
        // Share mode 0 keeps the file open exclusively, so LoadFingerprints cannot read it while
        // the handle lives.
        UniqueHandle lock(CreateFileW(FingerprintsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(lock);
        LoadFingerprints(table);
    }
    EXPECT_TRUE(table.readFailed);
    EXPECT_TRUE(table.rows.empty());
    table.rows = {{L"c:\\b.jpg", {1, 2, kA, 0}}};
    ApplyMovesToFingerprints(table, {{L"c:\\b.jpg", L"c:\\c.jpg"}});
    EXPECT_EQ(table.rows.count(L"c:\\c.jpg"), 1u) << "the tracker still works in memory";
    SaveFingerprints(table);
    // Because the load failed, SaveFingerprints leaves the original bytes untouched even though
    // the rows changed.
    EXPECT_EQ(ReadFileBytes(FingerprintsPath()), locked);
}
