// The fingerprints of tracked photos without any file or thread: the rows, the
// blocks a fingerprint samples, the bytes of fingerprints.txt, and the re-keying
// of rows for photos moved or deleted in the program. Plain C++: the bytes are
// whatever a file may hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One tracked photo, as it was when its fingerprint was taken.
struct FingerprintRow {
    uint64_t size = 0;
    uint64_t lastWrite = 0;   // FILETIME
    std::string fingerprint;  // 64 lower-case hex digits
    uint64_t lostSince = 0;   // UTC FILETIME of the first pass that missed it; 0 while present
    bool operator==(const FingerprintRow&) const = default;
};

// Key: the photo's path lower-cased (ToLowerPath).
using FingerprintRows = std::map<std::wstring, FingerprintRow>;

// A candidate file's fingerprint, valid while its size and time are unchanged.
struct CachedFingerprint {
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    std::string fingerprint;
};

// The process's one table, used by the tracker thread only (or by the self-test
// in a process without that thread), so it has no lock.
struct FingerprintTable {
    FingerprintRows rows;
    int32_t computed = 0;     // fingerprints computed since start
    bool loaded = false;      // the file is read once per process
    bool readFailed = false;  // the file is there but was not read: never written this run
    bool dirty = false;
    std::unordered_map<std::wstring, CachedFingerprint> hashCache;  // candidates without records
};

// Up to this size a file is hashed whole; beyond it, three blocks of
// kFingerprintBlockBytes: the first, the one centred on the middle, the last.
inline constexpr uint64_t kWholeFileFingerprintBytes = 0x30000;
inline constexpr uint64_t kFingerprintBlockBytes = 0x10000;
// The hash cache is emptied when it holds more than this many before an entry is added.
inline constexpr size_t kMaxCachedFingerprints = 5000;

struct FingerprintBlock {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const FingerprintBlock&) const = default;
};
// The parts of a file of this size that its fingerprint hashes, in order (after
// the size itself as 8 little-endian bytes).
std::vector<FingerprintBlock> FingerprintBlocks(uint64_t size);
// The 8 bytes of the size that start every fingerprint's hashed data.
std::string FingerprintSizeBytes(uint64_t size);
// 64 lower-case hex digits: the only form a fingerprint is kept in.
bool IsFingerprintText(std::string_view text);

// The longest path Windows opens. A row's line is its path, four numbers of at
// most 20 digits, the digest and four TABs: every row that loads can be written
// again, and a longer line was never written by this program.
inline constexpr size_t kMaxFingerprintPathUnits = 32767;
inline constexpr size_t kMaxFingerprintLineUnits = kMaxFingerprintPathUnits + 3 * 20 + 64 + 20 + 4;

// The rows of the file's lines: "#" lines, empty lines and damaged lines (fewer
// than five TAB-separated fields, an empty or over-long path, a fourth field that
// is not 64 hex digits) are skipped; numbers are read from the start of their field; of
// two rows with the same key in any case, the later wins.
FingerprintRows FingerprintRowsFromLines(const std::vector<std::wstring>& lines);
// The whole file: nothing when the bytes are unreadable as a store (invalid
// UTF-8, an over-long line), which is then never written back.
std::optional<FingerprintRows> FingerprintRowsFromBytes(std::string_view bytes);
// BOM, the header line, then one row per key in order, CR LF line ends; nothing
// when a key cannot be written as one line that reads back as itself.
std::optional<std::string> FingerprintsFileBytes(const FingerprintRows& rows);

// The last-write time (FILETIME) of the file at a path; nothing when it cannot
// be read or names a folder.
using LastWriteLookup = std::function<std::optional<uint64_t>(const std::wstring& path)>;
// For each (old path, new path) pair in order: an old path without a row is
// skipped; an empty new path drops the row (deleted in the program); otherwise
// the row moves to the new path's key, replacing any row there, with lost-since
// 0 and the new file's last-write time when it can be read. Size and fingerprint
// travel unchanged. True when a row changed.
bool RekeyFingerprintRows(FingerprintRows& rows, const std::vector<std::pair<std::wstring, std::wstring>>& pairs,
                          const LastWriteLookup& lastWriteAt);

// Keeps a candidate's fingerprint, emptying the cache first when it is full.
void RememberCandidateFingerprint(FingerprintTable& table, const std::wstring& key, CachedFingerprint entry);
