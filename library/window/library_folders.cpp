/*
 * Changes which folders the library catalog holds and which of their subfolders it excludes. Each
 * command copies the catalog into `before`, edits `folders`, `excluded` and `setupDone` in place,
 * then calls SaveOrUndo(before). Only after a successful save does it rescan, possibly change the
 * shown section, toast and repaint. A failed save reports through ReportCatalogNotSaved and stops
 * there. Folders are compared by key (lowercased, separators trimmed), and FolderKeyUnder tests
 * strict nesting of two keys. The removal commands first show a confirmation card whose OK button
 * runs the removal itself.
 */
#include "library/window/library_folders.h"

#include <algorithm>
#include <set>
#include <vector>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/path.h"
#include "library/window/library_sections.h"
#include "photo/photo_list.h"

std::wstring LibraryFolderKey(const std::wstring& path) { return ToLowerPath(TrimPathSeparators(path)); }

// Both arguments must already be keys, because the comparison is case-sensitive.
bool FolderKeyUnder(const std::wstring& a, const std::wstring& b) {
    // FolderPrefixKey ends in one '\' also for a drive root ("d:\").
    const std::wstring prefix = FolderPrefixKey(a);
    // Because the prefix ends in '\', a = "d:\photos" covers "d:\photos\2024" but not
    // "d:\photos2". Equal keys give false, since b must be longer than the prefix.
    return b.size() > prefix.size() && b.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// Leaves a Folder section showing the key's folder or one beneath it.
void LeaveFolderUnder(const LibraryActions& actions, const std::wstring& key) {
    const LibraryView& view = *actions.view;
    if (view.section != LibrarySection::Folder) return;
    // The shown folder is reduced to a key too, so a view folder differing only in case or
    // trailing separators still matches.
    const std::wstring shown = LibraryFolderKey(view.folder);
    if (shown == key || FolderKeyUnder(key, shown)) actions.selectSection(LibrarySection::All, std::wstring());
}

// Saves, rescans, leaves the folder if shown and reports its removal; when the
// save fails the catalog goes back to `before` and only the failure is reported.
void FinishRemoval(const LibraryActions& actions, const CatalogContent& before, const std::wstring& folder,
                   const std::wstring& key) {
    // When the save fails nothing below runs: no rescan, the shown section stays and no removal
    // toast appears.
    if (!actions.catalog->SaveOrUndo(before)) {
        ReportCatalogNotSaved(actions);
        return;
    }
    actions.rescan();
    LeaveFolderUnder(actions, key);
    actions.toast(TrF(L"已从图库移除「{0}」（照片本身没动）", PathLeafName(folder)));
    actions.repaint();
}

// The card's OK callback captures `actions`, `folder` and the function pointer by value, so it
// owns copies when it runs after this call has returned. `body` is a source string translated
// here.
void ConfirmRemoval(const LibraryActions& actions, const std::wstring& folder, const wchar_t* body,
                    void (*confirmed)(const LibraryActions&, const std::wstring&)) {
    CardDialogSpec card;
    card.title = TrF(L"从图库中移除「{0}」？", PathLeafName(folder));
    card.body = Tr(body);
    card.okLabel = Tr(L"移除");
    card.onOk = [actions, folder, confirmed](const std::wstring&) { confirmed(actions, folder); };
    actions.showCard(std::move(card));
}

}  // namespace

void ConfirmRemoveRoot(const LibraryActions& actions, const std::wstring& folder) {
    ConfirmRemoval(actions, folder, L"只是图库里不再显示，照片本身不会删除，以后可以再加回来。", RemoveLibraryRoot);
}

void ConfirmExcludeSubfolder(const LibraryActions& actions, const std::wstring& folder) {
    ConfirmRemoval(actions, folder,
                   L"只是图库里不再显示这个文件夹（连同它里面的子文件夹），照片本身不会删除。以后在上层文件夹的右键菜单里可以恢复。",
                   ExcludeLibrarySubfolder);
}

void RemoveLibraryRoot(const LibraryActions& actions, const std::wstring& folder) {
    Catalog& catalog = *actions.catalog;
    const std::wstring key = LibraryFolderKey(folder);
    const CatalogContent before = catalog;
    // Every catalog entry whose key matches is erased, so duplicates differing only in case or
    // separators all go.
    std::erase_if(catalog.folders, [&](const std::wstring& f) { return LibraryFolderKey(f) == key; });
    // Exclusions strictly beneath the removed folder are dropped with it. An exclusion equal to
    // the key itself is kept, because FolderKeyUnder is strict.
    std::erase_if(catalog.excluded, [&](const std::wstring& e) { return FolderKeyUnder(key, e); });
    catalog.setupDone = true;
    FinishRemoval(actions, before, folder, key);
}

void ExcludeLibrarySubfolder(const LibraryActions& actions, const std::wstring& folder) {
    Catalog& catalog = *actions.catalog;
    const std::wstring key = LibraryFolderKey(folder);
    const CatalogContent before = catalog;
    // `excluded` takes a single-argument insert, so excluding an already excluded key leaves it as
    // it was.
    catalog.excluded.insert(key);
    FinishRemoval(actions, before, folder, key);
}

void RestoreExcludedSubfolders(const LibraryActions& actions, const std::wstring& key) {
    Catalog& catalog = *actions.catalog;
    const CatalogContent before = catalog;
    // Only exclusions strictly beneath `key` are lifted; an exclusion of `key` itself stays.
    std::erase_if(catalog.excluded, [&](const std::wstring& e) { return FolderKeyUnder(key, e); });
    if (!catalog.SaveOrUndo(before)) {
        ReportCatalogNotSaved(actions);
        return;
    }
    actions.rescan();
    actions.toast(Tr(L"已恢复，正在重新扫描"));
    actions.repaint();
}

void AddLibraryFolder(const LibraryActions& actions) {
    const std::wstring path = actions.pickFolder(Tr(L"选一个放照片的文件夹（连同子文件夹一起加进图库）"));
    // An empty path (the picker returned nothing) leaves the catalog untouched, including
    // setupDone.
    if (path.empty()) return;
    Catalog& catalog = *actions.catalog;
    const CatalogContent before = catalog;
    catalog.setupDone = true;
    const std::wstring key = LibraryFolderKey(path);
    // Lifts exclusions equal to the pick, above it or beneath it. With "d:\photos\raw" excluded,
    // picking "d:\photos\raw\2024" lifts it because the pick lies inside the exclusion. Picking
    // "d:\photos" lifts it because it lies inside the pick.
    const bool restored = std::erase_if(catalog.excluded, [&](const std::wstring& e) {
                              return e == key || FolderKeyUnder(e, key) || FolderKeyUnder(key, e);
                          }) > 0;
    // First library folder that is the picked folder or contains it. The toast below tells these
    // two cases apart.
    const auto holder = std::find_if(catalog.folders.begin(), catalog.folders.end(),
                                     [&](const std::wstring& r) { return IsPathUnderFolder(r, path); });
    const bool inside = holder != catalog.folders.end();
    if (inside && !restored) {
        // Nothing changes on disk: the flag set above goes out with the next save.
        // Keys, so a picked "D:\Photos\" still names the library folder "D:\Photos".
        actions.toast(LibraryFolderKey(path) == LibraryFolderKey(*holder) ? Tr(L"这个文件夹已经在图库里了")
                                                                          : Tr(L"这个文件夹已经包含在图库里了"));
        return;
    }
    // When the pick was inside a library folder and an exclusion was lifted, the folder list stays
    // as it is and only the exclusions change.
    if (!inside) {
        // Library folders inside the new one are absorbed by it.
        std::erase_if(catalog.folders, [&](const std::wstring& r) { return IsPathUnderFolder(path, r); });
        // The picked path is stored as the picker returned it, not as a key.
        catalog.folders.push_back(path);
    }
    if (!catalog.SaveOrUndo(before)) {
        ReportCatalogNotSaved(actions);
        return;
    }
    actions.rescan();
    // The new or restored folder becomes the shown section, even when it lies under an existing
    // library folder.
    actions.selectSection(LibrarySection::Folder, path);
    actions.toast(inside ? TrF(L"已把「{0}」恢复到图库", PathLeafName(path)) : Tr(L"正在把这个文件夹加进图库…"));
    actions.repaint();
}

// Collects the ticked rows and drops any path that lies inside another ticked path. Of entries
// with the same key, the earliest is kept. For example, ["D:\A", "d:\a", "D:\A\B"] keeps only
// "D:\A". The second entry loses to the earlier same-key one, and the third lies inside it.
void ApplyFolderDialog(const LibraryActions& actions) {
    Catalog& catalog = *actions.catalog;
    LibraryView& view = *actions.view;
    std::vector<std::wstring> chosen;
    for (const FolderDialogRow& row : view.folderDialogRows)
        if (row.ticked) chosen.push_back(TrimPathSeparators(row.path));
    std::vector<std::wstring> kept;
    for (size_t c = 0; c < chosen.size(); ++c) {
        bool absorbed = false;
        for (size_t d = 0; d < chosen.size() && !absorbed; ++d) {
            if (d == c || !IsPathUnderFolder(chosen[d], chosen[c])) continue;
            // Of two entries naming the same folder the earlier one stays.
            const bool same = LibraryFolderKey(chosen[d]) == LibraryFolderKey(chosen[c]);
            absorbed = !same || d < c;
        }
        if (!absorbed) kept.push_back(chosen[c]);
    }
    // Keys are compared as sets, so reordering or changing only the case of the folders counts as
    // no change and saves nothing. `kept` is already trimmed, so ToLowerPath alone gives the same
    // key form.
    std::set<std::wstring> oldKeys, newKeys;
    for (const std::wstring& folder : catalog.folders) oldKeys.insert(LibraryFolderKey(folder));
    for (const std::wstring& folder : kept) newKeys.insert(ToLowerPath(folder));
    const auto removedCount = std::count_if(oldKeys.begin(), oldKeys.end(), [&](auto& k) { return !newKeys.count(k); });
    const auto addedCount = std::count_if(newKeys.begin(), newKeys.end(), [&](auto& k) { return !oldKeys.count(k); });
    const bool firstRun = view.folderDialogFirstRun;
    // The closing fade starts before the save is tried, so the dialog closes whatever the outcome.
    // It starts only once: an apply while already closing does not restart it.
    if (view.folderDialogOpen && !view.folderDialogClosing) {
        view.folderDialogClosing = true;
        view.folderDialogAnimStart = actions.now();
        actions.startAnimation();
    }
    // A catalog that has not finished setup is saved even when no folder changed. Otherwise a save
    // happens only when the set of keys differs.
    if (!catalog.setupDone || removedCount > 0 || addedCount > 0) {
        const CatalogContent before = catalog;
        // The stored list follows the dialog's row order, in trimmed form.
        catalog.folders = kept;
        catalog.setupDone = true;
        if (!catalog.SaveOrUndo(before)) {
            // The dialog still closes: the library keeps its folders (and a first
            // run stays a first run), and the failure is what the user is told.
            ReportCatalogNotSaved(actions);
            return;
        }
        actions.rescan();
        // A Folder section whose folder is no longer inside any kept folder falls back to All. An
        // empty view folder is left alone.
        if (view.section == LibrarySection::Folder && !view.folder.empty() &&
            std::none_of(kept.begin(), kept.end(), [&](const std::wstring& k) { return IsPathUnderFolder(k, view.folder); }))
            actions.selectSection(LibrarySection::All, std::wstring());
    }
    // The toast depends first on whether this was a first run, then on what changed. For example,
    // removing 2 folders and adding none gives the counted removal message with 2. Outside a first
    // run, no change gives no toast.
    std::wstring toast;
    if (firstRun && kept.empty())
        toast = Tr(L"还没选文件夹，可以随时在左边「添加文件夹…」");
    else if (firstRun)
        toast = Tr(L"正在查找照片…");
    else if (removedCount > 0 && addedCount == 0)
        toast = TrN(L"已从图库移除 {0} 个文件夹（照片本身没动）", removedCount);
    else if (removedCount > 0)
        toast = Tr(L"已更新图库里的文件夹");
    else if (addedCount > 0)
        toast = Tr(L"正在扫描新加的文件夹…");
    if (!toast.empty()) actions.toast(toast);
    actions.repaint();
}

// These overloads bind the commands to TheLibraryActions(), the process's catalog and view.
void ConfirmRemoveRoot(const std::wstring& folder) { ConfirmRemoveRoot(TheLibraryActions(), folder); }
void ConfirmExcludeSubfolder(const std::wstring& folder) { ConfirmExcludeSubfolder(TheLibraryActions(), folder); }
void RemoveLibraryRoot(const std::wstring& folder) { RemoveLibraryRoot(TheLibraryActions(), folder); }
void ExcludeLibrarySubfolder(const std::wstring& folder) { ExcludeLibrarySubfolder(TheLibraryActions(), folder); }
void RestoreExcludedSubfolders(const std::wstring& key) { RestoreExcludedSubfolders(TheLibraryActions(), key); }
void AddLibraryFolder() { AddLibraryFolder(TheLibraryActions()); }
void ApplyFolderDialog() { ApplyFolderDialog(TheLibraryActions()); }
