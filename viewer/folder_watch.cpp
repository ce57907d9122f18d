/*
 * Watches one folder on a background thread with overlapped ReadDirectoryChangesW and turns its
 * notifications into a refresh of the viewer's photo list. The thread adds changed paths to a
 * mutex-guarded pending set and posts WM_FOLDER_CHANGED. On the UI thread, OnFolderRefresh takes
 * the whole set and lets the pure PlanFolderRefresh choose the new list, current index, thumbnail
 * moves and whether to reload, then applies that plan. A "*" entry in the set means notifications
 * were lost and forces a full rescan. StartFolderWatch always stops the previous watcher first,
 * and stopping also clears the pending changes and the refresh timer.
 */
#include "viewer/folder_watch.h"

#include <windows.h>
#include <shlwapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "ui/draw.h"
#include "base/file_exists.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "library/index/file_tracker.h"
#include "photo/extensions.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/deletion.h"
#include "viewer/navigation.h"
#include "viewer/timing_log.h"
#include "viewer/view_transform.h"

namespace {

// When more changes arrive than fit here, the read completes with zero bytes, which
// CollectNotifyRecords turns into "*".
constexpr DWORD kChangeBufferBytes = 32768;
// Attribute or security changes alone wake nothing; only names, sizes and write times do.
constexpr DWORD kChangeFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// The watcher thread and the UI thread both touch g_pending, so every access takes this mutex.
std::mutex g_pendingMutex;
std::set<std::wstring> g_pending;  // guarded by g_pendingMutex

// UI thread only.
struct Watcher {
    std::thread thread;
    UniqueHandle stopEvent;
    UniqueHandle readyEvent;  // set once the first read is issued
    std::wstring folder;
    std::wstring pendingSelect;
};
Watcher& TheWatcher() {
    static Watcher watcher;
    return watcher;
}

struct WatcherStart {
    std::wstring folder;
    HWND window = nullptr;
    HANDLE stopEvent = nullptr;  // owned by the UI thread, which joins before closing it
    HANDLE readyEvent = nullptr; // likewise
};

void AddPending(const std::set<std::wstring>& paths) {
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    g_pending.insert(paths.begin(), paths.end());
}

void WatchFolderLoop(const WatcherStart& start) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory handle, and FILE_FLAG_OVERLAPPED
    // lets the read be waited on together with the stop event.
    UniqueHandle folder(CreateFileW(start.folder.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    // Any setup failure ends the thread quietly. readyEvent is then never set, so
    // WaitForFolderWatchReady times out.
    if (!folder) return;
    UniqueHandle readEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!readEvent) return;
    std::wstring prefix = start.folder;
    if (prefix.empty() || prefix.back() != L'\\') prefix += L'\\';
    std::vector<DWORD> buffer(kChangeBufferBytes / sizeof(DWORD));  // DWORD-aligned
    OVERLAPPED overlapped{};
    overlapped.hEvent = readEvent.get();
    // FALSE watches only the folder itself, not its subfolders.
    auto issue = [&] {
        return ReadDirectoryChangesW(folder.get(), buffer.data(), kChangeBufferBytes, FALSE, kChangeFilter, nullptr,
                                     &overlapped, nullptr) != 0;
    };
    if (!issue()) return;
    // Ready is signalled only once the first read is queued, so a change made after a successful
    // wait is caught.
    SetEvent(start.readyEvent);
    for (;;) {
        HANDLE waits[2] = {start.stopEvent, readEvent.get()};
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        DWORD bytes = 0;
        // On stop, or on a failed wait, the read is cancelled and waited for, so the kernel no
        // longer writes into the buffer and OVERLAPPED on this stack after return.
        if (which != WAIT_OBJECT_0 + 1) {
            CancelIoEx(folder.get(), &overlapped);
            GetOverlappedResult(folder.get(), &overlapped, &bytes, TRUE);
            return;
        }
        if (!GetOverlappedResult(folder.get(), &overlapped, &bytes, FALSE)) return;
        std::set<std::wstring> changes;
        CollectNotifyRecords(reinterpret_cast<const uint8_t*>(buffer.data()), std::min<DWORD>(bytes, kChangeBufferBytes),
                             prefix, changes);
        AddPending(changes);
        PostMessageW(start.window, WM_FOLDER_CHANGED, 0, 0);
        // The read event is manual-reset and must be cleared before the next read is queued.
        ResetEvent(readEvent.get());
        if (!issue()) return;
    }
}

void StopWatcherThread() {
    Watcher& watcher = TheWatcher();
    if (watcher.thread.joinable()) {
        SetEvent(watcher.stopEvent.get());
        // The thread is joined before the handles are reset because it uses their raw values.
        watcher.thread.join();
    }
    watcher.stopEvent.reset();
    watcher.readyEvent.reset();
    watcher.folder.clear();
    {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        g_pending.clear();
    }
    if (App().hwnd) KillTimer(App().hwnd, TIMER_FOLDER_REFRESH);
}

}  // namespace

// Parses FILE_NOTIFY_INFORMATION records: a 12-byte header followed by a UTF-16 name without a
// terminator, relative to the folder. Every action is treated alike. For example, nameBytes 16
// holding "IMG1.JPG" with prefix "C:\P\" gives "C:\P\IMG1.JPG". Zero bytes means the system
// dropped notifications, and a lone "*" tells the planner to rescan everything.
void CollectNotifyRecords(const uint8_t* buffer, size_t byteCount, const std::wstring& prefix,
                          std::set<std::wstring>& out) {
    if (byteCount == 0) {
        out.insert(L"*");
        return;
    }
    constexpr size_t kHeader = 12;  // NextEntryOffset, Action, FileNameLength
    size_t offset = 0;
    for (int guard = 0; guard < 65536; ++guard) {
        // A record header that would run past the received bytes ends parsing; records already
        // read are kept.
        if (offset > byteCount || byteCount - offset < kHeader) return;
        uint32_t next = 0, nameBytes = 0;
        std::memcpy(&next, buffer + offset, 4);
        std::memcpy(&nameBytes, buffer + offset + 8, 4);
        // A name longer than what remains ends parsing.
        if (nameBytes > byteCount - offset - kHeader) return;
        std::wstring name(nameBytes / 2, L'\0');
        std::memcpy(name.data(), buffer + offset + kHeader, (nameBytes / 2) * 2);
        out.insert(prefix + name);
        if (next == 0) return;
        // NextEntryOffset counts from the start of the current record.
        offset += next;
    }
}

FolderRefreshPlan PlanFolderRefresh(const std::set<std::wstring>& changes, const std::vector<PhotoEntry>& oldList,
                                    int oldCurrent, const std::wstring& pendingSelect,
                                    const FolderRefreshSources& sources) {
    FolderRefreshPlan plan;
    if (changes.empty()) return plan;
    const bool overflow = changes.count(L"*") > 0;
    // A change set with no supported image and no overflow does not refresh.
    if (!overflow && std::none_of(changes.begin(), changes.end(), sources.isPhoto)) return plan;
    plan.refresh = true;
    const std::wstring oldPath = oldCurrent >= 0 && static_cast<size_t>(oldCurrent) < oldList.size()
                                     ? oldList[static_cast<size_t>(oldCurrent)].path
                                     : std::wstring();
    plan.list = sources.buildList();
    std::vector<PhotoEntry>& list = plan.list;

    // After an overflow every listed photo and companion is rescanned; otherwise only the changed
    // paths are.
    if (overflow) {
        for (const PhotoEntry& entry : list) {
            plan.scanPaths.push_back(entry.path);
            plan.scanPaths.insert(plan.scanPaths.end(), entry.companions.begin(), entry.companions.end());
        }
    } else {
        plan.scanPaths.assign(changes.begin(), changes.end());
    }

    int e = IndexOfPath(list, oldPath);
    // The old current photo may now be a companion of another entry.
    if (e < 0 && !oldPath.empty()) e = IndexOfEntryContaining(list, oldPath);
    if (e < 0 && !oldPath.empty() && sources.exists(oldPath)) {
        // A photo the list would now leave out, but which is still there, stays.
        const int k = std::clamp(oldCurrent, 0, static_cast<int>(list.size()));
        PhotoEntry kept;
        kept.path = oldPath;
        list.insert(list.begin() + k, std::move(kept));
        e = k;
    }
    bool lost = !oldPath.empty() && e < 0;
    // A lost photo hands the view to the same index, clamped. With [A,B,C], current B and B
    // deleted, the new [A,C] gives min(1, 1) = 1, which is C, and a reload.
    if (lost) e = std::min(oldCurrent, static_cast<int>(list.size()) - 1);
    if (oldPath.empty()) e = 0;
    // A pending selection overrides the index and counts as lost so the photo is reloaded.
    if (!pendingSelect.empty()) {
        const int selected = IndexOfPath(list, pendingSelect);
        if (selected >= 0) {
            e = selected;
            lost = true;
        }
    }
    // An empty list leaves no current photo.
    if (list.empty()) e = -1;

    plan.changed = changes;
    // After an overflow every old path counts as changed, so no old thumbnail survives.
    if (overflow)
        for (const PhotoEntry& entry : oldList) plan.changed.insert(entry.path);
    for (size_t i = 0; i < oldList.size(); ++i) {
        if (plan.changed.count(oldList[i].path)) continue;
        const int moved = IndexOfPath(list, oldList[i].path);
        // stripMoves maps each unchanged photo's old index to its new one so its thumbnail can be
        // kept.
        if (moved >= 0) plan.stripMoves[static_cast<int>(i)] = moved;
    }
    plan.reload = lost || (!oldPath.empty() && plan.changed.count(oldPath) > 0);
    plan.current = e;
    // The current index can land on a different photo, which also needs a reload.
    if (e >= 0 && !oldPath.empty() && !SamePathKey(list[static_cast<size_t>(e)].path, oldPath)) plan.reload = true;
    return plan;
}

std::set<std::wstring> TakePendingFolderChanges() {
    std::set<std::wstring> taken;
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    // Swapping under the lock empties the pending set in one step, so changes added meanwhile wait
    // for the next refresh.
    taken.swap(g_pending);
    return taken;
}

void StartFolderWatch(const std::wstring& folder) {
    StopWatcherThread();
    Watcher& watcher = TheWatcher();
    watcher.folder = folder;
    watcher.stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    watcher.readyEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // If an event cannot be made, the folder name is kept but no thread runs.
    if (!watcher.stopEvent || !watcher.readyEvent) return;
    WatcherStart start{folder, App().hwnd, watcher.stopEvent.get(), watcher.readyEvent.get()};
    try {
        watcher.thread = std::thread([start] { WatchFolderLoop(start); });
    } catch (const std::system_error&) {
        // No thread: the folder is simply not watched.
    }
}

void StopFolderWatch() { StopWatcherThread(); }

bool WaitForFolderWatchReady(DWORD timeoutMs) {
    HANDLE ready = TheWatcher().readyEvent.get();
    return ready && WaitForSingleObject(ready, timeoutMs) == WAIT_OBJECT_0;
}

std::wstring WatchedFolderPath() { return TheWatcher().folder; }

void NotifyPathsChanged(const std::vector<std::wstring>& paths) {
    // Paths changed by the program's own operations join the same pending set and refresh.
    AddPending(std::set<std::wstring>(paths.begin(), paths.end()));
    if (App().hwnd) PostMessageW(App().hwnd, WM_FOLDER_CHANGED, 0, 0);
}

std::wstring& PendingSelectPath() { return TheWatcher().pendingSelect; }

void OnFolderRefresh() {
    const std::set<std::wstring> changes = TakePendingFolderChanges();
    const std::wstring folder = WatchedFolderPath();
    // With no watched folder, the taken changes are dropped.
    if (changes.empty() || folder.empty()) return;
    AppState& app = App();
    FolderRefreshSources sources;
    sources.buildList = [&] { return BuildFolderList(folder); };
    sources.exists = PathExists;
    sources.isPhoto = [](const std::wstring& path) { return IsSupportedImage(path); };
    FolderRefreshPlan plan =
        PlanFolderRefresh(changes, app.list.photos, app.list.current, PendingSelectPath(), sources);
    if (!plan.refresh) return;
    // A pending selection is cleared only once a refresh is actually applied.
    PendingSelectPath().clear();
    RequestFolderScan(plan.scanPaths);

    // Thumbnails are re-keyed to their new indices; those with no move are dropped.
    std::map<int, ComPtr<ID2D1Bitmap>> kept;
    for (const auto& [from, to] : plan.stripMoves) {
        auto found = app.stripBitmaps.find(from);
        if (found != app.stripBitmaps.end()) kept[to] = found->second;
    }
    app.stripBitmaps = std::move(kept);

    app.list.Replace(std::move(plan.list), plan.current, app.decodePool, plan.changed);
    if (plan.reload) ReloadCurrentPhoto();
    app.shown.shownIndex = app.list.current;
    CompareCheckList();
    LogEvent("folder_refresh", static_cast<double>(app.list.photos.size()), plan.reload);
    UpdateWindowTitle();
    InvalidateMain();
}

// "C:\x\y" gives "\\.\C:". A path whose root has no drive letter, such as a UNC path, gives an
// empty string.
std::wstring DriveDeviceOfPath(const std::wstring& path) {
    wchar_t root[1040] = {};
    path.copy(root, 1039);  // longer paths are cut: only the root matters
    if (!PathStripToRootW(root)) return {};
    if (wcslen(root) < 2 || root[1] != L':') return {};
    return std::wstring(L"\\\\.\\") + root[0] + L":";
}

bool DriveHasSeekPenalty(const std::wstring& path) {
    std::wstring device = DriveDeviceOfPath(path);
    // Whenever the drive cannot be opened or queried, the answer is false, as for a drive without
    // a seek penalty.
    if (device.empty()) return false;
    UniqueHandle drive(CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    if (!drive) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR result{};
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(drive.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                              &result, sizeof(result), &returned, nullptr);
    // An answer shorter than the descriptor also counts as no seek penalty.
    return ok && returned >= sizeof(result) && result.IncursSeekPenalty;
}
