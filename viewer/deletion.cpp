/*
 * Splits the paths to delete into those a Recycle Bin can take and those that would be gone for
 * good, and asks for confirmation only when the second group is not empty. It then runs both shell
 * passes through a DeletionHost and reads the disk afterwards to decide what was removed. The
 * recycled files become one undo entry, and a failure to save it is joined to whatever toast the
 * caller's callback showed. DeleteCurrent feeds the current photo, and optionally its companions,
 * into this path. RemovePathsFromList then rebuilds the viewer list, with the index arithmetic
 * kept in the pure RemoveFromPhotoList.
 */
#include "viewer/deletion.h"

#include "ui/card_dialog.h"
#include "ui/draw.h"
#include "edit/engine/edit_store.h"
#include "photo/data_dirs.h"
#include <shlwapi.h>
#include <windows.h>

#include "viewer/hud_services.h"
#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/card_dialog.h"
#include "base/file_exists.h"
#include "base/number_format.h"
#include "base/path.h"
#include "edit/engine/edit_store.h"
#include "library/index/file_tracker.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/navigation.h"
#include "viewer/shell_commands.h"
#include "viewer/view_transform.h"
#include "viewer/viewer_hooks.h"

namespace {



// The deletion cards are ordinary card dialogs.
void ShowDeletionCard(const DeletionCard& card, std::function<void()> onOk) {
    CardDialogSpec dialog;
    dialog.title = card.title;
    dialog.body = card.body;
    // Empty labels leave the dialog's own defaults in place, so a card only overrides what it
    // sets.
    if (!card.okLabel.empty()) dialog.okLabel = card.okLabel;
    if (!card.cancelLabel.empty()) dialog.cancelLabel = card.cancelLabel;
    dialog.destructive = card.destructive;
    dialog.infoOnly = card.infoOnly;
    // The dialog's OK callback receives a string that deletion cards ignore. Without onOk the
    // dialog gets no callback at all, which is how showFailure shows a plain message.
    if (onOk) dialog.onOk = [onOk = std::move(onOk)](const std::wstring&) { onOk(); };
    ShowCardDialog(std::move(dialog));
}

}  // namespace


DeletionCard PermanentDeleteCard(const std::vector<std::wstring>& recycle,
                                 const std::vector<std::wstring>& permanent) {
    DeletionCard card;
    card.title = Tr(L"永久删除？");
    card.body = Tr(L"这些文件在 U 盘、网络盘这类没有回收站的地方，删了就找不回来了：\n");
    // At most six file names are listed, separated by the translated list separator.
    for (size_t i = 0; i < permanent.size() && i < 6; ++i) {
        if (i > 0) card.body += Tr(L"、");
        card.body += FileNameOf(permanent[i]);
    }
    // The appended count is the whole permanent list, not the remainder: nine files give six
    // names, then the count 9.
    if (permanent.size() > 6) card.body += TrN(L" 等 {0} 个文件", static_cast<int64_t>(permanent.size()));
    // The recycle count is mentioned only when some files will go to the Recycle Bin.
    if (!recycle.empty()) card.body += TrN(L"\n另外 {0} 个文件会照常移到回收站。", static_cast<int64_t>(recycle.size()));
    card.okLabel = Tr(L"永久删除");
    card.cancelLabel = Tr(L"取消");
    card.destructive = true;
    return card;
}

DeletionCard DeleteFailedCard(size_t failedCount, HRESULT result) {
    DeletionCard card;
    card.title = TrN(L"{0} 个文件没删掉", static_cast<int64_t>(failedCount));
    // The HRESULT is cast to uint32_t so that failure codes, which are negative, print as unsigned
    // hex, for example 0x80070005 for E_ACCESSDENIED.
    card.body = TrF(L"可能正被别的程序占用、是只读文件，或者没有权限。（错误码 0x{0}）", HexCode(static_cast<uint32_t>(result)));
    card.okLabel = Tr(L"好");
    card.infoOnly = true;
    return card;
}

DeletionHost SystemDeletionHost() {
    DeletionHost host;
    // Each call makes a new shell FileOperations, owned by the main window for any prompts the
    // shell shows.
    host.ops = MakeShellFileOperations(App().hwnd);
    host.undoList = &UndoList();
    host.confirm = [](const DeletionCard& card, std::function<void()> onOk) { ShowDeletionCard(card, std::move(onOk)); };
    // Failure cards reuse ShowDeletionCard with an empty callback, so OK only closes them.
    host.showFailure = [](const DeletionCard& card) { ShowDeletionCard(card, {}); };
    host.pathsDeleted = [](const std::vector<std::wstring>& removed) { NotifyPathsDeleted(removed); };
    host.clearPasteHistory = [] { ClearPasteHistory(); };
    host.saveUndoLog = [] { return SaveUndoLogSayingWhy(); };
    return host;
}

void RecyclePathsAsync(const std::vector<std::wstring>& paths, DeleteDone onDone) {
    // An empty list returns without calling onDone.
    if (paths.empty()) return;
    // An undo.txt that could not be read is said after the deletion's own
    // toast, so that it is the one left to read.
    RecyclePathsWith(SystemDeletionHost(), paths,
                     [onDone = std::move(onDone)](const std::vector<std::wstring>& removed, bool allRecycled, bool ok) {
                         if (onDone) onDone(removed, allRecycled, ok);
                         SayUndoLogTroubleOnce();
                     });
}

void RecyclePathsWith(const DeletionHost& host, const std::vector<std::wstring>& paths, DeleteDone onDone) {
    if (paths.empty()) return;
    RecycleJob job;
    // Each path goes to exactly one group, decided by host.ops, and keeps its order within that
    // group.
    for (const std::wstring& path : paths) (host.ops->HasRecycleBin(path) ? job.recycle : job.permanent).push_back(path);
    job.onDone = std::move(onDone);
    // With nothing permanent there is no card: the work and onDone run before this function
    // returns.
    if (job.permanent.empty()) {
        RecycleWorker(host, std::move(job));
        return;
    }
    DeletionCard card = PermanentDeleteCard(job.recycle, job.permanent);
    // The job is moved into a shared_ptr because std::function needs a copyable lambda. If the
    // user cancels, the lambda is dropped with the job and onDone never runs. host is captured by
    // copy so that the callback does not depend on the caller's host outliving the card.
    auto shared = std::make_shared<RecycleJob>(std::move(job));
    host.confirm(card, [host, shared] { RecycleWorker(host, std::move(*shared)); });
}

void RecycleWorker(const DeletionHost& host, RecycleJob job) {
    std::vector<std::wstring> removed;
    bool allRecycled = false;
    std::wstring saveFailure;
    const bool ok = DeleteFiles(host, job.recycle, job.permanent, removed, allRecycled, &saveFailure);
    // The file tracker hears of the removed paths before onDone runs.
    if (host.pathsDeleted) host.pathsDeleted(removed);
    if (saveFailure.empty()) {
        if (job.onDone) job.onDone(removed, allRecycled, ok);
        return;
    }
    // The caller's toast ("Ctrl+Z 撤销") is true for this run only: the failed
    // save is joined to it, whichever screen showed it.
    const AppState& app = App();
    // A toast shown by onDone is detected by comparing the text and its end time before and after
    // the call. The end time also catches the same text being shown again.
    const std::wstring toastBefore = app.toastText;
    const double endBefore = app.animation.toastEndMs;
    if (job.onDone) job.onDone(removed, allRecycled, ok);
    const bool toasted = app.toastText != toastBefore || app.animation.toastEndMs != endBefore;
    // When onDone showed no toast, WithSaveFailure gets an empty string and the failure stands
    // alone.
    ShowFailureToast(WithSaveFailure(toasted ? app.toastText : std::wstring(), saveFailure));
}

bool DeleteFiles(const DeletionHost& host, const std::vector<std::wstring>& recycle,
                 const std::vector<std::wstring>& permanent, std::vector<std::wstring>& removed, bool& allRecycled,
                 std::wstring* saveFailure) {
    FileOperations& ops = *host.ops;
    // t0 is taken before either pass. The undo entry is later stamped t0 - kUndoTimeSlackTicks,
    // earlier than the passes' start by that margin.
    const uint64_t t0 = ops.Now();
    FileOpContext context;
    // Both passes share one context, so result and aborted reflect a failure in either pass.
    ops.DeletePass(context, recycle, true);
    ops.DeletePass(context, permanent, false);

    std::vector<std::wstring> failed;
    // Success is judged by the disk, not by the shell's answers. For example, with recycle {a,b},
    // permanent {c} and b still present, removed is {a,c} and failed is {b}.
    for (const auto* list : {&recycle, &permanent})
        for (const std::wstring& path : *list) (ops.Exists(path) ? failed : removed).push_back(path);

    // Only the first record of a path counts: a later one may describe another
    // attempt on the same name.
    std::vector<std::wstring> recycled;
    for (const std::wstring& path : recycle) {
        if (ops.Exists(path)) continue;
        for (const FileOpRecord& record : context.deletes) {
            if (!SamePathKey(record.source, path)) continue;
            // A path counts as recycled only when its first record has a non-failure HRESULT and
            // the "*" target that the sink writes when a Recycle Bin item appeared.
            if (record.result >= 0 && !record.target.empty()) recycled.push_back(path);
            break;
        }
    }
    // With removed {a,c} and recycled {a} this is false, and with nothing removed it is false too.
    allRecycled = !removed.empty() && recycled.size() == removed.size();
    // Paste history is cleared whenever any file was removed, recycled or not.
    if (!removed.empty() && host.clearPasteHistory) host.clearPasteHistory();
    if (!recycled.empty() && host.undoList) {
        // Only recycled files go into the undo entry, since permanently deleted ones cannot be
        // restored.
        AppendUndoEntry(*host.undoList, UndoEntry{recycled, t0 - kUndoTimeSlackTicks});
        if (host.saveUndoLog) {
            std::wstring failure = host.saveUndoLog();
            // saveUndoLog runs even when the caller passed no saveFailure; its message is then
            // dropped.
            if (saveFailure) *saveFailure = std::move(failure);
        }
    }
    if (failed.empty()) return true;
    // If the user stopped the operation in a shell prompt, no failure card is shown, but the
    // result is still false.
    if (!context.aborted && host.showFailure) host.showFailure(DeleteFailedCard(failed.size(), context.result));
    return false;
}

std::wstring DeleteDoneToast(size_t removedCount, bool allRecycled, bool ok) {
    // Any file left on disk means no toast, even if others were removed. A mix of recycled and
    // permanent files gets the permanent-deletion text. More than one recycled file gets the text
    // that mentions companion RAW/JPG files.
    if (!ok) return {};
    if (allRecycled)
        return removedCount == 1 ? Tr(L"已移到回收站  Ctrl+Z 撤销") : Tr(L"已移到回收站（含同名 RAW/JPG）  Ctrl+Z 撤销");
    return Tr(L"已永久删除");
}

namespace {

void OnDeleteCurrentDone(const std::vector<std::wstring>& removed, bool allRecycled, bool ok) {
    if (!removed.empty()) {
        RemovePathsFromList(removed);
        TheViewerHooks().forgetLibraryPaths(removed);
    }
    const std::wstring toast = DeleteDoneToast(removed.size(), allRecycled, ok);
    if (!toast.empty()) ShowToast(toast);
}

}  // namespace

void DeleteCurrent(bool withCompanions) {
    AppState& app = App();
    const std::wstring path = CurrentPath();
    if (path.empty()) return;
    // During comparison only the compare target may be deleted, which keeps the other side of the
    // comparison intact.
    if (IsCompareActive() && CompareTargetIndex() != app.list.current) {
        ShowToast(Tr(L"对比中只能删右边那张；要删左边，先按 C 退出对比"));
        return;
    }
    std::vector<std::wstring> paths{path};
    if (withCompanions) {
        // Companions are taken from the entry at app.list.current.
        const PhotoEntry& entry = app.list.photos[static_cast<size_t>(app.list.current)];
        paths.insert(paths.end(), entry.companions.begin(), entry.companions.end());
    }
    std::vector<std::wstring> present, missing;
    // Files already gone are dropped from the list at once and are never handed to the shell.
    for (const std::wstring& p : paths)
        (PathExists(p) ? present : missing).push_back(p);
    if (!missing.empty()) RemovePathsFromList(missing);
    // If every file was already missing, only a failure toast is shown and nothing is deleted.
    if (present.empty()) {
        ShowFailureToast(Tr(L"这张照片已经不在了"));
        return;
    }
    RecyclePathsAsync(present, OnDeleteCurrentDone);
}

PhotoListRemoval RemoveFromPhotoList(const std::vector<PhotoEntry>& photos, int current,
                                     const std::wstring& currentPath, const std::vector<std::wstring>& removed,
                                     const std::function<bool(const std::wstring&)>& exists) {
    PhotoListRemoval out;
    out.list = photos;
    int g = current;
    std::set<std::wstring> removedSet;
    // The lower-cased set lets companions that are themselves being removed be skipped without a
    // second search.
    for (const std::wstring& q : removed) removedSet.insert(ToLowerCopy(q));
    // A removed path that is not a main photo is only stripped from the companion list of the
    // entry that holds it.
    for (const std::wstring& q : removed) {
        const int o = IndexOfPath(out.list, q);
        if (o < 0) {
            const int i = IndexOfEntryContaining(out.list, q);
            if (i >= 0) {
                auto& companions = out.list[static_cast<size_t>(i)].companions;
                std::erase_if(companions, [&](const std::wstring& c) { return SamePathKey(c, q); });
            }
            continue;
        }
        std::vector<PhotoEntry> survivors;
        for (const std::wstring& companion : out.list[static_cast<size_t>(o)].companions) {
            // Surviving companions, those neither removed nor missing, each become an entry of
            // their own at the removed photo's place.
            if (removedSet.count(ToLowerCopy(companion)) || !exists(companion)) continue;
            PhotoEntry own;
            own.path = companion;
            survivors.push_back(std::move(own));
        }
        const int count = static_cast<int>(survivors.size());
        out.list.erase(out.list.begin() + o);
        out.list.insert(out.list.begin() + o, survivors.begin(), survivors.end());
        // The view moves past the inserted survivors to the entry that followed. For example, with
        // [A,B,C] and current B having no companions, removing B gives [A,C] and g = 1 + 0 = 1, so
        // the view shows C.
        if (SamePathKey(q, currentPath)) {
            out.currentRemoved = true;
            g = o + count;
        } else if (o < g) {
            // An earlier entry that was replaced by count survivors shifts the current index by
            // count - 1. With [A,B,C], current C, and A replaced by one surviving companion, g
            // stays 2.
            g = g - 1 + count;
        }
    }
    // Removing the last photo leaves g equal to the list size, and the clamp turns it into the new
    // last index.
    if (out.list.empty()) out.current = -1;
    else out.current = std::clamp(g, 0, static_cast<int>(out.list.size()) - 1);
    return out;
}

void RemovePathsFromList(const std::vector<std::wstring>& removed) {
    AppState& app = App();
    PhotoListRemoval result = RemoveFromPhotoList(app.list.photos, app.list.current, CurrentPath(), removed,
                                                  PathExists);
    // The removed paths are passed on so Replace can drop their decode work.
    app.list.Replace(std::move(result.list), result.current, app.decodePool,
                     std::set<std::wstring>(removed.begin(), removed.end()));
    // Strip thumbnails are keyed by index, which has shifted, so they are all dropped.
    app.stripBitmaps.clear();
    // The current photo is reloaded only when it was the one removed; otherwise the same photo
    // stays on screen.
    if (result.currentRemoved) ReloadCurrentPhoto();
    CompareCheckList();
    UpdateWindowTitle();
    InvalidateMain();
}
