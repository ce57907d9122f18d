/*
 * Tests RunTrackerPass, the pass that keeps a fingerprint row for each recorded photo, notices
 * rows whose file has gone, recognises them at new paths by size and digest, and gives up on them
 * after ninety days. A FakeFiles object stands in for the disk through the TrackerFiles seam: it
 * answers attribute reads and fingerprint requests, and counts both. Each pass fills a list of
 * moves and a list of log lines. The moves are decided here but only applied to rows later, so a
 * lost row keeps its old key after the pass. Other tests cover FileAnswerOf, which sorts the
 * system's answers, and MergeScanRequest, which folds a newer request into one that is waiting.
 */
#include "library/index/tracker_pass.h"

#include <gtest/gtest.h>

#include <map>

#include "base/path.h"

namespace {

// Times are counted in 100-nanosecond steps, so one day is 24 * 60 * 60 * 10^7, and the clock for
// the tests stands at day 400.
constexpr uint64_t kDay = 24ull * 60 * 60 * 10000000;
constexpr uint64_t kNow = 400 * kDay;

// A 64-character digest made of one repeated letter, so equal letters stand for equal content.
std::string Digest(char c) { return std::string(64, c); }

// A file system of answers: files with a size, time and content digest;
// folders; paths that answer with an error. Keys are lower-cased paths, looked
// up in any case as the system does. Counts what the pass asked.
struct FakeFiles {
    // One fake file. Files not marked as placeholders answer with attributes 0x20, and
    // placeholders with 0x00400000.
    struct Content {
        uint64_t size = 0;
        uint64_t lastWrite = 1;
        char digest = 'a';
        bool placeholder = false;
    };
    std::map<std::wstring, Content> files;
    // Folders answer as present, with attribute 0x10. Any other path with no entry answers as an
    // error.
    std::set<std::wstring> folders{L"c:\\lib", L"c:\\"};
    // Errors are looked up by the exact path string; any other unknown path gets error 2.
    std::map<std::wstring, uint32_t> errors;  // else: error 2
    // Counts attribute reads, so tests can prove that unchanged photos and sizes already known are
    // not asked again.
    int attributeReads = 0;
    // Paths in the order they were fingerprinted, as passed by the pass.
    std::vector<std::wstring> fingerprinted;

    TrackerFiles Seam() {
        return {[this](const std::wstring& path) {
                    ++attributeReads;
                    // Files are found through the lower-cased path, so a request in any case
                    // reaches them. Folders and errors are matched only by the exact string.
                    if (auto f = files.find(ToLowerPath(path)); f != files.end())
                        return FileAnswerOf(true, f->second.placeholder ? 0x00400000u : 0x20u, f->second.size,
                                            f->second.lastWrite, 0);
                    if (folders.contains(path)) return FileAnswerOf(true, 0x10, 0, 0, 0);
                    auto e = errors.find(path);
                    return FileAnswerOf(false, 0, 0, 0, e == errors.end() ? 2 : e->second);
                },
                [this](const std::wstring& path, uint64_t& size, std::string& fingerprint) {
                    fingerprinted.push_back(path);
                    auto f = files.find(ToLowerPath(path));
                    // A fingerprint of a path that is not a file fails, and size and fingerprint
                    // are left untouched.
                    if (f == files.end()) return false;
                    size = f->second.size;
                    fingerprint = Digest(f->second.digest);
                    return true;
                }};
    }
};

struct Pass {
    MovePairs moves;
    std::vector<std::wstring> log;
};

// Runs one pass with a nullptr where the pass takes its fifth argument, and gathers the moves and
// log lines it produced.
Pass RunPass(FingerprintTable& table, FakeFiles& disk, const ScanRequest& request, uint64_t now = kNow) {
    Pass pass;
    RunTrackerPass(table, request, now, disk.Seam(), nullptr, pass.moves, pass.log);
    return pass;
}

// The separator between the old and new path in a log line for a recognised photo.
const std::wstring kArrow = L"\t\u2192\t";

}  // namespace

// The cases show that success with 0x10 is a folder and success with other attributes a file.
// Files with 0x00400020, 0x00040000 or 0x00001000 are placeholders. Errors 2 and 3 mean missing,
// while 5 and 21 leave the answer unknown, so nothing is concluded from them.
TEST(TrackerPass, AttributeAnswersSortIntoFileFolderMissingAndUnknown) {
    struct Case {
        bool ok;
        uint32_t attributes, error;
        FileAnswer::Kind kind;
        bool placeholder;
    };
    const Case cases[] = {
        {true, 0x20, 0, FileAnswer::Kind::File, false},        {true, 0x10, 0, FileAnswer::Kind::Folder, false},
        {true, 0x00400020, 0, FileAnswer::Kind::File, true},   {true, 0x00040000, 0, FileAnswer::Kind::File, true},
        {true, 0x00001000, 0, FileAnswer::Kind::File, true},   {false, 0, 2, FileAnswer::Kind::Missing, false},
        {false, 0, 3, FileAnswer::Kind::Missing, false},       {false, 0, 5, FileAnswer::Kind::Unknown, false},
        {false, 0, 21, FileAnswer::Kind::Unknown, false},
    };
    for (const Case& c : cases) {
        const FileAnswer answer = FileAnswerOf(c.ok, c.attributes, 7, 8, c.error);
        EXPECT_EQ(answer.kind, c.kind) << c.attributes << " " << c.error;
        EXPECT_EQ(answer.placeholder, c.placeholder) << c.attributes;
    }
}

TEST(TrackerPass, ARenamedPhotoIsLostAndRecognisedInOnePass) {
    FakeFiles disk;
    disk.files[L"c:\\lib\\a.jpg"] = {100, 5, 'a'};
    FingerprintTable table;
    ScanRequest request{{L"c:\\lib\\a.jpg"}, {}, {L"C:\\Lib\\"}};
    // The first pass fingerprints a.jpg and writes no log, since nothing was lost.
    EXPECT_TRUE(RunPass(table, disk, request).log.empty());
    ASSERT_EQ(table.rows.at(L"c:\\lib\\a.jpg"), (FingerprintRow{100, 5, Digest('a'), 0}));
    // computed counts fingerprints actually taken, and it stays at 1 while a.jpg keeps its size
    // and time.
    EXPECT_EQ(table.computed, 1);

    // Unchanged: one attribute read per photo and one for its root, nothing hashed.
    disk.attributeReads = 0;
    // dirty is cleared so the next pass can show that it left the table unchanged.
    table.dirty = false;
    RunPass(table, disk, request);
    // Two reads: a.jpg and its root.
    EXPECT_EQ(disk.attributeReads, 2);
    EXPECT_EQ(table.computed, 1);
    EXPECT_FALSE(table.dirty);

    disk.files[L"c:\\lib\\b.jpg"] = disk.files[L"c:\\lib\\a.jpg"];
    disk.files.erase(L"c:\\lib\\a.jpg");
    // other.jpg has the same digest but size 101, so it cannot be the lost photo of size 100.
    disk.files[L"c:\\lib\\other.jpg"] = {101, 5, 'a'};
    request.files = {{L"c:\\lib\\other.jpg", 0}, {L"c:\\lib\\B.jpg", 0}, {L"c:\\lib\\huge.jpg", 999}};
    disk.attributeReads = 0;
    const Pass pass = RunPass(table, disk, request);
    // huge.jpg is listed with a known size of 999, not 100, so it is never asked. other.jpg is
    // asked, but its size rules it out before hashing.
    EXPECT_EQ(disk.attributeReads, 4) << "root, a.jpg, the two candidates; a known other size is never asked";
    // The new path keeps the case it was given in the request.
    EXPECT_EQ(pass.moves, (MovePairs{{L"c:\\lib\\a.jpg", L"c:\\lib\\B.jpg"}}));
    EXPECT_EQ(pass.log, (std::vector<std::wstring>{L"走失\tc:\\lib\\a.jpg",
                                                   L"认出\tc:\\lib\\a.jpg" + kArrow + L"c:\\lib\\B.jpg"}));
    // The row stays under a.jpg, now marked lost since kNow, until the move is applied.
    EXPECT_EQ(table.rows.at(L"c:\\lib\\a.jpg").lostSince, kNow) << "the row follows once the move is applied";
    EXPECT_EQ(disk.fingerprinted.back(), L"c:\\lib\\B.jpg") << "only the file of the lost photo's size";
    EXPECT_EQ(table.computed, 2);
    // Another fingerprint was taken and the lost mark changed the table, so it is dirty.
    EXPECT_TRUE(table.dirty);
}

// Every lost row and every new file here share size 100 and digest 'a'. A move is made only when a
// single pairing is left: one lost row with one new file, or a new file whose file name matches
// one of the lost rows.
TEST(TrackerPass, AmbiguousCopiesMoveNothingUntilTheAmbiguityIsGone) {
    struct Case {
        const char* name;
        std::vector<std::wstring> lost;      // tracked, now missing, all one digest
        std::vector<std::wstring> present;   // files of that digest
        MovePairs moves;
        // The decision lines follow the lost lines that the loop below adds to the expected log,
        // one per lost row.
        std::vector<std::wstring> decisions; // log lines after the "走失" ones
    };
    const Case cases[] = {
        {"two lost copies, a third name",
         {L"c:\\lib\\a.jpg", L"c:\\lib\\b.jpg"},
         {L"c:\\lib\\c.jpg"},
         {},
         {L"不确定，没搬（2 条走失记录、1 个新文件指纹相同）\tc:\\lib\\c.jpg"}},
        {"two lost copies, one's name elsewhere",
         {L"c:\\lib\\a.jpg", L"c:\\lib\\b.jpg"},
         {L"c:\\lib\\x\\b.jpg"},
         {{L"c:\\lib\\b.jpg", L"c:\\lib\\x\\b.jpg"}},
         {L"认出（按文件名）\tc:\\lib\\b.jpg" + kArrow + L"c:\\lib\\x\\b.jpg"}},
        {"one lost, two copies",
         {L"c:\\lib\\a.jpg"},
         {L"c:\\lib\\c.jpg", L"c:\\lib\\d.jpg"},
         {},
         {L"不确定，没搬（1 条走失记录、2 个新文件指纹相同）\tc:\\lib\\c.jpg",
          L"不确定，没搬（1 条走失记录、2 个新文件指纹相同）\tc:\\lib\\d.jpg"}},
        {"one lost, the other copy deleted",
         {L"c:\\lib\\a.jpg"},
         {L"c:\\lib\\d.jpg"},
         {{L"c:\\lib\\a.jpg", L"c:\\lib\\d.jpg"}},
         {L"认出\tc:\\lib\\a.jpg" + kArrow + L"c:\\lib\\d.jpg"}},
    };
    for (const Case& c : cases) {
        FakeFiles disk;
        FingerprintTable table;
        // No file list is given up front; the loop adds each present file with its size of 100.
        ScanRequest request{{}, {}, {L"c:\\lib"}};
        std::vector<std::wstring> expectedLog;
        for (const std::wstring& path : c.lost) {
            request.recordedPaths.insert(path);
            // Rows start not lost (lostSince 0), so this pass marks them.
            table.rows[path] = {100, 5, Digest('a'), 0};
            expectedLog.push_back(L"走失\t" + path);
        }
        for (const std::wstring& path : c.present) {
            disk.files[path] = {100, 9, 'a'};
            request.files.emplace_back(path, 100);
        }
        const Pass pass = RunPass(table, disk, request);
        expectedLog.insert(expectedLog.end(), c.decisions.begin(), c.decisions.end());
        EXPECT_EQ(pass.moves, c.moves) << c.name;
        // With two new files, each gets its own undecided line.
        EXPECT_EQ(pass.log, expectedLog) << c.name;
    }
}

// A missing file is only judged while its root answers as a folder. With the root gone, even a row
// lost for 91 days is kept and its lostSince stays as it was, 0 included. With the root present,
// the row is dropped past 90 days.
TEST(TrackerPass, LostRowsWaitForTheirRootAndAreDroppedAfterNinetyDays) {
    struct Case {
        const char* name;
        std::wstring path;
        uint64_t lostSince;
        bool rootPresent;
        bool kept;
        std::vector<std::wstring> log;
    };
    const Case cases[] = {
        {"root absent, newly missing", L"c:\\gone\\a.jpg", 0, false, true, {}},
        {"root absent, 91 days", L"c:\\gone\\a.jpg", kNow - 91 * kDay, false, true, {}},
        {"drive letter absent", L"q:\\a.jpg", kNow - 91 * kDay, false, true, {}},
        {"no root at all", L"relative.jpg", kNow - 91 * kDay, false, true, {}},
        {"root present, 89 days", L"c:\\lib\\a.jpg", kNow - 89 * kDay, true, true, {}},
        {"root present, 91 days", L"c:\\lib\\a.jpg", kNow - 91 * kDay, true, false,
         {L"走失超过 90 天，不再找\tc:\\lib\\a.jpg"}},
        {"lost in the future", L"c:\\lib\\a.jpg", kNow + kDay, true, true, {}},
    };
    // "c:\\gone" is in the request's folders but not in the fake's folders, so it answers as
    // missing. "q:" is not there either.
    for (const Case& c : cases) {
        FakeFiles disk;
        FingerprintTable table;
        table.rows[c.path] = {100, 5, Digest('a'), c.lostSince};
        // The row's own path is its only recorded path, and no files are listed.
        const Pass pass = RunPass(table, disk, {{c.path}, {}, {L"c:\\lib", L"c:\\gone"}});
        EXPECT_EQ(table.rows.contains(c.path), c.kept) << c.name;
        EXPECT_EQ(pass.log, c.log) << c.name;
        if (c.kept) {
            // Kept rows keep their first lost time; a photo still missing on a later pass does not
            // restart the count, and a lost time after now is left alone.
            EXPECT_EQ(table.rows.at(c.path).lostSince, c.lostSince) << c.name;
        }
    }
}

// A single pass over cases that each take a different branch. back.jpg was lost and has returned,
// changed.jpg has a new size, time and digest, cloud.jpg is a placeholder, denied.jpg answers with
// error 5, and lost.jpg is missing. marked.jpg and copy.jpg share lost.jpg's size and digest, and
// unmarked.jpg has a row but no record.
TEST(TrackerPass, ReturnsPlaceholdersErrorsAndRecordsThatWereDropped) {
    FakeFiles disk;
    disk.files[L"c:\\lib\\back.jpg"] = {100, 5, 'a'};
    disk.files[L"c:\\lib\\cloud.jpg"] = {100, 5, 'a', true};
    disk.files[L"c:\\lib\\changed.jpg"] = {200, 6, 'c'};
    disk.files[L"c:\\lib\\copy.jpg"] = {300, 6, 'd'};
    disk.files[L"c:\\lib\\marked.jpg"] = {300, 6, 'd'};
    disk.errors[L"c:\\lib\\denied.jpg"] = 5;
    FingerprintTable table;
    table.rows = {
        {L"c:\\lib\\back.jpg", {100, 5, Digest('a'), kNow - kDay}},
        {L"c:\\lib\\changed.jpg", {200, 5, Digest('b'), 0}},
        {L"c:\\lib\\denied.jpg", {300, 5, Digest('d'), 0}},
        {L"c:\\lib\\lost.jpg", {300, 5, Digest('d'), kNow - kDay}},
        {L"c:\\lib\\unmarked.jpg", {100, 5, Digest('a'), 0}},
    };
    // copy.jpg is listed twice and marked.jpg once more in another case. The expectations below
    // show that each is fingerprinted only once.
    ScanRequest request{{L"c:\\lib\\back.jpg", L"c:\\lib\\changed.jpg", L"c:\\lib\\cloud.jpg", L"c:\\lib\\denied.jpg",
                         L"c:\\lib\\lost.jpg", L"c:\\lib\\marked.jpg"},
                        {{L"C:\\Lib\\Marked.jpg", 0}, {L"c:\\lib\\copy.jpg", 0}, {L"c:\\lib\\copy.jpg", 0}},
                        {L"c:\\lib"}};
    const Pass pass = RunPass(table, disk, request);
    EXPECT_EQ(pass.log, (std::vector<std::wstring>{L"回来了\tc:\\lib\\back.jpg",
                                                   L"认出\tc:\\lib\\lost.jpg" + kArrow + L"c:\\lib\\copy.jpg"}));
    // marked.jpg is a recorded path, so it cannot be lost.jpg's new place, and copy.jpg is the
    // only candidate left.
    EXPECT_EQ(pass.moves, (MovePairs{{L"c:\\lib\\lost.jpg", L"c:\\lib\\copy.jpg"}}))
        << "a photo with records of its own is never the new place of another";
    // A returning photo has its lost mark cleared back to 0.
    EXPECT_EQ(table.rows.at(L"c:\\lib\\back.jpg").lostSince, 0u);
    // A changed size or time makes the pass take the fingerprint again and replace the whole row.
    EXPECT_EQ(table.rows.at(L"c:\\lib\\changed.jpg"), (FingerprintRow{200, 6, Digest('c'), 0}));
    EXPECT_EQ(table.rows.at(L"c:\\lib\\denied.jpg").lostSince, 0u) << "access denied concludes nothing";
    // The placeholder has a record but gets no row, and it does not appear among the fingerprinted
    // paths.
    EXPECT_FALSE(table.rows.contains(L"c:\\lib\\cloud.jpg")) << "a placeholder is never opened";
    // Rows whose path is not among the recorded paths are dropped.
    EXPECT_FALSE(table.rows.contains(L"c:\\lib\\unmarked.jpg")) << "no records, no row";
    EXPECT_EQ(disk.fingerprinted, (std::vector<std::wstring>{L"c:\\lib\\changed.jpg", L"c:\\lib\\marked.jpg",
                                                             L"c:\\lib\\copy.jpg"}));
    // Three fingerprints: changed.jpg, marked.jpg and copy.jpg.
    EXPECT_EQ(table.computed, 3);

    // The copy's fingerprint is cached while its size and time hold.
    table.rows.at(L"c:\\lib\\lost.jpg").lostSince = kNow;
    // lost.jpg is still lost because the move was not applied. copy.jpg keeps its size and time,
    // so its fingerprint is reused and nothing is fingerprinted on the second pass.
    disk.fingerprinted.clear();
    RunPass(table, disk, request);
    EXPECT_TRUE(disk.fingerprinted.empty());
}

// The newer request's recorded paths and folders replace the waiting ones, its files are added
// after the waiting files, and its recordsKnown value wins.
TEST(TrackerPass, AWaitingRequestTakesTheNewestRecordsAndAddsTheFiles) {
    ScanRequest pending{{L"a"}, {{L"c:\\1.jpg", 1}}, {L"c:\\lib"}};
    MergeScanRequest(pending, {{L"b"}, {{L"c:\\2.jpg", 0}}, {L"d:\\lib", L"c:\\open"}});
    EXPECT_EQ(pending.recordedPaths, (std::set<std::wstring>{L"b"}));
    EXPECT_EQ(pending.files, (std::vector<std::pair<std::wstring, uint64_t>>{{L"c:\\1.jpg", 1}, {L"c:\\2.jpg", 0}}));
    EXPECT_EQ(pending.folders, (std::vector<std::wstring>{L"d:\\lib", L"c:\\open"}));
    ScanRequest unread;
    unread.recordsKnown = false;
    MergeScanRequest(pending, unread);
    EXPECT_FALSE(pending.recordsKnown) << "the newest view of the stores wins";
}

// With catalog.txt or edits.txt unread, the recorded paths miss records: no
// row is dropped and no move is decided, though photos are still fingerprinted.
TEST(TrackerPass, WithAStoreUnreadNoRowIsDroppedAndNothingMoves) {
    // favourite.jpg is missing, but its record is in the unread store. new.jpg matches it by size
    // and digest.
    FakeFiles disk;
    disk.files[L"c:\\lib\\new.jpg"] = {100, 5, 'a'};
    disk.files[L"c:\\lib\\edited.jpg"] = {200, 6, 'c'};
    FingerprintTable table;
    table.rows = {
        {L"c:\\lib\\favourite.jpg", {100, 5, Digest('a'), kNow - kDay}},  // its record is in the unread store
        {L"c:\\lib\\old.jpg", {300, 5, Digest('d'), kNow - 91 * kDay}},
    };
    ScanRequest request{{L"c:\\lib\\edited.jpg", L"c:\\lib\\old.jpg"}, {{L"c:\\lib\\new.jpg", 100}}, {L"c:\\lib"}};
    // With the records unknown, the pass cannot tell which rows have records, so it holds back
    // every decision that depends on them.
    request.recordsKnown = false;
    const Pass pass = RunPass(table, disk, request);
    EXPECT_TRUE(pass.moves.empty());
    // No lost lines, no give-up line and no recognised line are written while a store is unread.
    EXPECT_TRUE(pass.log.empty());
    EXPECT_TRUE(table.rows.contains(L"c:\\lib\\favourite.jpg"));
    EXPECT_TRUE(table.rows.contains(L"c:\\lib\\old.jpg")) << "not given up while a store is unread";
    // edited.jpg is fingerprinted all the same, since that needs no decision about records.
    EXPECT_EQ(table.rows.at(L"c:\\lib\\edited.jpg"), (FingerprintRow{200, 6, Digest('c'), 0}));

    // Read again: the same pass prunes, gives up and recognises.
    request.recordsKnown = true;
    // With favourite.jpg recorded again, it is recognised at new.jpg, and old.jpg, lost 91 days
    // under a present root, is dropped.
    request.recordedPaths.insert(L"c:\\lib\\favourite.jpg");
    const Pass known = RunPass(table, disk, request);
    EXPECT_EQ(known.moves, (MovePairs{{L"c:\\lib\\favourite.jpg", L"c:\\lib\\new.jpg"}}));
    EXPECT_FALSE(table.rows.contains(L"c:\\lib\\old.jpg"));
}
