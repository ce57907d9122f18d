// The folder watcher of the opened folder and the refresh it triggers: a
// background thread collects the changed paths of the watched folder and posts
// WM_FOLDER_CHANGED; 400 ms after the last one (timer 4) OnFolderRefresh lists
// the folder anew, keeps the current photo when it still exists and reloads the
// photo on screen only when it changed. The record walk and the refresh plan are
// pure functions. Also the drive probe start-up uses to size the decode pool.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "photo/photo_entry.h"

// Restarts the watcher on folder; pending changes are dropped.
void StartFolderWatch(const std::wstring& folder);
// Stops and joins the watcher; pending changes are dropped.
void StopFolderWatch();
// Waits until the watcher has issued its first read, from when on every change in
// the folder is seen; false when none runs or it could not start in time. UI thread only.
bool WaitForFolderWatchReady(DWORD timeoutMs);
// The watched folder; empty when none. UI thread only.
std::wstring WatchedFolderPath();
// Queues paths as changed and posts WM_FOLDER_CHANGED.
void NotifyPathsChanged(const std::vector<std::wstring>& paths);
// The path the next refresh selects when it is listed (set by the undo of a
// deletion); emptied by every refresh.
std::wstring& PendingSelectPath();
// Rebuilds the photo list after changes (timer 4).
void OnFolderRefresh();
// Takes the pending change set (for the refresh and for tests).
std::set<std::wstring> TakePendingFolderChanges();

// True when the drive holding the path reports a seek penalty (a rotating disk).
// Network and relative paths, and drives that cannot answer, count as false.
bool DriveHasSeekPenalty(const std::wstring& path);
// The "\\.\X:" device of the drive holding the path, or empty for paths without a
// drive letter.
std::wstring DriveDeviceOfPath(const std::wstring& path);

// --- Pure halves ---

// Adds prefix + file name of every FILE_NOTIFY_INFORMATION record that lies
// wholly within the byteCount bytes the read returned; "*" for a byte count of
// 0 (the system's buffer overflowed). A record or offset that would run past the
// bytes ends the walk.
void CollectNotifyRecords(const uint8_t* buffer, size_t byteCount, const std::wstring& prefix,
                          std::set<std::wstring>& out);

struct FolderRefreshPlan {
    bool refresh = false;                // false: the changes touch no photo
    std::vector<PhotoEntry> list;
    int current = -1;
    bool reload = false;                 // the photo on screen must be shown anew
    std::set<std::wstring> changed;      // for the decode pool
    std::vector<std::wstring> scanPaths; // for the file tracker
    std::map<int, int> stripMoves;       // old index -> new index of kept strip bitmaps
};

struct FolderRefreshSources {
    std::function<std::vector<PhotoEntry>()> buildList;          // the watched folder listed anew
    std::function<bool(const std::wstring& path)> exists;
    std::function<bool(const std::wstring& path)> isPhoto;       // supported image extension
};

FolderRefreshPlan PlanFolderRefresh(const std::set<std::wstring>& changes, const std::vector<PhotoEntry>& oldList,
                                    int oldCurrent, const std::wstring& pendingSelect,
                                    const FolderRefreshSources& sources);
