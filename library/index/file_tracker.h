// The file tracker: fingerprints photos and re-attaches marks, albums and edits to
// photos moved or renamed outside the program. Reports with WM_FILES_MOVED.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// The heap payload of WM_FILES_MOVED: (old path, new path) pairs.
using MovedFiles = std::vector<std::pair<std::wstring, std::wstring>>;

void StartFileTracker(HWND window);
void StopFileTracker();
// Applies the moves on the UI thread and frees the list (null is ignored).
void OnTrackerMoves(MovedFiles* moves);
void RequestLibraryScan();
void RequestRecordScan();
void RequestFolderScan(const std::vector<std::wstring>& paths);
void NotifyPathsDeleted(const std::vector<std::wstring>& paths);
