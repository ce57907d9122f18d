// One pass of the file tracker over the fingerprint table, without the thread
// and without touching the disk itself: every attribute read and fingerprint
// goes through TrackerFiles, and the time comes in, so the pass is tested with
// a table of answers (placeholders, access denied, absent drives) that no test
// machine can produce. Loading and saving the table is the caller's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/index/fingerprint_table.h"
#include "library/index/follow_decisions.h"

// What an attribute read said about a path.
struct FileAnswer {
    enum class Kind {
        File,
        Folder,
        Missing,  // no such file or path (errors 2 and 3)
        Unknown,  // any other error (access denied, device not ready): concludes nothing
    };
    Kind kind = Kind::Unknown;
    uint64_t size = 0;
    uint64_t lastWrite = 0;   // FILETIME
    bool placeholder = false;  // a cloud file that reading would download
};

// The answer for GetFileAttributesExW's result: ok, the attributes, size and
// time it gave, and the last error when it failed.
FileAnswer FileAnswerOf(bool ok, uint32_t attributes, uint64_t size, uint64_t lastWrite, uint32_t error);

struct TrackerFiles {
    std::function<FileAnswer(const std::wstring& path)> attributes;
    // As ComputeFingerprint: false when the file cannot be fingerprinted.
    std::function<bool(const std::wstring& path, uint64_t& size, std::string& fingerprint)> fingerprint;
};

// One unit of tracker work.
struct ScanRequest {
    std::set<std::wstring> recordedPaths;                      // lower-cased paths carrying records
    std::vector<std::pair<std::wstring, uint64_t>> files;      // candidates, size 0 when not known
    std::vector<std::wstring> folders;                         // library folders, then the watched one
    // False while catalog.txt or edits.txt could not be read: recordedPaths
    // then misses records, so no row is dropped and no move is decided, lest
    // one store move without the other.
    bool recordsKnown = true;
};

// A request that arrives while another waits joins it: the newest view of the
// records and folders wins, the candidate files add up.
void MergeScanRequest(ScanRequest& pending, ScanRequest incoming);

// A missing photo is given up after this long with its root present (100 ns units).
inline constexpr uint64_t kGiveUpLostAfter = 90ull * 24 * 60 * 60 * 10000000;

// Drops rows no longer carrying records (only while the records are known),
// marks tracked photos lost or back,
// fingerprints new and changed ones, and matches lost photos against the
// request's files of the same size. Decided moves are appended to `moves`,
// follow-log event texts to `log`; the table is marked dirty when rows change.
// A set stop flag ends the pass early.
void RunTrackerPass(FingerprintTable& table, const ScanRequest& request, uint64_t now, const TrackerFiles& files,
                    const std::atomic<bool>* stop, MovePairs& moves, std::vector<std::wstring>& log);
