/*
 * Tests the fingerprint table on values alone, without touching files. Covered are how a file size
 * picks the byte blocks that are fingerprinted, how lines of fingerprints.txt become rows keyed by
 * lowercased path, and how a table is written back with byte-order mark, header and sorted CR LF
 * lines. Further cases check which rows and bytes cannot be read or written, how moves and
 * deletions rekey rows and set their time from a lookup, and when the candidate-fingerprint cache
 * is cleared before an addition.
 */
#include "library/index/fingerprint_table.h"

#include <gtest/gtest.h>

namespace {

// A fingerprint of 64 hex digits: 63 or 65 digits, a non-hex digit or a non-ASCII unit are
// refused.
const std::string kA(64, 'a');
// A second valid 64-digit fingerprint, distinct from kA.
const std::string kB = std::string(63, 'b') + "0";
// UTF-8 byte-order mark, expected at the start of every written file.
const std::string kBom = "\xEF\xBB\xBF";
// The header line expected right after the mark, compared byte for byte and ending in CR LF.
const std::string kHeader = "# Quillmere \xE6\x8C\x87\xE7\xBA\xB9\xE8\xA1\xA8 v1\xEF\xBC\x9A"
                            "\xE8\xB7\xAF\xE5\xBE\x84\t\xE5\xA4\xA7\xE5\xB0\x8F\t"
                            "\xE4\xBF\xAE\xE6\x94\xB9\xE6\x97\xB6\xE9\x97\xB4\t\xE6\x8C\x87\xE7\xBA\xB9\t"
                            "\xE8\xB5\xB0\xE5\xA4\xB1\xE8\xB5\xB7\xE5\xA7\x8B\xE6\x97\xB6\xE9\x97\xB4\r\n";

}  // namespace

// Worked numbers: up to 196608 (3 × 65536) bytes, the whole file is one block. Above that, the
// last block starts at size − 65536 and the middle one at (size − 65536) / 2 rounded down. For
// 196609 that gives 131073 and 65536; for 50000001 it gives 49934465 and 24967232.
TEST(FingerprintBlocks, WholeUpTo192KiBThenFirstMiddleAndLast64KiB) {
    struct Case {
        uint64_t size;
        std::vector<FingerprintBlock> blocks;
    };
    const Case cases[] = {
        {0, {}},
        {3, {{0, 3}}},
        {196608, {{0, 196608}}},
        {196609, {{0, 65536}, {65536, 65536}, {131073, 65536}}},
        {50000001, {{0, 65536}, {24967232, 65536}, {49934465, 65536}}},
    };
    for (const Case& c : cases) EXPECT_EQ(FingerprintBlocks(c.size), c.blocks) << c.size;
    // The size is encoded as 8 bytes, least significant first.
    EXPECT_EQ(FingerprintSizeBytes(0x0102030405060708ull), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
}

TEST(FingerprintFile, RowsLoadFieldByFieldAndDamagedLinesCostOnlyThemselves) {
    struct Case {
        std::wstring line;
        bool loads;
        std::wstring key;
        FingerprintRow row;
    };
    const std::wstring a(kA.begin(), kA.end());
    const std::wstring upperA(64, L'A');
    // Keys and hex digits are lowered. Fields after the fifth are ignored. Numbers keep their
    // leading digits ("7z" is 7, "x" is 0, "-1" is 0), and an overflowing size becomes UINT64_MAX.
    const Case cases[] = {
        {L"c:\\p\\a.jpg\t2048\t5\t" + a + L"\t0", true, L"c:\\p\\a.jpg", {2048, 5, kA, 0}},
        {L"C:\\P\\UPPER.JPG\t1\t2\t" + a + L"\t3", true, L"c:\\p\\upper.jpg", {1, 2, kA, 3}},
        {L"c:\\hexcase.jpg\t1\t2\t" + upperA + L"\t0", true, L"c:\\hexcase.jpg", {1, 2, kA, 0}},
        {L"c:\\extra.jpg\t1\t2\t" + a + L"\t4\tmore\tfields", true, L"c:\\extra.jpg", {1, 2, kA, 4}},
        {L"c:\\junk.jpg\tx\t7z\t" + a + L"\t-1", true, L"c:\\junk.jpg", {0, 7, kA, 0}},
        {L"c:\\huge.jpg\t99999999999999999999999\t1\t" + a + L"\t1", true, L"c:\\huge.jpg", {UINT64_MAX, 1, kA, 1}},
        {L"c:\\short.jpg\t1\t2\t" + a.substr(1) + L"\t0", false, {}, {}},
        {L"c:\\long.jpg\t1\t2\t" + a + L"a\t0", false, {}, {}},
        {L"c:\\nothex.jpg\t1\t2\t" + a.substr(1) + L"g\t0", false, {}, {}},
        {L"c:\\wide.jpg\t1\t2\t" + a.substr(1) + L"\u0161\t0", false, {}, {}},
        {L"c:\\four.jpg\t1\t2\t" + a, false, {}, {}},
        {L"\t1\t2\t" + a + L"\t0", false, {}, {}},
        {L"# c:\\comment.jpg\t1\t2\t" + a + L"\t0", false, {}, {}},
        {L"", false, {}, {}},
    };
    for (const Case& c : cases) {
        FingerprintRows rows = FingerprintRowsFromLines({c.line});
        // Fatal, so that rows.begin() is never dereferenced on an empty table.
        ASSERT_EQ(rows.size(), c.loads ? 1u : 0u) << testing::PrintToString(c.line);
        if (c.loads) {
            EXPECT_EQ(rows.begin()->first, c.key);
            EXPECT_EQ(rows.begin()->second, c.row) << testing::PrintToString(c.line);
        }
    }
}

TEST(FingerprintFile, SavesBomHeaderAndRowsInPathOrderAndReadsItBack) {
    EXPECT_EQ(FingerprintsFileBytes({}), kBom + kHeader);

    // Out of order, one key twice in different case (the later wins), one row damaged.
    const std::string file = kBom + kHeader +
                             "C:\\Photos\\B.JPG\t10\t20\t" + kA + "\t0\n" +
                             "c:\\photos\\a.jpg\t1\t2\t" + kA.substr(1) + "\t0\r\n" +
                             "c:\\photos\\a.jpg\t3\t4\t" + kA + "\t5\r\n" +
                             "c:\\photos\\b.jpg\t11\t21\t" + kB + "\t0\r\n";
    std::optional<FingerprintRows> rows = FingerprintRowsFromBytes(file);
    ASSERT_TRUE(rows);
    // The LF-only first line still loads. The damaged a.jpg row is skipped, so the second a.jpg
    // row is the one kept. The lowercased later b.jpg line replaces the earlier one.
    EXPECT_EQ(*rows, (FingerprintRows{{L"c:\\photos\\a.jpg", {3, 4, kA, 5}}, {L"c:\\photos\\b.jpg", {11, 21, kB, 0}}}));
    // Rows are written in key order, each ending in CR LF, whatever endings the input had.
    EXPECT_EQ(FingerprintsFileBytes(*rows), kBom + kHeader + "c:\\photos\\a.jpg\t3\t4\t" + kA + "\t5\r\n" +
                                                "c:\\photos\\b.jpg\t11\t21\t" + kB + "\t0\r\n");
}

TEST(FingerprintFile, UnreadableBytesGiveNoTableAndUnwritableRowsNoFile) {
    // A byte that is not valid UTF-8 gives no table at all, not just a skipped row.
    EXPECT_FALSE(FingerprintRowsFromBytes(kBom + "c:\\\xFF.jpg\t1\t2\t" + kA + "\t0\r\n"));
    EXPECT_FALSE(FingerprintRowsFromBytes(std::string(kMaxFingerprintLineUnits + 1, 'x')));
    // Empty input is a readable, empty table rather than no table.
    EXPECT_TRUE(FingerprintRowsFromBytes("")->empty());

    // A path as long as Windows allows still fits on a line that reads back.
    // and a longer one is no path: its row is skipped, so every row that loads saves.
    const std::wstring longKey = L"c:\\" + std::wstring(kMaxFingerprintPathUnits - 3, L'x');
    // Every numeric field is UINT64_MAX, giving the longest line a row of this key can produce.
    FingerprintRows longRow{{longKey, {UINT64_MAX, UINT64_MAX, kA, UINT64_MAX}}};
    EXPECT_EQ(FingerprintRowsFromBytes(*FingerprintsFileBytes(longRow)), longRow);
    const std::wstring a(kA.begin(), kA.end());
    EXPECT_TRUE(FingerprintRowsFromLines({longKey + L"x\t1\t2\t" + a + L"\t0"}).empty());

    // Cases: an uppercase key, a 63-digit fingerprint, a CR in the path, a leading '#', and an
    // empty key. Each is something the reader would refuse or change, so writing refuses it too.
    const FingerprintRows unwritable[] = {
        {{L"c:\\A.jpg", {1, 2, kA, 0}}},
        {{L"c:\\a.jpg", {1, 2, kA.substr(1), 0}}},
        {{L"c:\\a\r.jpg", {1, 2, kA, 0}}},
        {{L"#c:\\a.jpg", {1, 2, kA, 0}}},
        {{L"", {1, 2, kA, 0}}},
    };
    for (const FingerprintRows& rows : unwritable)
        EXPECT_FALSE(FingerprintsFileBytes(rows)) << testing::PrintToString(rows.begin()->first);
}

TEST(FingerprintRekey, MovesCarryTheDigestAndDeletionsDropTheRow) {
    FingerprintRows rows{
        {L"c:\\p\\a.jpg", {100, 1, kA, 0}},
        {L"c:\\p\\b.jpg", {200, 2, kB, 77}},
        {L"c:\\p\\c.jpg", {300, 3, kA, 0}},
        {L"c:\\p\\taken.jpg", {400, 4, kB, 0}},
    };
    // The lookup matches paths exactly as given, with their case; "D:\New\A.jpg" is found only in
    // that spelling.
    const std::map<std::wstring, uint64_t> times{{L"D:\\New\\A.jpg", 50}, {L"c:\\p\\taken.jpg", 60}};
    auto lookup = [&](const std::wstring& path) -> std::optional<uint64_t> {
        auto found = times.find(path);
        return found == times.end() ? std::nullopt : std::optional<uint64_t>(found->second);
    };
    // Trace: the A.JPG row moves to the lowercased "d:\new\a.jpg" and takes time 50 from the
    // lookup. b.jpg finds no time for the folder, so it keeps 2, but its fourth field goes from 77
    // to 0. c.jpg is dropped. none.jpg has no row, and the second b.jpg move finds none either.
    EXPECT_TRUE(RekeyFingerprintRows(rows,
                                     {{L"C:\\P\\A.JPG", L"D:\\New\\A.jpg"},  // renamed: the new file's time
                                      {L"c:\\p\\b.jpg", L"c:\\p\\folder"},   // no time there: its own kept
                                      {L"c:\\p\\c.jpg", L""},                // deleted in the program
                                      {L"c:\\p\\none.jpg", L"c:\\p\\x.jpg"},
                                      {L"c:\\p\\b.jpg", L"c:\\p\\y.jpg"}},  // already moved on
                                     lookup));
    EXPECT_EQ(rows, (FingerprintRows{{L"c:\\p\\folder", {200, 2, kB, 0}},
                                     {L"c:\\p\\taken.jpg", {400, 4, kB, 0}},
                                     {L"d:\\new\\a.jpg", {100, 50, kA, 0}}}));

    // Onto a path that has a row: the moved photo's row replaces it.
    EXPECT_TRUE(RekeyFingerprintRows(rows, {{L"d:\\new\\a.jpg", L"c:\\p\\taken.jpg"}}, lookup));
    // The moved row takes time 60 from the lookup of the target path.
    EXPECT_EQ(rows, (FingerprintRows{{L"c:\\p\\folder", {200, 2, kB, 0}}, {L"c:\\p\\taken.jpg", {100, 60, kA, 0}}}));
    // False when no row changed.
    EXPECT_FALSE(RekeyFingerprintRows(rows, {{L"c:\\p\\gone.jpg", L""}}, lookup));
}

TEST(FingerprintCache, EmptiedOnlyWhenOverFullBeforeAnAddition) {
    FingerprintTable table;
    // Adds one more entry than the maximum. The check runs before each addition, and before the
    // last one the cache held exactly the maximum, so it was never over full.
    for (size_t i = 0; i <= kMaxCachedFingerprints; ++i) RememberCandidateFingerprint(table, std::to_wstring(i), {});
    EXPECT_EQ(table.hashCache.size(), kMaxCachedFingerprints + 1);
    // The cache now holds more than the maximum, so it is emptied before this entry is added,
    // leaving exactly one.
    RememberCandidateFingerprint(table, L"next", {1, 2, kA});
    ASSERT_EQ(table.hashCache.size(), 1u);
    EXPECT_EQ(table.hashCache.at(L"next").fingerprint, kA);
}
