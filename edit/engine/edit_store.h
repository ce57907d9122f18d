// The store of one edit recipe per photo, backed by edits.txt in the roaming
// data folder, with the edits clipboard and the undo history of pastes. Read
// once per run, rewritten whole after every change; a paste and its undo are
// written on a background thread that posts WM_PASTE_DONE to the main window.
// An edits.txt that exists but cannot be read is never written in that run and
// every change is refused. A line that cannot be read whole (see
// EditsFromLines: no TAB, no path, a recipe key or value it does not know)
// costs only itself: the rest is used, and before the next write the file as
// it was is kept beside it as "edits.txt.damaged-YYYYMMDD-HHMMSS", so nothing
// the next write leaves out is lost. UI thread only.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/engine/edit_store_map.h"
#include "photo/photo_entry.h"

// The path of edits.txt; empty when there is no data folder.
std::wstring EditsFilePath();
// Writes the map to path + ".tmp" and moves it over path (replace, write-through);
// on failure the temporary file is gone, path is untouched and `error` (when
// given) holds the failing step's Win32 error.
bool WriteEditsFile(const std::wstring& path, const EditMap& map, DWORD* error = nullptr);

class EditStore {
public:
    EditStore();
    ~EditStore();
    EditStore(const EditStore&) = delete;
    EditStore& operator=(const EditStore&) = delete;

    // The stored recipe, or null (also for an empty path). Valid until the store next changes.
    const Recipe* Find(const std::wstring& path);
    const Recipe* Find(const PhotoEntry& photo) { return Find(photo.path); }
    bool Has(const std::wstring& path) { return Find(path) != nullptr; }
    // Stores the recipe (a recipe that changes nothing erases the entry) and
    // writes edits.txt; false, with the store unchanged, when that failed. Ends
    // the possibility to undo a paste.
    bool Set(const std::wstring& path, const Recipe& recipe);
    // Writes edits.txt from the map now; false when the store is unreadable or the write failed.
    bool Save();
    // The Win32 error of the last Save's failed write (0 when it wrote, or never got to write).
    DWORD LastSaveError() const { return lastSaveError_; }
    // Re-keys the entries of moved photos: the number moved, 0 when none moved,
    // -1 when the store is unreadable or the write failed (nothing moved).
    int RenamePaths(const std::vector<std::pair<std::wstring, std::wstring>>& pairs);
    // Adds every stored key (a lower-cased path) to the set.
    void CollectEditedPaths(std::set<std::wstring>& paths);
    // Finishes a pending save and forgets the map, so the next access reads edits.txt again.
    void Reset();
    // edits.txt exists but could not be read in this run (loads first).
    bool Unreadable();
    // Lines of edits.txt were left out, whole or in part, when it was read (loads first).
    bool HadDamagedLines();
    // Where edits.txt as it was is kept before the store next writes; empty
    // unless lines were left out.
    const std::wstring& DamagedCopyPath() const { return damagedCopyPath_; }
    // What the user should hear of edits.txt the first time they act on it in
    // this run (unreadable, or lines left out); empty when the file was read
    // whole or it was said already.
    std::wstring TakeTroubleNotice();
    // Shows it as a failure toast when there is a main window.
    void SayTroubleOnce();

    // Starts writing the map of a paste (or of its undo) on the save thread; the
    // store shows it once the save is finished. A thread that cannot start
    // counts as a failed write: toast, store and history unchanged.
    void SaveAsync(EditMap newMap, PasteSnapshot snapshot, bool isUndo);
    // Waits for the background save, if any, and installs its result: the new
    // map, the history step, a repaint and (when showToast) the toast that
    // tells what happened. A failed write always shows "无法保存编辑".
    void FinishPendingSave(bool showToast);
    // The same without a toast; the first step of window destruction.
    void WaitPendingSave() { FinishPendingSave(false); }

    // The edits clipboard and the pastes.
    void CopyEdits(const Recipe& recipe);
    void CopyEditsOfPhoto(const std::wstring& path);
    bool HasCopiedEdits() const { return hasCopied_; }
    void PasteEdits(const std::vector<std::wstring>& paths);
    bool UndoPasteEdits();
    bool CanUndoPaste() const;
    void ClearPasteHistory();

    // At most this many pastes can be undone, newest first.
    static constexpr size_t kMaxPasteHistory = 50;
    // Test seam: how the save thread is started (CreateThread's answer).
    using ThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* argument);
    static ThreadStarter& SaveThreadStarter();

    struct PasteJob;

private:
    void Load();
    // Writes the file as it was read beside it, once, before the first write
    // that would drop lines; false when that failed (nothing may be written then).
    bool KeepDamagedCopy();

    EditMap map_;
    bool loaded_ = false;
    bool unreadable_ = false;
    bool damaged_ = false;         // lines were left out at the load
    std::string damagedBytes_;     // the file as read, until it is kept
    std::wstring damagedCopyPath_;
    bool troubleSaid_ = false;
    DWORD lastSaveError_ = 0;
    Recipe copied_;
    bool hasCopied_ = false;
    std::unique_ptr<PasteJob> pending_;
    std::deque<PasteSnapshot> history_;  // oldest first
};

EditStore& TheEditStore();

void CollectEditedPaths(std::set<std::wstring>& paths);

// Says the store's trouble (TakeTroubleNotice) as a failure toast, once per
// run; called where the user first acts on the edits.
void SayEditsTroubleOnce();

// The edits clipboard of the one store: copy a recipe or one photo's recipe,
// paste it onto photos, undo a paste.
void CopyEdits(const Recipe& recipe);
void CopyEditsOfPhoto(const std::wstring& path);
void PasteEdits(const std::vector<std::wstring>& paths);
// False when there was no paste to undo and no save in flight (the caller then
// undoes a deletion); a save in flight is completed and counts as handled.
bool UndoPasteEdits();
// True when an edit recipe was copied and can be pasted.
bool HasCopiedEdits();
// True when a paste or its undo is being written or the last paste can still be undone.
bool CanUndoPaste();
// Completes a pending save of pasted edits and forgets every paste snapshot, so
// the next Ctrl+Z undoes a deletion instead of a paste.
void ClearPasteHistory();

// True when the photo at the index of the list has a stored recipe that changes
// something; false for an index outside the list.
bool PhotoHasEdits(const std::vector<PhotoEntry>& photos, int index);
// The stored recipe of the photo whose image is shown (index into the list),
// when an image is shown and the recipe changes something; otherwise null.
const Recipe* CurrentPhotoRecipe(const std::vector<PhotoEntry>& photos, int shownIndex, bool imageShown);
