/*
 * Carries out one tracker pass, with every disk read going through TrackerFiles. RunTrackerPass
 * first drops rows whose paths no longer carry records. CheckPresence then marks recorded photos
 * lost or back and refingerprints changed ones. MatchLost fingerprints candidate files that have a
 * lost row's size and hands each group of equal fingerprints to DecideMoves. All three steps share
 * the table and set table.dirty when its rows change, and the stop flag is checked once per path.
 */
#include "library/index/tracker_pass.h"

#include <iterator>
#include <map>

#include "base/path.h"
#include "library/index/follow_log_text.h"
#include "library/index/scan_rules.h"

namespace {

constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

// Whether each library root is there, asked once per pass.
class RootPresence {
public:
    explicit RootPresence(const TrackerFiles& files) : files_(files) {}
    // Each root is read once per pass and then cached, so many photos on one absent drive cost a
    // single read. An empty root counts as absent.
    bool IsPresent(const std::wstring& root) {
        if (root.empty()) return false;
        auto found = known_.find(root);
        if (found != known_.end()) return found->second;
        const bool present = files_.attributes(root).kind == FileAnswer::Kind::Folder;
        known_.emplace(root, present);
        return present;
    }

private:
    const TrackerFiles& files_;
    std::map<std::wstring, bool> known_;
};

void CheckPresence(FingerprintTable& table, const ScanRequest& request, uint64_t now, const TrackerFiles& files,
                   const std::atomic<bool>* stop, std::vector<std::wstring>& log) {
    RootPresence roots(files);
    for (const std::wstring& path : request.recordedPaths) {
        if (Stopped(stop)) return;
        // Photos under an absent root are skipped, so an unplugged drive marks nothing lost and
        // gives nothing up.
        if (!roots.IsPresent(LibraryRootOf(path, request.folders))) continue;
        const FileAnswer answer = files.attributes(path);
        auto row = table.rows.find(path);
        if (answer.kind == FileAnswer::Kind::File) {
            if (row != table.rows.end() && row->second.lostSince != 0) {
                row->second.lostSince = 0;
                table.dirty = true;
                log.push_back(FollowBackText(path));
            }
            // When size and last-write time are unchanged, the stored fingerprint stands and the
            // file is not read.
            if (row != table.rows.end() && row->second.size == answer.size && row->second.lastWrite == answer.lastWrite)
                continue;
            if (answer.placeholder) continue;
            // Counted before the attempt. A failed fingerprint leaves the values of any existing
            // row unchanged.
            ++table.computed;
            FingerprintRow fresh;
            if (!files.fingerprint(path, fresh.size, fresh.fingerprint)) continue;
            fresh.lastWrite = answer.lastWrite;
            table.rows.insert_or_assign(path, std::move(fresh));
            table.dirty = true;
        } else if (answer.kind == FileAnswer::Kind::Folder || answer.kind == FileAnswer::Kind::Missing) {
            if (row == table.rows.end()) continue;  // never fingerprinted: not tracked
            // The first miss stamps the row with now. Later misses give the row up only after
            // kGiveUpLostAfter and only while records are known. The lostSince < now test keeps a
            // clock set back from wrapping the unsigned difference. E.g. a row lost at T is erased
            // by a pass at T plus 91 days.
            if (row->second.lostSince == 0) {
                row->second.lostSince = now;
                table.dirty = true;
                log.push_back(FollowLostText(path));
            } else if (request.recordsKnown && row->second.lostSince < now &&
                       now - row->second.lostSince > kGiveUpLostAfter) {
                log.push_back(FollowGaveUpText(path));
                table.rows.erase(row);
                table.dirty = true;
            }
        }
    }
}

struct MatchGroup {
    std::vector<std::wstring> lost;
    std::vector<std::wstring> candidates;
};

// One candidate may match several lost rows, and one lost row may match several candidates, so
// repeats are kept out of the lists.
void AddOnce(std::vector<std::wstring>& list, const std::wstring& value) {
    for (const std::wstring& present : list)
        if (present == value) return;
    list.push_back(value);
}

void MatchLost(FingerprintTable& table, const ScanRequest& request, const TrackerFiles& files,
               const std::atomic<bool>* stop, MovePairs& moves, std::vector<std::wstring>& log) {
    // By size, each size's rows in path order (the map's order).
    std::map<uint64_t, std::vector<const std::pair<const std::wstring, FingerprintRow>*>> lostBySize;
    for (const auto& entry : table.rows)
        if (entry.second.lostSince != 0) lostBySize[entry.second.size].push_back(&entry);
    if (lostBySize.empty()) return;

    std::map<std::string, MatchGroup> groups;  // by fingerprint text
    std::set<std::wstring> handled;
    for (const auto& [path, knownSize] : request.files) {
        if (Stopped(stop)) return;
        // Lower-cased like recordedPaths, so the same file listed twice in different case is read
        // only once.
        const std::wstring key = ToLowerPath(path);
        // A photo that carries records is never taken as the new place of another.
        if (request.recordedPaths.contains(key) || !handled.insert(key).second) continue;
        // Size 0 means unknown, so only a known size can rule a file out without reading it.
        if (knownSize != 0 && !lostBySize.contains(knownSize)) continue;  // no disk access at all
        const FileAnswer answer = files.attributes(path);
        if (answer.kind != FileAnswer::Kind::File || answer.placeholder) continue;
        auto sameSize = lostBySize.find(answer.size);
        if (sameSize == lostBySize.end()) continue;

        std::string fingerprint;
        // A cached candidate fingerprint is reused only while its size and last-write time still
        // match.
        auto cached = table.hashCache.find(key);
        if (cached != table.hashCache.end() && cached->second.size == answer.size &&
            cached->second.lastWrite == answer.lastWrite) {
            fingerprint = cached->second.fingerprint;
        } else {
            ++table.computed;
            uint64_t size = 0;
            if (!files.fingerprint(path, size, fingerprint) || size != answer.size) continue;
            RememberCandidateFingerprint(table, key, {answer.size, answer.lastWrite, fingerprint});
        }
        for (const auto* row : sameSize->second) {
            if (row->second.fingerprint != fingerprint) continue;
            MatchGroup& group = groups[fingerprint];
            AddOnce(group.lost, row->first);
            AddOnce(group.candidates, path);
        }
    }
    // Moves are decided only after all candidates have been seen, so each group's lists are
    // complete.
    for (const auto& [fingerprint, group] : groups) DecideMoves(group.lost, group.candidates, moves, log);
}

}  // namespace

// Errors 2 and 3 mean the path is gone; any other error leaves the kind Unknown. On success the
// folder bit decides the kind, e.g. attributes 0x10 give Folder.
FileAnswer FileAnswerOf(bool ok, uint32_t attributes, uint64_t size, uint64_t lastWrite, uint32_t error) {
    FileAnswer answer;
    if (!ok) {
        answer.kind = error == kFileNotFound || error == kPathNotFound ? FileAnswer::Kind::Missing
                                                                      : FileAnswer::Kind::Unknown;
        return answer;
    }
    answer.kind = attributes & kFolderAttribute ? FileAnswer::Kind::Folder : FileAnswer::Kind::File;
    answer.size = size;
    answer.lastWrite = lastWrite;
    answer.placeholder = IsCloudPlaceholder(attributes);
    return answer;
}

void RunTrackerPass(FingerprintTable& table, const ScanRequest& request, uint64_t now, const TrackerFiles& files,
                    const std::atomic<bool>* stop, MovePairs& moves, std::vector<std::wstring>& log) {
    // With a store unread, a path missing from the request may still carry
    // records: its row stays, and no lost photo is handed on.
    for (auto row = table.rows.begin(); request.recordsKnown && row != table.rows.end();) {
        if (request.recordedPaths.contains(row->first)) {
            ++row;
        } else {
            row = table.rows.erase(row);
            table.dirty = true;
        }
    }
    // This step runs even when records are unknown, so lost and back are still logged; only giving
    // up and matching wait for known records.
    CheckPresence(table, request, now, files, stop, log);
    if (request.recordsKnown && !Stopped(stop)) MatchLost(table, request, files, stop, moves, log);
}

void MergeScanRequest(ScanRequest& pending, ScanRequest incoming) {
    pending.recordedPaths = std::move(incoming.recordedPaths);
    pending.folders = std::move(incoming.folders);
    pending.recordsKnown = incoming.recordsKnown;
    pending.files.insert(pending.files.end(), std::make_move_iterator(incoming.files.begin()),
                         std::make_move_iterator(incoming.files.end()));
}
