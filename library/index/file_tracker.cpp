#include "library/index/file_tracker.h"

#include <memory>

// The tracker thread is not built yet: requests are dropped, moves are freed.
void StartFileTracker(HWND) {}
void StopFileTracker() {}
void OnTrackerMoves(MovedFiles* moves) { std::unique_ptr<MovedFiles> owned(moves); }
void RequestLibraryScan() {}
void RequestRecordScan() {}
void RequestFolderScan(const std::vector<std::wstring>&) {}
void NotifyPathsDeleted(const std::vector<std::wstring>&) {}
