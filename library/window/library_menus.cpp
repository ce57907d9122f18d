/*
 * Builds the library's card menus for a tile selection, an album, a folder, a blank area, the
 * options button and the rating filter. Each menu is a vector of CardMenuItem whose actions are
 * lambdas. The Build functions take the view, catalog and flags as arguments and read check marks
 * and enabled states from them when the menu is built. Some lambdas copy the selected paths, so
 * they act on the selection as it was then; others call commands that read the live selection when
 * chosen. The Show functions gather the process's view, catalog and settings and pass the result
 * to ShowCardMenu, or to ShowCardMenuAbove for the options menu.
 */
#include "library/window/library_menus.h"

#include <shellapi.h>

#include <utility>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/about_card.h"
#include "ui/hud_draw.h"
#include "ui/shortcuts_overlay.h"
#include "base/path.h"
#include "edit/engine/edit_store.h"
#include "edit/panel/batch_export_card.h"
#include "library/window/card_import.h"
#include "library/window/library_albums.h"
#include "library/window/library_commands.h"
#include "library/window/library_folders.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_selection.h"
#include "library/window/library_window.h"
#include "photo/color_management.h"
#include "photo/xmp_sidecar_text.h"
#include "system/update_settings.h"
#include "viewer/app_state.h"
#include "viewer/commands.h"
#include "viewer/context_menu.h"
#include "viewer/hud_services.h"
#include "viewer/slideshow.h"
#include "viewer/view_transform.h"

namespace {

// Each row pairs a menu text with the stored label key and the shortcut hint shown beside it; the
// first row's empty key stands for no label.
struct LabelRow {
    const wchar_t* label;
    const wchar_t* key;
    const wchar_t* hint;
};
constexpr LabelRow kLabelRows[] = {
    {L"无色标签", L"", L""},         {L"红色标", L"Red", L"6"},  {L"黄色标", L"Yellow", L"7"},
    {L"绿色标", L"Green", L"8"},     {L"蓝色标", L"Blue", L"9"}, {L"紫色标", L"Purple", L"0"},
};

// r copies of U+2605; a rating of 0 gives an empty string.
std::wstring Stars(int32_t r) { return std::wstring(static_cast<size_t>(r), L'\u2605'); }

// A default-constructed item; the other builders make a real entry by setting separator to false
// explicitly.
CardMenuItem Separator() { return CardMenuItem{}; }

CardMenuItem Submenu(const std::wstring& label, std::vector<CardMenuItem> items) {
    CardMenuItem item;
    item.label = label;
    item.separator = false;
    item.submenu = std::move(items);
    return item;
}

// Six rows for ratings 0 to 5. A row is checked only when every selected tile has exactly that
// rating, so an empty or mixed selection checks none. Row 0 clears the rating and has no hint.
std::vector<CardMenuItem> RatingSubmenu(const std::vector<const LibTile*>& tiles) {
    std::vector<CardMenuItem> items;
    for (int32_t r = 0; r <= 5; ++r) {
        bool all = !tiles.empty();
        for (const LibTile* tile : tiles) all = all && tile->rating == r;
        AddCheckMenuItem(items, r == 0 ? std::wstring(Tr(L"清除星级")) : Stars(r),
                         r == 0 ? std::wstring() : std::to_wstring(r),
                         [r] { ApplyRatingOrLabelToSelection(true, r, std::wstring()); }, all);
    }
    return items;
}

std::vector<CardMenuItem> LabelSubmenu(const std::vector<const LibTile*>& tiles) {
    std::vector<CardMenuItem> items;
    for (const LabelRow& row : kLabelRows) {
        // Keys are compared after NormalizeColorLabel on both sides, so differently written stored
        // labels still check the matching row.
        const std::wstring key = NormalizeColorLabel(row.key);
        bool all = !tiles.empty();
        for (const LibTile* tile : tiles) all = all && NormalizeColorLabel(tile->label) == key;
        const std::wstring stored = row.key;
        AddCheckMenuItem(items, Tr(row.label), row.hint, [stored] { SetLabelOnSelection(stored, false); }, all);
        D2D1_COLOR_F color{};
        // Only rows with a non-empty key that LabelColor resolves get a colour swatch.
        if (!stored.empty() && LabelColor(stored, color)) items.back().swatch = color;
    }
    return items;
}

// The first entry passes an empty name to LibAddToAlbum. The separator appears only when albums
// exist. The album whose section is shown now is disabled, since its photos are already in it.
std::vector<CardMenuItem> AlbumSubmenu(const LibraryView& view, const Catalog& catalog) {
    std::vector<CardMenuItem> items;
    AddMenuItem(items, Tr(L"新建相册…"), L"", [] { LibAddToAlbum(std::wstring()); }, true);
    if (!catalog.albums.empty()) items.push_back(Separator());
    for (size_t i = 0; i < catalog.albums.size(); ++i) {
        const std::wstring name = catalog.albums[i].name;
        AddMenuItem(items, name, L"", [name] { LibAddToAlbum(name); },
                    view.section != AlbumSection(static_cast<int32_t>(i)));
    }
    return items;
}

// The album and folder menus' slideshow: the list in the viewer from its first photo.
void StartListSlideshow(const std::vector<PhotoEntry>& list, int32_t section, const std::wstring& folder) {
    if (list.empty()) return;
    LibraryView& view = TheLibraryView();
    view.viewerListSection = section;
    view.viewerListFolder = folder;
    OpenTilesInViewer(list, 0);
    StartSlideshow(true);
}

void AddShortcutsAndAbout(std::vector<CardMenuItem>& items) {
    AddMenuItem(items, Tr(L"快捷键一览"), L"F1", [] { ToggleShortcutsOverlay(); }, true);
    AddMenuItem(items, Tr(L"关于 Quillmere"), L"", [] { ShowAboutCard(); }, true);
}

}  // namespace

void AddMenuItem(std::vector<CardMenuItem>& items, const std::wstring& label, const std::wstring& hint,
                 std::function<void()> action, bool enabled) {
    CardMenuItem item;
    item.label = label;
    item.shortcut = hint;
    item.action = std::move(action);
    item.enabled = enabled;
    item.separator = false;
    items.push_back(std::move(item));
}

void AddCheckMenuItem(std::vector<CardMenuItem>& items, const std::wstring& label, const std::wstring& hint,
                      std::function<void()> action, bool check) {
    AddMenuItem(items, label, hint, std::move(action), true);
    items.back().checked = check;
}

// Entries depend on the selection size n. Keeping a photo is offered only in Similar, with one
// photo selected and a focused tile that is not already the keeper. Info and copying edits need
// exactly one photo. Pasting edits is enabled only when edits were copied.
std::vector<CardMenuItem> BuildTileMenu(const LibraryView& view, const Catalog& catalog, bool hasCopiedEdits) {
    const std::vector<const LibTile*> tiles = SelectedTiles(view);
    std::vector<std::wstring> paths;
    for (const LibTile* tile : tiles) paths.push_back(tile->path);
    const int64_t n = static_cast<int64_t>(paths.size());
    std::vector<CardMenuItem> items;
    AddMenuItem(items, Tr(L"打开"), L"Enter", [] { OpenFocusedTile(); }, true);
    const bool focusValid = view.focus >= 0 && static_cast<size_t>(view.focus) < view.tiles.size();
    if (view.section == LibrarySection::Similar && n == 1 && focusValid &&
        !view.tiles[static_cast<size_t>(view.focus)].keeper) {
        AddMenuItem(items, Tr(L"留下这张"), L"", [] { KeepFocusedTileInGroup(); }, true);
    }
    AddMenuItem(items, Tr(L"播放幻灯片"), L"", [] {
        const LibraryView& v = TheLibraryView();
        SlideshowFromLibrary(BuildSectionList(v.section, v.folder, true), v.section, v.folder, true);
    }, true);
    if (n == 1) AddMenuItem(items, Tr(L"照片信息"), L"I", [] { ShowFocusedTileInfo(); }, true);
    items.push_back(Separator());

    bool allFav = true;
    // With every selected path a favourite the entry offers to remove the favourite; an empty
    // selection would count as all favourites, but ShowTileMenu never builds the menu then.
    for (const std::wstring& path : paths) allFav = allFav && catalog.IsFavorite(path);
    AddMenuItem(items, allFav ? Tr(L"取消收藏") : Tr(L"收藏 ❤"), L".", [] { ToggleFavoriteOnSelection(); }, true);
    items.push_back(Submenu(Tr(L"评分"), RatingSubmenu(tiles)));
    items.push_back(Submenu(Tr(L"颜色标签"), LabelSubmenu(tiles)));
    items.push_back(Submenu(Tr(L"加到相册"), AlbumSubmenu(view, catalog)));
    // Offered only while an album section is shown.
    if (AlbumIndexOfSection(view.section) >= 0) {
        AddMenuItem(items, Tr(L"从这个相册移除"), L"", [] { RemoveSelectionFromAlbum(); }, true);
    }
    if (view.section == LibrarySection::Hidden) {
        AddMenuItem(items, Tr(L"取消隐藏"), L"Ctrl+L", [] { ToggleHiddenOnSelection(false); }, true);
    } else {
        AddMenuItem(items, Tr(L"隐藏"), L"Ctrl+L", [] { ToggleHiddenOnSelection(true); }, true);
    }
    items.push_back(Separator());

    AddMenuItem(items, Tr(L"复制"), L"Ctrl+C", [] { CopySelectionToClipboard(); }, true);
    const std::wstring first = paths.empty() ? std::wstring() : paths.front();
    // The first path is captured now; with nothing selected it is empty, but the entry is then
    // disabled.
    AddMenuItem(items, Tr(L"拷贝编辑"), L"Ctrl+Shift+C", [first] { CopyEditsOfPhoto(first); }, n == 1);
    AddMenuItem(items, Tr(L"粘贴编辑"), L"Ctrl+Shift+V", [paths] { PasteEdits(paths); }, hasCopiedEdits);
    AddMenuItem(items, Tr(L"在文件夹中显示"), L"", [] { ShowSelectionInFolder(); }, true);
    std::vector<CardMenuItem> exports;
    // Both export entries get a copy of the paths taken now; they differ only in the second
    // argument to StartBatchExport.
    AddMenuItem(exports, TrN(L"导出 {0} 张照片…", n), L"Ctrl+Shift+E", [paths] { StartBatchExport(paths, false, nullptr); },
                true);
    AddMenuItem(exports, Tr(L"导出未修改的原片…"), L"", [paths] { StartBatchExport(paths, true, nullptr); }, true);
    items.push_back(Submenu(Tr(L"导出"), std::move(exports)));
    items.push_back(Separator());

    AddMenuItem(items, n == 1 ? std::wstring(Tr(L"删除")) : TrN(L"删除 {0} 张照片", n), L"Delete",
                [] { LibDelete(false); }, true);
    items.push_back(Separator());
    AddMenuItem(items, Tr(L"快捷键一览"), L"F1", [] { ToggleShortcutsOverlay(); }, true);
    return items;
}

// An index outside the catalog's albums yields an empty menu. The list moves into the slideshow
// lambda, and that entry is disabled when the album has no photos.
std::vector<CardMenuItem> BuildAlbumMenu(const Catalog& catalog, int32_t albumIndex, std::vector<PhotoEntry> list) {
    std::vector<CardMenuItem> items;
    if (albumIndex < 0 || static_cast<size_t>(albumIndex) >= catalog.albums.size()) return items;
    const std::wstring name = catalog.albums[static_cast<size_t>(albumIndex)].name;
    const int32_t section = AlbumSection(albumIndex);
    const bool any = !list.empty();
    AddMenuItem(items, Tr(L"播放幻灯片"), L"",
                [list = std::move(list), section] { StartListSlideshow(list, section, std::wstring()); }, any);
    AddMenuItem(items, Tr(L"重命名…"), L"", [name] { AskRenameAlbum(name); }, true);
    AddMenuItem(items, Tr(L"删除相册…"), L"", [name] { ConfirmDeleteAlbum(name); }, true);
    return items;
}

std::vector<CardMenuItem> BuildFolderMenu(const Catalog& catalog, const std::wstring& folder, bool isRoot,
                                          std::vector<PhotoEntry> list) {
    std::vector<CardMenuItem> items;
    const bool any = !list.empty();
    AddMenuItem(items, Tr(L"播放幻灯片"), L"",
                [list = std::move(list), folder] { StartListSlideshow(list, LibrarySection::Folder, folder); }, any);
    AddMenuItem(items, Tr(L"在资源管理器中打开"), L"", [folder] {
        // Fullscreen is left before ShellExecuteW opens the folder.
        if (App().fullscreen) ToggleFullscreen(false);
        ShellExecuteW(App().hwnd, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }, true);
    items.push_back(Separator());
    AddMenuItem(items, Tr(L"从图库中移除…"), L"", [folder, isRoot] {
        // A root folder goes through root removal; any other folder through excluding the
        // subfolder.
        if (isRoot) {
            ConfirmRemoveRoot(folder);
        } else {
            ConfirmExcludeSubfolder(folder);
        }
    }, true);
    if (isRoot) {
        const std::wstring key = LibraryFolderKey(folder);
        int64_t k = 0;
        // Counts excluded folders lying under this root's key; the restore entry appears only when
        // there is at least one.
        for (const std::wstring& excluded : catalog.excluded) k += FolderKeyUnder(key, excluded) ? 1 : 0;
        if (k >= 1) {
            AddMenuItem(items, TrN(L"恢复已移除的子文件夹（{0} 个）", k), L"", [key] { RestoreExcludedSubfolders(key); },
                        true);
        }
    }
    AddMenuItem(items, Tr(L"管理文件夹…"), L"", [] { OpenFolderDialog(false); }, true);
    return items;
}

std::vector<CardMenuItem> BuildBlankMenu() {
    std::vector<CardMenuItem> items;
    AddMenuItem(items, Tr(L"导入…"), L"", [] { OpenImportCard(std::wstring()); }, true);
    AddMenuItem(items, Tr(L"管理文件夹…"), L"", [] { OpenFolderDialog(false); }, true);
    items.push_back(Separator());
    AddShortcutsAndAbout(items);
    return items;
}

// Every entry uses AddCheckMenuItem, but only colour management and auto-update pass a real state;
// the rest pass false.
std::vector<CardMenuItem> BuildOptionsMenu(bool colorManagement, bool autoUpdate) {
    std::vector<CardMenuItem> items;
    AddCheckMenuItem(items, Tr(L"导入…"), L"", [] { OpenImportCard(std::wstring()); }, false);
    AddCheckMenuItem(items, Tr(L"管理文件夹…"), L"", [] { OpenFolderDialog(false); }, false);
    items.push_back(Separator());
    AddCheckMenuItem(items, Tr(L"设为默认看图软件…"), L"", [] { RunCmd(CmdSetDefaultViewer); }, false);
    AddCheckMenuItem(items, Tr(L"色彩管理"), L"Ctrl+Shift+M", [] { RunCmd(CmdToggleColorManagement); },
                     colorManagement);
    AddCheckMenuItem(items, Tr(L"自动更新"), L"", [] { ToggleAutoUpdate(); }, autoUpdate);
    items.push_back(Separator());
    AddCheckMenuItem(items, Tr(L"快捷键一览"), L"F1", [] { ToggleShortcutsOverlay(); }, false);
    AddCheckMenuItem(items, Tr(L"关于 Quillmere"), L"", [] { ShowAboutCard(); }, false);
    return items;
}

// Bit r of ratingMask stands for rating r, so toggling ratings 3 and 5 from zero gives 0b101000,
// which is 40. Each action resets the scroll to the top before rebuilding and repainting.
// actions.view is dereferenced both now and when an entry is chosen.
std::vector<CardMenuItem> BuildRatingFilterMenu(const LibraryActions& actions) {
    std::vector<CardMenuItem> items;
    LibraryView* view = actions.view;
    for (uint32_t r = 0; r <= 5; ++r) {
        AddCheckMenuItem(items, r == 0 ? std::wstring(Tr(L"未评分")) : Stars(static_cast<int32_t>(r)), L"",
                         [actions, view, r] {
                             view->ratingMask ^= 1u << r;
                             view->scrollY = view->scrollTarget = 0;
                             actions.rebuild();
                             actions.repaint();
                         },
                         (view->ratingMask >> r) & 1u);
        items.back().toggle = true;
    }
    items.push_back(Separator());
    AddMenuItem(items, Tr(L"移除筛选条件"), L"", [actions, view] {
        // Clears every rating bit and sets labelFilter back to "*", then rebuilds like the
        // toggles.
        view->ratingMask = 0;
        view->labelFilter = L"*";
        view->scrollY = view->scrollTarget = 0;
        actions.rebuild();
        actions.repaint();
    }, true);
    return items;
}

void ShowTileMenu(POINT point) {
    const LibraryView& view = TheLibraryView();
    // Without a selection no menu opens.
    if (SelectedTilePaths(view).empty()) return;
    ShowCardMenu(point, BuildTileMenu(view, TheCatalog(), HasCopiedEdits()));
}

void ShowAlbumMenu(int32_t albumIndex, POINT point) {
    const Catalog& catalog = TheCatalog();
    // The index is checked before the album's section list is built.
    if (albumIndex < 0 || static_cast<size_t>(albumIndex) >= catalog.albums.size()) return;
    ShowCardMenu(point, BuildAlbumMenu(catalog, albumIndex,
                                       BuildSectionList(AlbumSection(albumIndex), std::wstring(), false)));
}

void ShowFolderMenu(const std::wstring& folder, bool isRoot, POINT point) {
    ShowCardMenu(point, BuildFolderMenu(TheCatalog(), folder, isRoot,
                                        BuildSectionList(LibrarySection::Folder, folder, false)));
}

void ShowBlankMenu(POINT point) { ShowCardMenu(point, BuildBlankMenu()); }

void ShowOptionsMenu(POINT point) {
    ShowCardMenuAbove(point, BuildOptionsMenu(ColorManagementEnabled(), IsAutoUpdateOn()));
}

void ShowRatingFilterMenu(POINT point) { ShowCardMenu(point, BuildRatingFilterMenu(TheLibraryActions())); }

void ShowFocusedTileInfo() {
    OpenFocusedTile();
    AppState& app = App();
    // The info panel is switched on and the animation timer started only when the panel was off,
    // so a repeated call leaves a running animation alone.
    if (!app.animation.infoPanel) {
        app.animation.infoPanel = true;
        StartAnimationTimer();
    }
}
