// The file tracker: fingerprints photos and re-attaches marks, albums and edits to
// photos moved or renamed outside the program. Its one thread runs the passes
// (tracker_files.h) and reports decided moves with WM_FILES_MOVED; the UI thread
// re-keys the records and hands the applied moves back so the fingerprint rows
// follow.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/index/tracker_pass.h"

// The heap payload of WM_FILES_MOVED: (old path, new path) pairs.
using MovedFiles = std::vector<std::pair<std::wstring, std::wstring>>;

// What the tracker asks of the layers above it; the shell sets both at start-up.
// The defaults stand for a run without a viewer or a library window.
struct TrackerHooks {
    // The folder the viewer watches, or empty.
    std::wstring (*watchedFolder)() = [] { return std::wstring(); };
    // Records moved to new paths: the library view shows them again when it is open.
    void (*refreshLibraryIfOpen)() = [] {};
};
TrackerHooks& TheTrackerHooks();

// Start once at start-up (a second call does nothing); Stop after the message
// loop: drops waiting work and joins the thread. Requests and deletion notices
// are ignored while the tracker is not started.
void StartFileTracker(HWND window);
void StopFileTracker();
// Applies the moves on the UI thread and frees the list (null is ignored).
void OnTrackerMoves(MovedFiles* moves);
// Re-keys the catalog's marks and the recipes of the moves that may be applied
// (UI thread); the pairs applied, in order. A failed write of edits.txt applies none.
MovePairs MoveRecordsToNewPaths(const MovePairs& pairs);
// On every library change: the index's records become candidates when its
// generation moved on and it is not scanning.
void RequestLibraryScan();
// After the catalog or edits.txt was saved: the records may have changed.
void RequestRecordScan();
// The viewer opened or reloaded a folder: its photos become candidates.
void RequestFolderScan(const std::vector<std::wstring>& paths);
// Photos deleted in the program are neither lost nor given to a copy.
void NotifyPathsDeleted(const std::vector<std::wstring>& paths);

// A request around these candidate files with the current records and folders (UI thread).
ScanRequest BuildScanRequest(std::vector<std::pair<std::wstring, uint64_t>> files);
// Merges the request into the waiting one and wakes the thread.
void SubmitScanRequest(ScanRequest request);

// Test seam: true once nothing waits and no cycle runs, false after the timeout.
bool WaitUntilFileTrackerIdle(DWORD timeoutMs);

// ---- The self-test's reach into the tracker. For a process whose tracker
// thread was never started: everything runs on the calling thread against the
// one table the thread would own.

// One pass over the request, then the decided moves applied to the records
// (MoveRecordsToNewPaths) and to the fingerprint rows; the applied moves.
MovePairs ScanAndApplySync(const ScanRequest& request);
// Photos deleted in the program, told as NotifyPathsDeleted tells the thread:
// remembered, and their fingerprint rows dropped at once.
void NotifyPathsDeletedSync(const std::vector<std::wstring>& paths);
// The path (any case) is remembered as deleted in the program.
bool IsRememberedAsDeleted(const std::wstring& path);
// Forgets the table, its cache and the deleted paths: the next use reads
// fingerprints.txt again.
void ResetTrackerState();
// Reads fingerprints.txt when the table is not loaded yet.
void LoadTrackerFingerprints();
bool HasFingerprintRow(const std::wstring& path);
// A row exists and carries a lost-since time.
bool IsMarkedLost(const std::wstring& path);
// Sets the row's lost-since time to days before now and saves the table; false without a row.
bool BackdateLostSince(const std::wstring& path, int days);
// Puts a row under the path's key and saves the table.
void PutFingerprintRow(const std::wstring& path, const FingerprintRow& row);
// Fingerprints computed since the table was reset.
int32_t ComputedFingerprintCount();
