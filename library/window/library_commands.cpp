/*
 * Carries out the library's commands on the selected tiles through a LibraryCommandHost, a bundle
 * of callbacks that TheLibraryCommandHost binds to the process's index, viewer list, recycler,
 * clipboard and shell, so tests can run the same logic against recorders. A rating or label goes
 * first to each photo's mark file, then to the viewer's entries and the index, then through
 * rebuild, rescan and repaint. Favourite and hide change the catalog and keep the change only when
 * it saves. Deletion goes through host.recycle, either at once or after a confirmation card, and
 * both routes end in OnLibDeleteDone.
 */
#include "library/window/library_commands.h"

#include <set>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/path.h"
#include "library/index/library_index.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_selection.h"
#include "photo/xmp_sidecar.h"
#include "photo/xmp_sidecar_text.h"
#include "viewer/app_state.h"
#include "viewer/deletion.h"
#include "viewer/hud_services.h"

namespace {

// Every action in host.actions is optional: with an empty callback these four helpers do nothing,
// so a host need fill in only what its caller uses.
void Rebuild(const LibraryCommandHost& host) {
    if (host.actions.rebuild) host.actions.rebuild();
}

void Repaint(const LibraryCommandHost& host) {
    if (host.actions.repaint) host.actions.repaint();
}

void Toast(const LibraryCommandHost& host, const std::wstring& text) {
    if (host.actions.toast) host.actions.toast(text);
}

void FailureToast(const LibraryCommandHost& host, const std::wstring& text) {
    if (host.actions.failureToast) host.actions.failureToast(text);
}

// Recycling happens only inside the card's OK action; without a showCard action no card appears
// and nothing is deleted.
void AskToDelete(const LibraryCommandHost& host, const std::wstring& title, const std::wstring& body,
                 std::vector<std::wstring> list) {
    CardDialogSpec card;
    card.title = title;
    card.body = body;
    card.okLabel = Tr(L"删除");
    // The host is copied into the action: it outlives the card, whatever the caller keeps.
    card.onOk = [host, list = std::move(list)](const std::wstring&) {
        // The recycle runs asynchronously, so its completion captures its own copy of the host to
        // reach OnLibDeleteDone.
        host.recycle(list, [host](const std::vector<std::wstring>& removed, bool moved, bool report) {
            OnLibDeleteDone(host, removed, moved, report);
        });
    };
    if (host.actions.showCard) host.actions.showCard(std::move(card));
}

}  // namespace

// The index hooks call TheLibraryIndex inside each call rather than holding a reference taken
// here.
LibraryCommandHost TheLibraryCommandHost() {
    LibraryCommandHost host;
    host.actions = TheLibraryActions();
    host.viewerPhotos = &App().list.photos;
    host.writeMarks = [](const std::wstring& file, bool isRating, int32_t rating, const std::wstring& label,
                         std::wstring& error) {
        // isRating and its negation are passed side by side, so exactly one of the two flags is
        // set on each write.
        return WriteXmpRatingLabel(file, isRating, rating, !isRating, label, error);
    };
    host.indexSetRatings = [](const std::vector<std::wstring>& paths, int32_t rating) {
        TheLibraryIndex().SetRatings(paths, rating);
    };
    host.indexSetLabels = [](const std::vector<std::wstring>& paths, const std::wstring& label) {
        TheLibraryIndex().SetLabels(paths, label);
    };
    host.indexRemovePaths = [](const std::vector<std::wstring>& paths) { TheLibraryIndex().RemovePaths(paths); };
    // No rescan runs until the library view is initialised; after that the index rescans the
    // folders it already holds.
    host.indexRescan = [] {
        if (!TheLibraryView().initialised) return;
        LibraryIndex& index = TheLibraryIndex();
        index.Rescan(index.Folders());
    };
    host.ratingToast = [](int32_t rating) { ShowRatingToast(rating); };
    // The third value RecyclePathsAsync reports arrives as done's report flag, which decides in
    // OnLibDeleteDone whether a toast appears.
    host.recycle = [](const std::vector<std::wstring>& paths, LibraryDeleteDone done) {
        RecyclePathsAsync(paths, [done](const std::vector<std::wstring>& removed, bool allRecycled, bool ok) {
            done(removed, allRecycled, ok);
        });
    };
    host.placeFiles = [](const std::vector<std::wstring>& paths) { return PlaceFilesOnClipboard(paths); };
    host.reveal = [](const std::wstring& path) { RevealPathInExplorer(path); };
    return host;
}

// Writes tiles in selection order and stops at the first failure. Example: five tiles selected and
// the third failing; the first two keep the new value, only those two reach the viewer list and
// the index, and the toast carries the third's error.
void ApplyRatingOrLabelToSelection(const LibraryCommandHost& host, bool isRating, int32_t rating,
                                   const std::wstring& label) {
    std::vector<std::wstring> written;
    std::wstring error;
    bool failed = false;
    for (const LibTile* tile : SelectedTiles(*host.actions.view)) {
        // Viewer entries below are mapped through MarkFile as well, so both sides compare the same
        // file.
        const std::wstring file = MarkFile(tile->path, tile->companions);
        // The first photo that cannot be written ends the command: what went
        // before keeps its new value, what comes after is left as it was.
        if (!host.writeMarks(file, isRating, rating, label, error)) {
            failed = true;
            break;
        }
        written.push_back(file);
    }
    // Rebuild, rescan and repaint run only when something was written; a selection whose first
    // write fails leaves the view untouched.
    if (!written.empty()) {
        // Both sides go through ToLowerPath, so an entry whose path differs only in letter case
        // from a written file still gets the new value.
        std::set<std::wstring> lower;
        for (const std::wstring& path : written) lower.insert(ToLowerPath(path));
        // Null in a host without a viewer list; then only the index learns of the change.
        if (host.viewerPhotos) {
            for (PhotoEntry& entry : *host.viewerPhotos) {
                if (!lower.count(ToLowerPath(MarkFile(entry.path, entry.companions)))) continue;
                if (isRating) {
                    entry.rating = rating;
                } else {
                    entry.label = label;
                }
            }
        }
        if (isRating) {
            host.indexSetRatings(written, rating);
        } else {
            host.indexSetLabels(written, label);
        }
        Rebuild(host);
        if (host.indexRescan) host.indexRescan();
        Repaint(host);
    }
    // A failure takes precedence: with some photos written, only the failure toast appears. An
    // empty selection writes nothing and returns without a toast.
    if (failed) {
        FailureToast(host, TrF(L"没保存上：{0}", error));
    } else if (written.empty()) {
        return;
    } else if (isRating) {
        host.ratingToast(rating);
    } else {
        Toast(host, Tr(L"颜色标签已更新"));
    }
}

// Example with toggle: red on a selection whose labels all normalise to red applies an empty
// label, clearing it; one blue tile among them means red is applied to all. With nothing selected
// allHave starts false, so the label goes through as given.
void SetLabelOnSelection(const LibraryCommandHost& host, const std::wstring& label, bool toggle) {
    std::wstring apply = label;
    if (toggle) {
        const std::vector<const LibTile*> tiles = SelectedTiles(*host.actions.view);
        const std::wstring wanted = NormalizeColorLabel(label);
        bool allHave = !tiles.empty();
        for (const LibTile* tile : tiles) allHave = allHave && NormalizeColorLabel(tile->label) == wanted;
        if (allHave) apply.clear();
    }
    ApplyRatingOrLabelToSelection(host, false, 0, apply);
}

// Ratings below 1 pass through unchanged. Example: key 3 with every selected tile at 3 gives 0,
// clearing; any tile at another rating, or an empty selection, gives 3. The comparison uses the
// raw rating.
int32_t RatingKeyValue(const LibraryView& view, int32_t rating) {
    if (rating < 1) return rating;
    const std::vector<const LibTile*> tiles = SelectedTiles(view);
    if (tiles.empty()) return rating;
    for (const LibTile* tile : tiles) {
        if (tile->rating != rating) return rating;
    }
    return 0;
}

// Only when every selected path is already a favourite are all unfavourited; otherwise all become
// favourites. The catalog copy lets SaveOrUndo restore it when saving fails, and then there is no
// toast and no rebuild.
void ToggleFavoriteOnSelection(const LibraryCommandHost& host) {
    const std::vector<std::wstring> paths = SelectedTilePaths(*host.actions.view);
    if (paths.empty()) return;
    Catalog& catalog = *host.actions.catalog;
    bool allFav = true;
    for (const std::wstring& path : paths) allFav = allFav && catalog.IsFavorite(path);
    const CatalogContent before = catalog;
    for (const std::wstring& path : paths) catalog.SetFavorite(path, !allFav, false);
    // A heart that would be gone at the next start is not shown now either.
    if (!catalog.SaveOrUndo(before)) {
        ReportCatalogNotSaved(host.actions);
        return;
    }
    if (allFav) {
        Toast(host, Tr(L"已取消收藏"));
    } else if (paths.size() == 1) {
        Toast(host, Tr(L"❤ 已收藏"));
    } else {
        Toast(host, TrN(L"❤ 已收藏 {0} 张", static_cast<int64_t>(paths.size())));
    }
    Rebuild(host);
    Repaint(host);
}

// The catalog is copied first so a failed save puts every path back; the selection is cleared only
// after the save has succeeded.
void ToggleHiddenOnSelection(const LibraryCommandHost& host, bool hide) {
    LibraryView& view = *host.actions.view;
    const std::vector<std::wstring> paths = SelectedTilePaths(view);
    if (paths.empty()) return;
    Catalog& catalog = *host.actions.catalog;
    const CatalogContent before = catalog;
    for (const std::wstring& path : paths) catalog.SetHidden(path, hide, false);
    if (!catalog.SaveOrUndo(before)) {
        // Nothing was hidden: the tiles and the selection stay as they were.
        ReportCatalogNotSaved(host.actions);
        return;
    }
    ClearTileSelection(view);
    Repaint(host);
    const int64_t n = static_cast<int64_t>(paths.size());
    if (hide) {
        Toast(host, n == 1 ? std::wstring(Tr(L"已隐藏这张照片（在「已隐藏」里能找回来）"))
                           : TrN(L"已隐藏{0} 张照片（在「已隐藏」里能找回来）", n));
    } else {
        Toast(host, n == 1 ? std::wstring(Tr(L"已取消隐藏这张照片")) : TrN(L"已取消隐藏{0} 张照片", n));
    }
    Rebuild(host);
    Repaint(host);
}

void CopySelectionToClipboard(const LibraryCommandHost& host) {
    const std::vector<std::wstring> paths = SelectedTilePaths(*host.actions.view);
    if (paths.empty()) return;
    // Busy gets its own message, apart from the general failure; all three results end in a toast.
    switch (host.placeFiles(paths)) {
    case FileClipboardResult::Busy: FailureToast(host, Tr(L"复制失败：剪贴板被别的程序占着")); break;
    case FileClipboardResult::Failed: FailureToast(host, Tr(L"复制失败")); break;
    case FileClipboardResult::Placed:
        Toast(host, paths.size() == 1 ? std::wstring(Tr(L"已复制这张照片（可以粘贴到文件夹或聊天窗口）"))
                                      : TrN(L"已复制{0} 张照片（可以粘贴到文件夹或聊天窗口）",
                                            static_cast<int64_t>(paths.size())));
        break;
    }
}

void ShowSelectionInFolder(const LibraryCommandHost& host) {
    const std::vector<std::wstring> paths = SelectedTilePaths(*host.actions.view);
    // Only the first selected path is revealed.
    if (!paths.empty()) host.reveal(paths.front());
}

// One selected photo is recycled without asking; two or more go through the card. Companions
// follow all selected paths, and the title counts sel only. Example: three photos each with one
// RAW give a list of six and a title counting three.
void LibDelete(const LibraryCommandHost& host, bool withRawCompanions) {
    const LibraryView& view = *host.actions.view;
    const std::vector<std::wstring> sel = SelectedTilePaths(view);
    if (sel.empty()) return;
    std::vector<std::wstring> list = sel;
    if (withRawCompanions) {
        for (const LibTile* tile : SelectedTiles(view)) list.insert(list.end(), tile->companions.begin(),
                                                                    tile->companions.end());
    }
    if (sel.size() == 1) {
        host.recycle(list, [host](const std::vector<std::wstring>& removed, bool moved, bool report) {
            OnLibDeleteDone(host, removed, moved, report);
        });
        return;
    }
    std::wstring body = Tr(L"照片会移到回收站。删了以后可以按 Ctrl+Z 撤销，或者去回收站还原。");
    if (withRawCompanions) body += Tr(L"\n同名的 RAW 文件也会一起删。");
    AskToDelete(host, TrN(L"删除 {0} 张照片？", static_cast<int64_t>(sel.size())), body, std::move(list));
}

// Acts only in Similar with g a valid group index, and always asks through the card, even for a
// single photo.
void SimDeleteOthers(const LibraryCommandHost& host, int32_t g) {
    const LibraryView& view = *host.actions.view;
    if (view.section != LibrarySection::Similar || g < 0 || static_cast<size_t>(g) >= view.groups.size()) return;
    const TileGroup& group = view.groups[static_cast<size_t>(g)];
    std::vector<std::wstring> list;
    int64_t k = 0;
    // Index arithmetic is done in int64_t and checked against tiles, so a group range that runs
    // past the tiles ends the walk early.
    for (int64_t i = group.first; i < static_cast<int64_t>(group.first) + group.count; ++i) {
        if (i < 0 || i >= static_cast<int64_t>(view.tiles.size())) break;
        const LibTile& tile = view.tiles[static_cast<size_t>(i)];
        if (tile.keeper) continue;
        list.push_back(tile.path);
        list.insert(list.end(), tile.companions.begin(), tile.companions.end());
        ++k;
    }
    if (list.empty()) return;
    std::wstring body = Tr(L"这一组只留下标着「留下」的那张，其余的移到回收站。删了以后可以按 Ctrl+Z 撤销，或者去回收站还原。");
    // k counts photos and list also holds companions, so a longer list means RAW files joined.
    // Example: a group of four with one keeper and one companion gives k 3, list 4, and the RAW
    // note.
    if (static_cast<int64_t>(list.size()) > k) body += Tr(L"\n同名的 RAW 文件也会一起删。");
    AskToDelete(host, TrN(L"删除 {0} 张照片？", k), body, std::move(list));
}

// Removed paths leave the index and the selection is cleared before the rebuild; the repaint runs
// even when nothing was removed.
void OnLibDeleteDone(const LibraryCommandHost& host, const std::vector<std::wstring>& removed,
                     bool movedToRecycleBin, bool report) {
    if (!removed.empty()) {
        host.indexRemovePaths(removed);
        ClearTileSelection(*host.actions.view);
        Rebuild(host);
    }
    // movedToRecycleBin picks between the undoable message and the permanent one.
    if (report) Toast(host, movedToRecycleBin ? Tr(L"已移到回收站  Ctrl+Z 撤销") : Tr(L"已永久删除"));
    Repaint(host);
}

// Each of these builds a fresh host per call from TheLibraryActions and the process's singletons.
void ApplyRatingOrLabelToSelection(bool isRating, int32_t rating, const std::wstring& label) {
    ApplyRatingOrLabelToSelection(TheLibraryCommandHost(), isRating, rating, label);
}
void SetLabelOnSelection(const std::wstring& label, bool toggle) {
    SetLabelOnSelection(TheLibraryCommandHost(), label, toggle);
}
void ToggleFavoriteOnSelection() { ToggleFavoriteOnSelection(TheLibraryCommandHost()); }
void ToggleHiddenOnSelection(bool hide) { ToggleHiddenOnSelection(TheLibraryCommandHost(), hide); }
void CopySelectionToClipboard() { CopySelectionToClipboard(TheLibraryCommandHost()); }
void ShowSelectionInFolder() { ShowSelectionInFolder(TheLibraryCommandHost()); }
void LibDelete(bool withRawCompanions) { LibDelete(TheLibraryCommandHost(), withRawCompanions); }
void SimDeleteOthers(int32_t group) { SimDeleteOthers(TheLibraryCommandHost(), group); }
void OnLibDeleteDone(const std::vector<std::wstring>& removed, bool movedToRecycleBin, bool report) {
    OnLibDeleteDone(TheLibraryCommandHost(), removed, movedToRecycleBin, report);
}
