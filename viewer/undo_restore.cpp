/*
 * Undoes the newest recorded deletion. Each path of an undo entry is matched to a Recycle Bin
 * item, the matched items are moved back through a FileOperations, and each path is then counted
 * as restored, skipped or not found. RestoreFromRecycleBinWith takes the operations as a
 * parameter, so the listing, existence checks and moves come from whatever implementation is
 * passed in. RestoreFromRecycleBin passes the shell one for the main window. UndoNewestDeletion
 * runs the restore, settles and saves the undo list, refreshes the photo list or watched folder,
 * and shows the toast built by UndoResultToast.
 */
#include "viewer/undo_restore.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>

#include "viewer/hud_services.h"
#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/path.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/deletion.h"
#include "viewer/folder_watch.h"
#include "viewer/shell_commands.h"
#include "viewer/viewer_hooks.h"

namespace {

// A path matches when the item's name equals its file name, or when the item keeps the extension
// apart and its name and extension equal the stem and extension; "a.jpg" matches an item named "a"
// with extension ".jpg".
bool NameMatches(const RecycleBinItem& item, const std::wstring& path) {
    const std::wstring fileName = FileNameOf(path);
    if (SamePathKey(item.name, fileName)) return true;
    const std::wstring extension = PathFindExtensionW(fileName.c_str());
    const std::wstring stem = fileName.substr(0, fileName.size() - extension.size());
    return item.extension && SamePathKey(item.name, stem) && SamePathKey(*item.extension, extension);
}

}  // namespace

// FolderOf of "D:\x.jpg" is "D:", which on Windows names the drive's current directory, so the '\'
// makes it the root "D:\".
std::wstring FolderForRestore(const std::wstring& path) {
    std::wstring folder = FolderOf(path);
    if (folder.size() == 2) folder += L'\\';
    return folder;
}

// best and bestTime run parallel to entry.paths. The first match of a path is always taken, even
// at time 0. A later match replaces it when deleted at the same time or later, so ties go to the
// item further down the list.
std::vector<int> MatchRecycleBinItems(const UndoEntry& entry, const std::vector<RecycleBinItem>& items) {
    std::vector<int> best(entry.paths.size(), -1);
    std::vector<uint64_t> bestTime(entry.paths.size(), 0);
    for (size_t k = 0; k < items.size(); ++k) {
        const RecycleBinItem& item = items[k];
        if (item.deleted < entry.time) continue;  // deleted before this deletion began
        const std::wstring from = NormalizeDriveRoot(item.fromFolder);
        for (size_t i = 0; i < entry.paths.size(); ++i) {
            // Both folders pass through NormalizeDriveRoot before the comparison, so the two sides
            // are normalised the same way.
            if (!SamePathKey(NormalizeDriveRoot(FolderOf(entry.paths[i])), from)) continue;
            if (!NameMatches(item, entry.paths[i])) continue;
            if (best[i] < 0 || item.deleted >= bestTime[i]) {
                best[i] = static_cast<int>(k);
                bestTime[i] = item.deleted;
            }
        }
    }
    return best;
}

// The counters and notMoved are reset first, so a false return leaves them all at zero and empty.
bool RestoreFromRecycleBinWith(FileOperations& ops, const UndoEntry& entry, int32_t& restored, int32_t& skipped,
                               int32_t& notFound, std::vector<std::wstring>* notMoved) {
    restored = skipped = notFound = 0;
    if (notMoved) notMoved->clear();
    std::vector<RecycleBinItem> items;
    if (!ops.ListRecycleBin(items)) return false;
    const std::vector<int> best = MatchRecycleBinItems(entry, items);

    // requestPath[r] is the index in entry.paths of request r, so the move states can be mapped
    // back to their paths.
    std::vector<MoveBackRequest> requests;
    std::vector<size_t> requestPath;
    for (size_t i = 0; i < entry.paths.size(); ++i) {
        const std::wstring& path = entry.paths[i];
        if (best[i] < 0) continue;
        // An occupied path gets no request and is counted as skipped below.
        if (ops.Exists(path)) continue;
        const std::wstring folder = FolderForRestore(path);
        // Its result is not checked; the outcome is read from the move states.
        ops.CreateFolder(folder);
        requests.push_back({static_cast<size_t>(best[i]), folder, FileNameOf(path)});
        requestPath.push_back(i);
    }
    std::vector<MoveBackState> states;
    if (!ops.MoveBack(requests, states)) return false;
    // A missing state counts as Refused, so that path is kept for a retry. Any extra states are
    // dropped.
    states.resize(requests.size(), MoveBackState::Refused);

    std::vector<bool> requested(entry.paths.size(), false);
    for (size_t r = 0; r < requests.size(); ++r) requested[requestPath[r]] = true;
    // Requests were pushed in path order, so r advances through states in step with the requested
    // paths.
    size_t r = 0;
    for (size_t i = 0; i < entry.paths.size(); ++i) {
        const std::wstring& path = entry.paths[i];
        if (best[i] < 0) {
            ++notFound;
        } else if (!requested[i]) {
            ++skipped;  // never overwrite a file that is already there
        } else {
            const MoveBackState state = states[r++];
            // An unusable folder counts as not found but is not kept for a retry.
            if (state == MoveBackState::FolderUnusable) {
                ++notFound;
            } else if (state == MoveBackState::Queued && ops.Exists(path)) {
                ++restored;
            } else {
                // Refused or not back: kept so that the next undo tries again.
                ++notFound;
                if (notMoved) notMoved->push_back(path);
            }
        }
    }
    return true;
}

bool RestoreFromRecycleBin(const UndoEntry& entry, int32_t& restored, int32_t& skipped, int32_t& notFound,
                           std::vector<std::wstring>* notMoved) {
    auto ops = MakeShellFileOperations(App().hwnd);
    return RestoreFromRecycleBinWith(*ops, entry, restored, skipped, notFound, notMoved);
}

// With nothing restored, one reason is given, in this order: a retry is possible, then the names
// were taken, else the files were not found.
std::wstring UndoResultToast(int32_t restored, int32_t skipped, int32_t notFound, size_t notMovedCount) {
    if (restored == 0) {
        if (notMovedCount > 0) return Tr(L"没有还原成功（文件可能被占用），可以再按 Ctrl+Z 重试");
        if (skipped > 0) return Tr(L"没有还原：原位置已经有同名文件");
        return Tr(L"回收站里没找到，可能已经被清空了");
    }
    std::wstring text = restored == 1 ? std::wstring(Tr(L"已撤销删除")) : TrN(L"已撤销删除（还原了 {0} 个文件）", restored);
    if (skipped > 0) text += TrN(L"，{0} 个因为原位置已有同名文件没还原", skipped);
    // notFound also counts the paths that were not moved. With notFound 3 and one path not moved,
    // 2 are reported missing and 1 is offered for a retry.
    const int64_t missing = static_cast<int64_t>(notFound) - static_cast<int64_t>(notMovedCount);
    if (missing != 0) text += TrN(L"，{0} 个在回收站里没找到", missing);
    if (notMovedCount > 0) text += TrN(L"，{0} 个没移回去（再按 Ctrl+Z 重试）", static_cast<int64_t>(notMovedCount));
    return text;
}

namespace {

void UndoNewestDeletion() {
    std::vector<UndoEntry>& list = UndoList();
    if (list.empty()) {
        ShowToast(Tr(L"没有可以撤销的删除"));
        return;
    }
    // This is a copy, because SettleUndoneEntry changes the list that list.back() refers to.
    const UndoEntry e = list.back();
    int32_t restored = 0, skipped = 0, notFound = 0;
    std::vector<std::wstring> notMoved;
    // On failure the list stays as it was, so the same entry can be undone again.
    if (!RestoreFromRecycleBin(e, restored, skipped, notFound, &notMoved)) {
        ShowFailureToast(Tr(L"打不开回收站，请手动还原"));
        return;
    }
    // The list is settled before it is saved, so undo.txt drops the entry and holds only the retry
    // entry for the files that did not move back.
    SettleUndoneEntry(list, e, notMoved);
    const std::wstring saveFailure = SaveUndoLogSayingWhy();
    if (restored > 0 && !TheViewerHooks().isLibraryShown()) {
        if (!WatchedFolderPath().empty()) {
            // In a watched folder, the first restored path is selected once the change is picked
            // up.
            PendingSelectPath() = e.paths.front();
            NotifyPathsChanged(e.paths);
        } else if (TheViewerHooks().isListFromLibrary()) {
            // Falls back from the first path, to an entry containing it, to the current path, and
            // then to the old index clamped into the rebuilt list. The clamp is reached only when
            // that list is not empty.
            std::vector<PhotoEntry> rebuilt = RebuildList();
            int index = IndexOfPath(rebuilt, e.paths.front());
            if (index < 0) index = IndexOfEntryContaining(rebuilt, e.paths.front());
            if (index < 0) index = IndexOfPath(rebuilt, CurrentPath());
            const PhotoListView& view = ListView();
            if (!rebuilt.empty() && view.selectAfterRebuild) {
                if (index < 0) index = std::clamp(App().list.current, 0, static_cast<int>(rebuilt.size()) - 1);
                view.selectAfterRebuild(std::move(rebuilt), index);
            }
        }
    }
    if (restored > 0) TheViewerHooks().rescanLibraryRoots();
    // Anything not put back is a failure the user must be able to read, and so
    // is an undo.txt that still lists what was just brought back.
    const std::wstring toast = UndoResultToast(restored, skipped, notFound, notMoved.size());
    // Any file left out, or a failed save, shows as a failure toast.
    if (restored == 0 || skipped > 0 || notFound > 0 || !notMoved.empty() || !saveFailure.empty())
        ShowFailureToast(WithSaveFailure(toast, saveFailure));
    else
        ShowToast(toast);
}

}  // namespace

void UndoDelete() {
    UndoNewestDeletion();
    // Said last, the first time: an unreadable undo.txt is why older
    // deletions cannot be undone.
    SayUndoLogTroubleOnce();
}
