#include "edit/engine/edit_store.h"

#include <optional>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/file_exists.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "edit/engine/edit_hooks.h"
#include "edit/engine/filter_rules.h"
#include "photo/data_dirs.h"
#include "photo/photo_hooks.h"
#include "photo/text_store.h"
#include "photo/write_failure.h"

// One background save: the thread reads only this job until it is joined.
struct EditStore::PasteJob {
    UniqueHandle thread;
    bool ok = false;
    DWORD error = 0;  // the write's failure
    bool isUndo = false;
    EditMap newMap;
    PasteSnapshot snapshot;
    std::wstring path;
    HWND window = nullptr;  // where the end is posted; null without a main window
};

namespace {

DWORD WINAPI SaveThread(void* argument) {
    auto* job = static_cast<EditStore::PasteJob*>(argument);
    job->ok = WriteEditsFile(job->path, job->newMap, &job->error);
    if (job->window) PostMessageW(job->window, WM_PASTE_DONE, 0, 0);
    return 0;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* argument) {
    return CreateThread(nullptr, 0, routine, argument, 0, nullptr);
}

// Toasts belong to the main window; a run without one has nowhere to show them.
void ToastIfWindow(const std::wstring& text) {
    if (TheEditHooks().mainWindow()) TheEditHooks().showToast(text);
}

// A paste or its undo that was not saved; a full disk is said as such.
void SaveFailureToastIfWindow(DWORD error) {
    if (!TheEditHooks().mainWindow()) return;
    TheEditHooks().showFailureToast(IsDiskFullError(error) ? StoreSaveFailureText(L"edits.txt", error)
                                                           : std::wstring(Tr(L"无法保存编辑")));
}

}  // namespace

EditHooks& TheEditHooks() {
    static EditHooks hooks;
    return hooks;
}

std::wstring EditsFilePath() {
    const std::wstring dir = RoamingDataDir();
    return dir.empty() ? std::wstring() : dir + L"\\edits.txt";
}

bool WriteEditsFile(const std::wstring& path, const EditMap& map, DWORD* error) {
    std::optional<std::string> bytes = EditsFileBytes(map);
    if (!bytes) {
        if (error) *error = ERROR_INVALID_DATA;
        return false;
    }
    return ReplaceFileContents(path, *bytes, error);
}

EditStore::ThreadStarter& EditStore::SaveThreadStarter() {
    static ThreadStarter starter = StartThread;
    return starter;
}

EditStore::EditStore() = default;

EditStore::~EditStore() {
    // The thread reads the job; it must end before the job goes.
    if (pending_) WaitForSingleObject(pending_->thread.get(), INFINITE);
}

void EditStore::Load() {
    if (loaded_) return;
    loaded_ = true;
    unreadable_ = false;
    damaged_ = false;
    damagedBytes_.clear();
    damagedCopyPath_.clear();
    map_.clear();
    const std::wstring path = EditsFilePath();
    if (path.empty()) return;
    std::string bytes;
    const TextReadStatus status = ReadStoreBytes(path, bytes);
    unreadable_ = status == TextReadStatus::Unreadable;
    if (status != TextReadStatus::Read) return;
    EditsLoad load = EditsFromBytes(bytes);
    map_ = std::move(load.map);
    if (load.droppedLines == 0) return;
    // The lines left out are kept, with the rest, in a copy made before the
    // next write; the stamp is the moment the file was read.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    damaged_ = true;
    damagedBytes_ = std::move(bytes);
    damagedCopyPath_ = EditsDamagedCopyPath(path, {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                                   now.wSecond});
}

bool EditStore::KeepDamagedCopy() {
    if (damagedBytes_.empty()) return true;
    // A copy of that name already there is another file as it was: never replaced.
    std::wstring target = damagedCopyPath_;
    for (int n = 2; !WriteNewFile(target, damagedBytes_); ++n) {
        if (n > 9 || !PathExists(target)) return false;
        target = damagedCopyPath_ + L"-" + std::to_wstring(n);
    }
    damagedCopyPath_ = std::move(target);
    damagedBytes_.clear();
    damagedBytes_.shrink_to_fit();
    return true;
}

bool EditStore::Unreadable() {
    Load();
    return unreadable_;
}

bool EditStore::HadDamagedLines() {
    Load();
    return damaged_;
}

std::wstring EditStore::TakeTroubleNotice() {
    Load();
    if (troubleSaid_ || (!unreadable_ && !damaged_)) return {};
    troubleSaid_ = true;
    if (unreadable_) return TrF(L"读不出 {0}：编辑保存不了，已有的编辑也显示不出来", EditsFilePath());
    return TrF(L"{0} 里有读不出来的内容，已略过；改动前原文件会留一份：{1}", L"edits.txt", damagedCopyPath_);
}

const Recipe* EditStore::Find(const std::wstring& path) {
    Load();
    if (path.empty() || map_.empty()) return nullptr;
    auto found = map_.find(ToLowerPath(path));
    return found == map_.end() ? nullptr : &found->second;
}

bool EditStore::Save() {
    FinishPendingSave(false);  // one writer at a time, building on the installed result
    Load();                    // never replace a file that was not read with an empty map
    lastSaveError_ = 0;
    if (unreadable_ || !KeepDamagedCopy() || !WriteEditsFile(EditsFilePath(), map_, &lastSaveError_)) return false;
    ThePhotoHooks().requestRecordScan();
    return true;
}

bool EditStore::Set(const std::wstring& path, const Recipe& recipe) {
    ClearPasteHistory();
    Load();
    if (unreadable_) return false;
    const std::wstring key = ToLowerPath(path);
    std::optional<Recipe> before;
    if (auto found = map_.find(key); found != map_.end()) before = found->second;
    StoreRecipe(map_, path, recipe);
    if (Save()) return true;
    if (before) {
        map_.insert_or_assign(key, std::move(*before));
    } else {
        map_.erase(key);
    }
    return false;
}

int EditStore::RenamePaths(const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    FinishPendingSave(false);
    Load();
    if (unreadable_) return -1;
    EditMap kept = map_;
    const int moved = MoveEntries(map_, pairs);
    if (moved > 0 && !Save()) {
        map_ = std::move(kept);
        return -1;
    }
    return moved;
}

void EditStore::CollectEditedPaths(std::set<std::wstring>& paths) {
    Load();
    for (const auto& entry : map_) paths.insert(entry.first);
}

void EditStore::Reset() {
    FinishPendingSave(false);
    map_.clear();
    loaded_ = false;
    unreadable_ = false;
    damaged_ = false;
    damagedBytes_.clear();
    damagedCopyPath_.clear();
    troubleSaid_ = false;
}

void EditStore::SaveAsync(EditMap newMap, PasteSnapshot snapshot, bool isUndo) {
    FinishPendingSave(false);  // at most one writer at a time
    if (!KeepDamagedCopy()) {
        // The lines left out at the load would be gone with this write.
        SaveFailureToastIfWindow(0);
        return;
    }
    auto job = std::make_unique<PasteJob>();
    job->isUndo = isUndo;
    job->newMap = std::move(newMap);
    job->snapshot = std::move(snapshot);
    job->path = EditsFilePath();
    job->window = TheEditHooks().mainWindow();
    HANDLE thread = SaveThreadStarter()(SaveThread, job.get());
    if (!thread) {
        // Nothing was written: the same outcome as a write that failed.
        SaveFailureToastIfWindow(0);
        return;
    }
    job->thread.reset(thread);
    pending_ = std::move(job);
}

void EditStore::FinishPendingSave(bool showToast) {
    if (!pending_) return;
    std::unique_ptr<PasteJob> job = std::move(pending_);
    WaitForSingleObject(job->thread.get(), INFINITE);
    if (!job->ok) {
        // Shown whatever the caller asked: the user believes the paste happened.
        SaveFailureToastIfWindow(job->error);
        SayTroubleOnce();
        return;
    }
    map_ = std::move(job->newMap);
    const int64_t pasted = static_cast<int64_t>(job->snapshot.size());
    if (job->isUndo) {
        if (!history_.empty()) history_.pop_back();
    } else {
        if (history_.size() >= kMaxPasteHistory) history_.pop_front();
        history_.push_back(std::move(job->snapshot));
    }
    ThePhotoHooks().requestRecordScan();
    if (!TheEditHooks().mainWindow()) return;
    TheEditHooks().repaint();
    if (showToast) {
        TheEditHooks().showToast(job->isUndo ? std::wstring(Tr(L"已撤销粘贴编辑"))
                                             : TrN(L"已粘贴到 {0} 张照片", pasted));
    }
    SayTroubleOnce();
}

void EditStore::CopyEdits(const Recipe& recipe) {
    copied_ = MakeFilterRecipe(recipe);
    hasCopied_ = true;
    ToastIfWindow(Tr(L"已拷贝编辑"));
}

void EditStore::CopyEditsOfPhoto(const std::wstring& path) {
    FinishPendingSave(false);
    if (path.empty()) return;
    const Recipe* stored = Find(path);
    CopyEdits(stored ? *stored : Recipe());
    SayTroubleOnce();
}

void EditStore::PasteEdits(const std::vector<std::wstring>& paths) {
    FinishPendingSave(false);
    if (!hasCopied_ || paths.empty()) return;
    Load();
    if (unreadable_) {
        SaveFailureToastIfWindow(0);
        SayTroubleOnce();
        return;
    }
    PastePlan plan = PlanPaste(map_, paths, copied_);
    // A paste being written says the store's trouble after its own toast.
    if (plan.snapshot.empty()) {
        SayTroubleOnce();
        return;
    }
    SaveAsync(std::move(plan.newMap), std::move(plan.snapshot), false);
    if (!pending_) SayTroubleOnce();  // the save could not start
}

bool EditStore::UndoPasteEdits() {
    // Whatever is still being written is completed first (silently): a paste
    // becomes the one undone; an undo, or a paste whose write failed, is what
    // the key press was meant for, so it counts as handled.
    const bool saving = pending_ != nullptr;
    FinishPendingSave(false);
    if (history_.empty()) return saving;
    SaveAsync(PlanUndo(map_, history_.back()), {}, true);
    return true;
}

bool EditStore::CanUndoPaste() const { return pending_ != nullptr || !history_.empty(); }

void EditStore::ClearPasteHistory() {
    FinishPendingSave(false);
    history_.clear();
}

EditStore& TheEditStore() {
    static EditStore store;
    return store;
}

void EditStore::SayTroubleOnce() {
    if (!TheEditHooks().mainWindow()) return;
    const std::wstring notice = TakeTroubleNotice();
    if (!notice.empty()) TheEditHooks().showFailureToast(notice);
}

void SayEditsTroubleOnce() { TheEditStore().SayTroubleOnce(); }

void CollectEditedPaths(std::set<std::wstring>& paths) { TheEditStore().CollectEditedPaths(paths); }
void CopyEdits(const Recipe& recipe) { TheEditStore().CopyEdits(recipe); }
void CopyEditsOfPhoto(const std::wstring& path) { TheEditStore().CopyEditsOfPhoto(path); }
void PasteEdits(const std::vector<std::wstring>& paths) { TheEditStore().PasteEdits(paths); }
bool UndoPasteEdits() { return TheEditStore().UndoPasteEdits(); }
bool HasCopiedEdits() { return TheEditStore().HasCopiedEdits(); }
bool CanUndoPaste() { return TheEditStore().CanUndoPaste(); }
void ClearPasteHistory() { TheEditStore().ClearPasteHistory(); }

bool PhotoHasEdits(const std::vector<PhotoEntry>& photos, int index) {
    if (index < 0 || index >= static_cast<int>(photos.size())) return false;
    const Recipe* recipe = TheEditStore().Find(photos[index]);
    return recipe && !recipe->IsIdentity();
}

const Recipe* CurrentPhotoRecipe(const std::vector<PhotoEntry>& photos, int shownIndex, bool imageShown) {
    if (!imageShown || !PhotoHasEdits(photos, shownIndex)) return nullptr;
    return TheEditStore().Find(photos[shownIndex]);
}

