/*
 * Keeps one background thread that owns the fingerprint table and decides which photos moved,
 * while the UI thread applies those moves to the records. The UI thread builds ScanRequests;
 * requests that wait together merge into one, and applied moves or deletions queue as batches.
 * Each cycle the thread takes batches and request under the mutex, applies the batches to its
 * table, scans, and posts decided moves as a heap MovedFiles with WM_FILES_MOVED. OnTrackerMoves
 * re-keys catalog and recipes and queues the applied pairs back as a batch. The Sync functions do
 * the same on the calling thread.
 */
#include "library/index/file_tracker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "base/file_exists.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/worker_threads.h"
#include "edit/engine/edit_store.h"
#include "library/index/fingerprints.h"
#include "library/index/follow_decisions.h"
#include "library/index/follow_log.h"
#include "library/index/follow_log_text.h"
#include "library/index/library_index.h"
#include "library/index/tracker_files.h"
#include "photo/catalog.h"
#include "photo/extensions.h"

namespace {

// Process-wide tracker state; fields are grouped by the thread that may touch them, and the mutex
// guards pending, appliedBatches and busy.
struct FileTracker {
    std::mutex mutex;
    std::condition_variable wake;  // the thread's work, and the end of a cycle for idle waiters
    std::thread thread;
    std::atomic<bool> stop{false};
    bool started = false;  // UI thread only
    HWND owner = nullptr;  // set before the thread starts

    // Guarded by mutex.
    std::optional<ScanRequest> pending;
    std::vector<MovePairs> appliedBatches;
    // True while a cycle works outside the lock, so WaitUntilFileTrackerIdle does not report idle
    // while taken work is still running.
    bool busy = false;  // a cycle runs

    // UI thread only.
    int32_t lastLibraryGeneration = 0;
    bool libraryGenerationSeen = false;
    // Paths deleted in the program, looked up by lower-cased path; PlanRecordMoves reads it and
    // RememberDeletedPaths extends it.
    std::set<std::wstring> deletedPaths;

    // Tracker thread only (while it runs).
    FingerprintTable table;

    // A process that ends without StopFileTracker must not abort on a joinable thread.
    ~FileTracker() {
        // Detaching at static destruction avoids std::thread's destructor calling std::terminate
        // on a joinable thread.
        if (thread.joinable()) thread.detach();
    }
};

FileTracker& Tracker() {
    static FileTracker tracker;
    return tracker;
}

// One cycle's work outside the lock. Anything thrown (memory running out) ends
// the cycle; what it took is freed on the way out.
void RunCycle(FileTracker& tracker, std::vector<MovePairs>& batches, std::optional<ScanRequest>& request) {
    try {
        // Batches go first, so the table reflects moves and deletions already applied before the
        // scan compares against it; a cycle woken only by batches returns after them.
        for (const MovePairs& batch : batches) ApplyMovesToFingerprints(tracker.table, batch);
        if (!request) return;
        auto moves = std::make_unique<MovedFiles>();
        ScanTrackedFiles(tracker.table, *moves, *request, &tracker.stop);
        if (moves->empty() || tracker.stop) return;
        // Ownership passes to the message only when PostMessageW succeeds, and OnTrackerMoves
        // frees it; on failure the unique_ptr still owns the list and frees it here.
        if (PostMessageW(tracker.owner, WM_FILES_MOVED, 0, reinterpret_cast<LPARAM>(moves.get()))) moves.release();
    } catch (const std::exception&) {
    }
}

void FileTrackerThread(FileTracker* tracker) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    for (;;) {
        std::vector<MovePairs> batches;
        std::optional<ScanRequest> request;
        {
            std::unique_lock lock(tracker->mutex);
            // Stop is tested before taking work, so anything still queued at shutdown is dropped.
            tracker->wake.wait(lock, [tracker] {
                return tracker->stop || tracker->pending || !tracker->appliedBatches.empty();
            });
            if (tracker->stop) return;
            // Swapping empties the shared queue and request under the lock, so work submitted
            // during the cycle waits for the next one, while busy keeps the idle test false in
            // between.
            batches.swap(tracker->appliedBatches);
            request.swap(tracker->pending);
            tracker->busy = true;
        }
        RunCycle(*tracker, batches, request);
        {
            std::lock_guard lock(tracker->mutex);
            tracker->busy = false;
        }
        // Wakes idle waiters; the thread itself rechecks its predicate before sleeping, so work
        // queued during the cycle is not missed.
        tracker->wake.notify_all();
    }
}

void AddAppliedBatch(FileTracker& tracker, MovePairs batch) {
    {
        std::lock_guard lock(tracker.mutex);
        tracker.appliedBatches.push_back(std::move(batch));
    }
    tracker.wake.notify_all();
}

}  // namespace

TrackerHooks& TheTrackerHooks() {
    static TrackerHooks hooks;
    return hooks;
}

// All state, the table included, is reset before the thread exists, so the thread reads it without
// the lock; started stays false when TryStartThread refuses, and every request is then ignored.
void StartFileTracker(HWND window) {
    FileTracker& tracker = Tracker();
    if (tracker.started) return;
    tracker.owner = window;
    tracker.stop = false;
    tracker.pending.reset();
    tracker.appliedBatches.clear();
    tracker.busy = false;
    tracker.libraryGenerationSeen = false;
    tracker.deletedPaths.clear();
    tracker.table = FingerprintTable{};
    // A refused thread leaves the tracker off for this run: files are not followed, nothing else stops.
    if (!TryStartThread(tracker.thread, [&tracker] { FileTrackerThread(&tracker); })) return;
    tracker.started = true;
}

void StopFileTracker() {
    FileTracker& tracker = Tracker();
    if (!tracker.started) return;
    {
        std::lock_guard lock(tracker.mutex);
        // Setting stop under the mutex keeps the thread from testing its predicate between the
        // store and the notify and then sleeping for good.
        tracker.stop = true;
    }
    tracker.wake.notify_all();
    tracker.thread.join();
    tracker.started = false;
    tracker.pending.reset();
    tracker.appliedBatches.clear();
    tracker.busy = false;
}

bool WaitUntilFileTrackerIdle(DWORD timeoutMs) {
    FileTracker& tracker = Tracker();
    std::unique_lock lock(tracker.mutex);
    // Woken at each cycle end or queue change; true once nothing is busy, pending or queued, false
    // when timeoutMs passes first.
    return tracker.wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&tracker] {
        return !tracker.busy && !tracker.pending && tracker.appliedBatches.empty();
    });
}

// Records are the marked and edited paths, folders are the catalog's plus the watched one;
// recordsKnown is false when the catalog or the edit store could not be read.
ScanRequest BuildScanRequest(std::vector<std::pair<std::wstring, uint64_t>> files) {
    FileTracker& tracker = Tracker();
    ScanRequest request;
    const Catalog& catalog = TheCatalog();
    catalog.CollectMarkedPaths(request.recordedPaths);
    CollectEditedPaths(request.recordedPaths);
    request.folders = catalog.folders;
    request.recordsKnown = !catalog.readFailed && !TheEditStore().Unreadable();
    std::wstring watched = TheTrackerHooks().watchedFolder();
    if (!watched.empty()) request.folders.push_back(std::move(watched));
    request.files = std::move(files);
    // A deletion undone: the photo is tracked again.
    std::erase_if(tracker.deletedPaths, [](const std::wstring& path) { return PathExists(path); });
    return request;
}

void SubmitScanRequest(ScanRequest request) {
    FileTracker& tracker = Tracker();
    if (!tracker.started) return;
    {
        std::lock_guard lock(tracker.mutex);
        // A request arriving while another waits merges into it, so one cycle serves both.
        if (tracker.pending)
            MergeScanRequest(*tracker.pending, std::move(request));
        else
            tracker.pending = std::move(request);
    }
    tracker.wake.notify_all();
}

void RequestLibraryScan() {
    FileTracker& tracker = Tracker();
    if (!tracker.started) return;
    LibraryIndex& index = TheLibraryIndex();
    // Skips while the index scans, when it is empty, and when its generation equals the last one
    // submitted; e.g. generations 5 then 5 submit once, 5 then 6 submit twice.
    if (index.IsScanning()) return;
    int32_t generation = 0;
    const std::vector<LibraryRecord> records = index.Snapshot(&generation);
    if (records.empty()) return;
    if (tracker.libraryGenerationSeen && generation == tracker.lastLibraryGeneration) return;
    tracker.libraryGenerationSeen = true;
    tracker.lastLibraryGeneration = generation;
    std::vector<std::pair<std::wstring, uint64_t>> files;
    files.reserve(records.size());
    for (const LibraryRecord& record : records) files.emplace_back(record.path, record.size);
    SubmitScanRequest(BuildScanRequest(std::move(files)));
}

void RequestRecordScan() {
    if (!Tracker().started) return;
    SubmitScanRequest(BuildScanRequest({}));
}

void RequestFolderScan(const std::vector<std::wstring>& paths) {
    if (!Tracker().started) return;
    std::vector<std::pair<std::wstring, uint64_t>> files;
    for (const std::wstring& path : paths) {
        if (IsSupportedImage(path)) files.emplace_back(path, 0);
    }
    SubmitScanRequest(BuildScanRequest(std::move(files)));
}

MovePairs MoveRecordsToNewPaths(const MovePairs& pairs) {
    RecordQueries queries;
    queries.hasRecords = [](const std::wstring& path) {
        return TheCatalog().IsMarked(path) || TheEditStore().Has(path);
    };
    queries.exists = PathExists;
    std::vector<std::wstring> log;
    // PlanRecordMoves picks the pairs that may move from records, existence and deleted paths, and
    // fills the log lines appended below.
    MovePairs applied = PlanRecordMoves(pairs, Tracker().deletedPaths, queries, log);
    for (const std::wstring& line : log) AppendFollowLog(line);
    if (applied.empty()) return applied;
    Catalog& catalog = TheCatalog();
    // One store never moves without the other: with catalog.txt unread its
    // marks cannot follow, so nothing moves.
    if (catalog.readFailed) {
        AppendFollowLog(FollowCatalogUnreadText());
        return {};
    }
    // The recipes first: when edits.txt cannot be written (or was not read)
    // nothing moves, so the photos stay lost and a later pass tries again.
    if (TheEditStore().RenamePaths(applied) < 0) {
        AppendFollowLog(FollowEditsNotWrittenText());
        return {};
    }
    const CatalogContent before = catalog;
    bool changed = false;
    // With changed on the right, RenamePath runs for every pair.
    for (const auto& [oldPath, newPath] : applied) changed = catalog.RenamePath(oldPath, newPath) || changed;
    if (!changed || catalog.Save()) return applied;
    // The marks were not written: the recipes go back to their old paths, so
    // both stores stay on the old paths and a later pass tries again.
    MovePairs back;
    // Reversed and swapped pairs undo the renames; e.g. a to b then b to c goes back as c to b
    // then b to a.
    for (auto pair = applied.rbegin(); pair != applied.rend(); ++pair) back.emplace_back(pair->second, pair->first);
    if (TheEditStore().RenamePaths(back) < 0) {
        // The recipes are on the new paths for good: the marks stay with them
        // in memory, and the next catalog save writes them.
        AppendFollowLog(FollowMovedBackFailedText());
        return applied;
    }
    static_cast<CatalogContent&>(catalog) = before;
    AppendFollowLog(FollowCatalogNotWrittenText());
    return {};
}

void OnTrackerMoves(MovedFiles* moves) {
    std::unique_ptr<MovedFiles> owned(moves);
    if (!owned) return;
    MovePairs applied = MoveRecordsToNewPaths(*owned);
    if (applied.empty()) return;
    FileTracker& tracker = Tracker();
    // Queuing the applied pairs lets the thread re-key its own fingerprint rows; skipped once the
    // tracker has stopped.
    if (tracker.started) AddAppliedBatch(tracker, std::move(applied));
    TheTrackerHooks().refreshLibraryIfOpen();
    if (tracker.owner) InvalidateRect(tracker.owner, nullptr, FALSE);
}

void NotifyPathsDeleted(const std::vector<std::wstring>& paths) {
    FileTracker& tracker = Tracker();
    if (!tracker.started || paths.empty()) return;
    // RememberDeletedPaths records the paths and returns a batch the thread applies to its table
    // like applied moves.
    AddAppliedBatch(tracker, RememberDeletedPaths(paths, tracker.deletedPaths));
}

MovePairs ScanAndApplySync(const ScanRequest& request) {
    FileTracker& tracker = Tracker();
    MovePairs decided;
    ScanTrackedFiles(tracker.table, decided, request, nullptr);
    if (decided.empty()) return {};
    MovePairs applied = MoveRecordsToNewPaths(decided);
    if (!applied.empty()) ApplyMovesToFingerprints(tracker.table, applied);
    return applied;
}

void NotifyPathsDeletedSync(const std::vector<std::wstring>& paths) {
    FileTracker& tracker = Tracker();
    ApplyMovesToFingerprints(tracker.table, RememberDeletedPaths(paths, tracker.deletedPaths));
}

bool IsRememberedAsDeleted(const std::wstring& path) { return Tracker().deletedPaths.contains(ToLowerPath(path)); }

void ResetTrackerState() {
    FileTracker& tracker = Tracker();
    tracker.table = FingerprintTable{};
    tracker.deletedPaths.clear();
    tracker.libraryGenerationSeen = false;
}

void LoadTrackerFingerprints() { LoadFingerprints(Tracker().table); }

bool HasFingerprintRow(const std::wstring& path) { return Tracker().table.rows.contains(ToLowerPath(path)); }

bool IsMarkedLost(const std::wstring& path) {
    const FingerprintRows& rows = Tracker().table.rows;
    auto row = rows.find(ToLowerPath(path));
    return row != rows.end() && row->second.lostSince != 0;
}

bool BackdateLostSince(const std::wstring& path, int days) {
    FingerprintTable& table = Tracker().table;
    auto row = table.rows.find(ToLowerPath(path));
    if (row == table.rows.end()) return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const uint64_t nowValue = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 864000000000 is one day in 100-nanosecond FILETIME units (86400 s times 10^7); e.g. days 2
    // moves lostSince back 1728000000000 units.
    const uint64_t back = static_cast<uint64_t>(days) * 864000000000ull;
    // Clamps to 1 rather than 0 when the days reach past the FILETIME epoch, since IsMarkedLost
    // reads 0 as not lost.
    row->second.lostSince = nowValue > back ? nowValue - back : 1;
    SaveFingerprints(table);
    return true;
}

void PutFingerprintRow(const std::wstring& path, const FingerprintRow& row) {
    FingerprintTable& table = Tracker().table;
    table.rows.insert_or_assign(ToLowerPath(path), row);
    SaveFingerprints(table);
}

int32_t ComputedFingerprintCount() { return Tracker().table.computed; }
