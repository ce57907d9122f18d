// Deleting photo files: the one road every screen takes (RecyclePathsAsync),
// which recycles what lies on a drive with a Recycle Bin, deletes the rest for
// good after a confirming card, records the recycled files as one undo entry,
// tells the file tracker and reports through a callback; the viewer's Delete
// commands; and taking deleted files out of the viewer's photo list.
// The deciding logic runs against a DeletionHost, so tests give it a fake shell
// and fake cards. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "photo/photo_entry.h"
#include "viewer/file_operations.h"
#include "viewer/undo_log.h"

// removed: every given path whose file is gone, recycle list first; allRecycled:
// removed is not empty and all of it went to the Recycle Bin; ok: no file is left.
using DeleteDone = std::function<void(const std::vector<std::wstring>& removed, bool allRecycled, bool ok)>;

// The content of a card; shown by ShowDeletionCard.
struct DeletionCard {
    std::wstring title;
    std::wstring body;
    std::wstring okLabel;
    std::wstring cancelLabel;
    bool destructive = false;  // red confirming button; Enter cancels
    bool infoOnly = false;     // a message with one button
};

// "永久删除？" for the paths of drives without a Recycle Bin.
DeletionCard PermanentDeleteCard(const std::vector<std::wstring>& recycle, const std::vector<std::wstring>& permanent);
// "{0} 个文件没删掉" with the error code as eight upper-case hex digits.
DeletionCard DeleteFailedCard(size_t failedCount, HRESULT result);

// What the deletion logic acts through.
struct DeletionHost {
    std::shared_ptr<FileOperations> ops;
    std::vector<UndoEntry>* undoList = nullptr;
    // Shows the confirming card; onOk runs only when the user confirms.
    std::function<void(const DeletionCard& card, std::function<void()> onOk)> confirm;
    std::function<void(const DeletionCard& card)> showFailure;
    std::function<void(const std::vector<std::wstring>& removed)> pathsDeleted;
    std::function<void()> clearPasteHistory;
    // Writes the undo list; what to tell the user when that failed, else empty.
    std::function<std::wstring()> saveUndoLog;
};
// The shell, the process-wide undo list and the real cards, file tracker and store.
DeletionHost SystemDeletionHost();

struct RecycleJob {
    std::vector<std::wstring> recycle;
    std::vector<std::wstring> permanent;
    DeleteDone onDone;
};

// The one way any screen deletes files. An empty list, or a cancelled card,
// never calls onDone. Without permanent paths it has finished when it returns.
void RecyclePathsAsync(const std::vector<std::wstring>& paths, DeleteDone onDone);
void RecyclePathsWith(const DeletionHost& host, const std::vector<std::wstring>& paths, DeleteDone onDone);
// Deletes and calls onDone. When the undo list could not be saved, that is
// said after the toast onDone shows, joined to it (WithSaveFailure) rather
// than replacing it unread; alone when onDone shows none.
void RecycleWorker(const DeletionHost& host, RecycleJob job);
// `saveFailure`, when given, receives what saveUndoLog said went wrong.
bool DeleteFiles(const DeletionHost& host, const std::vector<std::wstring>& recycle,
                 const std::vector<std::wstring>& permanent, std::vector<std::wstring>& removed, bool& allRecycled,
                 std::wstring* saveFailure = nullptr);

// The viewer's Delete (false) and Shift+Delete (true, with companion files).
void DeleteCurrent(bool withCompanions);
// Toast of a finished viewer deletion; empty when none is shown.
std::wstring DeleteDoneToast(size_t removedCount, bool allRecycled, bool ok);

// Takes deleted files out of the viewer's photo list and moves the view on.
void RemovePathsFromList(const std::vector<std::wstring>& removed);

struct PhotoListRemoval {
    std::vector<PhotoEntry> list;
    int current = -1;
    bool currentRemoved = false;
};
// The pure half: a removed main photo's surviving companions become photos of
// their own at its place; the view goes to the entry that followed the current
// photo when that was removed.
PhotoListRemoval RemoveFromPhotoList(const std::vector<PhotoEntry>& photos, int current,
                                     const std::wstring& currentPath, const std::vector<std::wstring>& removed,
                                     const std::function<bool(const std::wstring&)>& exists);

