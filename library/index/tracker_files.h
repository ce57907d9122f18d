// The tracker pass on the real disk: attribute reads and fingerprints from the
// file system, the time from the system clock, the table loaded and saved, and
// every conclusion written to follow-log.txt. Synchronous: the tracker thread
// calls it, and so does the self-test in a process without that thread.
#pragma once

#include <atomic>

#include "library/index/tracker_pass.h"

// GetFileAttributesExW's answer for the path.
FileAnswer ReadFileAnswer(const std::wstring& path);
TrackerFiles SystemTrackerFiles();
// One pass: moves decided are appended to `moves`; a set stop flag ends it early.
void ScanTrackedFiles(FingerprintTable& table, MovePairs& moves, const ScanRequest& request,
                      const std::atomic<bool>* stop);
