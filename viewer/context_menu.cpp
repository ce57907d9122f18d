/*
 * Builds the right-click menu in two stages. Pure functions turn a ContextMenuState snapshot into
 * ContextMenuRow data, and ToCardMenuItems converts those rows into card menu items whose actions
 * capture the current photo's path and the marks target's path. TakeMenuState gathers the snapshot
 * from the app state each time the menu opens. When a command item is chosen, RunMenuCmdChecked
 * asks PlanMenuCmd whether the command needs checking, goes back to the captured photo if it
 * moved, and refuses to run when the photo at the marks target no longer has the captured path.
 */
#include "viewer/context_menu.h"

#include "viewer/hud_services.h"
#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "ui/about_card.h"
#include "base/path.h"
#include "edit/engine/edit_store.h"
#include "photo/catalog.h"
#include "photo/color_management.h"
#include "photo/photo_list.h"
#include "system/update_settings.h"
#include "viewer/app_state.h"
#include "viewer/commands.h"
#include "viewer/compare.h"
#include "viewer/key_map.h"
#include "viewer/marks.h"
#include "viewer/navigation.h"
#include "viewer/shell_commands.h"
#include "viewer/slideshow.h"
#include "viewer/undo_log.h"

namespace {

// The label goes through Tr, but the hint is kept as typed; a null hint becomes an empty string.
ContextMenuRow CmdRow(int32_t cmd, const wchar_t* label, const wchar_t* hint, bool enabled, bool checked = false) {
    ContextMenuRow row;
    row.kind = MenuRowKind::Command;
    row.label = Tr(label);
    row.hint = hint ? hint : L"";
    row.cmd = cmd;
    row.enabled = enabled;
    row.checked = checked;
    return row;
}

// A default row has the Separator kind and no label.
ContextMenuRow Separator() { return ContextMenuRow{}; }

// The marks of the current photo; without a photo nothing is checked.
std::vector<ContextMenuRow> MarksRows(const ContextMenuState& s) {
    const bool p = s.hasPhoto;
    std::vector<ContextMenuRow> rows;
    // A rating of exactly 0 ticks this row; a rejected photo with a negative rating ticks none of
    // the star rows.
    rows.push_back(CmdRow(CmdRating0, L"清除星级", nullptr, p, p && s.rating == 0));
    static const wchar_t* const kHints[] = {L"1", L"2", L"3", L"4", L"5"};
    // Each star row's command is CmdRating0 plus its star count, and its hint is the matching
    // digit key.
    for (int n = 1; n <= 5; ++n) {
        ContextMenuRow row = CmdRow(CmdRating0 + n, L"", kHints[n - 1], p, p && s.rating == n);
        row.label = std::wstring(static_cast<size_t>(n), L'\u2605');  // stars are not translated
        rows.push_back(row);
    }
    rows.push_back(Separator());
    // Colour labels never carry a tick, whatever the photo's label.
    rows.push_back(CmdRow(CmdLabelRed, L"红色标", L"6", p));
    rows.push_back(CmdRow(CmdLabelYellow, L"黄色标", L"7", p));
    rows.push_back(CmdRow(CmdLabelGreen, L"绿色标", L"8", p));
    rows.push_back(CmdRow(CmdLabelBlue, L"蓝色标", L"9", p));
    rows.push_back(CmdRow(CmdLabelPurple, L"紫色标", L"0", p));
    rows.push_back(CmdRow(CmdClearLabel, L"无色标签", nullptr, p));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdReject, L"拒绝", L"X", p, p && s.rating < 0));
    rows.push_back(CmdRow(CmdUnreject, L"取消拒绝", L"U", p));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdToggleFavorite, L"收藏 ❤", L".", p, p && s.favorite));
    rows.push_back(Separator());
    // Auto-advance is a setting rather than a photo action, so this row stays enabled without a
    // photo.
    rows.push_back(CmdRow(CmdToggleAutoAdvance, L"打分后自动跳下一张", nullptr, true, s.autoAdvance));
    return rows;
}

// Each filter value n runs command CmdFilterAll + n and is ticked when it equals the active
// filter: 0 is all photos, 1 to 5 are minimum star counts, 6 hides rejected photos, 7 shows only
// rejected ones, and 8 shows only favourites.
std::vector<ContextMenuRow> FilterRows(const ContextMenuState& s) {
    std::vector<ContextMenuRow> rows;
    auto add = [&](int value, std::wstring label) {
        ContextMenuRow row = CmdRow(CmdFilterAll + value, L"", nullptr, true, s.listFilter == value);
        row.label = std::move(label);
        rows.push_back(row);
    };
    add(0, Tr(L"全部"));
    for (int n = 1; n <= 5; ++n) add(n, TrN(L"{0} 星以上", n));
    rows.push_back(Separator());
    add(6, Tr(L"隐藏已拒绝"));
    add(7, Tr(L"只看已拒绝"));
    rows.push_back(Separator());
    add(8, Tr(L"只看收藏"));
    return rows;
}

// Special rows carry no command; ToCardMenuItems derives their action from the row's kind.
ContextMenuRow Special(MenuRowKind kind, const wchar_t* label, bool checked) {
    ContextMenuRow row;
    row.kind = kind;
    row.label = Tr(label);
    row.checked = checked;
    return row;
}

}  // namespace

// Photo-bound rows are disabled without a current photo. Exporting also needs edits, pasting needs
// copied edits, the slideshow needs any photo, and compare needs at least two.
std::vector<ContextMenuRow> BuildContextMenuRows(const ContextMenuState& s) {
    const bool p = s.hasPhoto;
    std::vector<ContextMenuRow> rows;
    rows.push_back(CmdRow(CmdEdit, L"编辑", L"E", p));
    rows.push_back(CmdRow(CmdExportEdited, L"导出编辑后的照片…", nullptr, p && s.photoHasEdits));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdCopyImage, L"复制图片", L"Ctrl+C", p));
    rows.push_back(CmdRow(CmdCopyPath, L"复制文件路径", nullptr, p));
    rows.push_back(CmdRow(CmdCopyEdits, L"拷贝编辑", L"Ctrl+Shift+C", p));
    rows.push_back(CmdRow(CmdPasteEdits, L"粘贴编辑", L"Ctrl+Shift+V", p && s.hasCopiedEdits));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdRevealInExplorer, L"在文件夹中显示", L"Ctrl+E", p));
    rows.push_back(CmdRow(CmdOpenWith, L"用其他程序打开…", nullptr, p));
    rows.push_back(CmdRow(CmdOpenPhoto, L"打开其他照片…", L"Ctrl+O", true));
    rows.push_back(Separator());
    // Key names stay as typed, but the mouse gesture is a word: it reads as the
    // shortcuts overlay words it, in the UI language.
    const std::wstring zoomHint = Tr(L"Z / 双击");
    // The label names what the toggle will do, so it flips with the fit state.
    rows.push_back(CmdRow(CmdToggleZoomAtCenter, s.fit ? L"放大到 1:1" : L"适合屏幕", zoomHint.c_str(), p));
    rows.push_back(CmdRow(CmdToggleFullscreen, L"全屏", L"F", true, s.fullscreen));
    rows.push_back(CmdRow(CmdToggleInfoPanel, L"照片信息", L"I", true, s.infoPanel));
    rows.push_back(CmdRow(CmdToggleColorManagement, L"色彩管理", L"Ctrl+Shift+M", true, s.colorManagement));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdSlideshow, L"幻灯片播放", L"Ctrl+Enter", s.photoCount > 0));
    rows.push_back(CmdRow(CmdSetWallpaper, L"设为桌面背景", nullptr, p));
    rows.push_back(CmdRow(CmdPrint, L"打印…", nullptr, p));
    rows.push_back(CmdRow(CmdSetDefaultViewer, L"设为默认看图软件…", nullptr, true));
    rows.push_back(Special(MenuRowKind::AutoUpdate, L"自动更新", s.autoUpdate));
    rows.push_back(Special(MenuRowKind::About, L"关于 Quillmere", false));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdRotateCounterClockwise, L"向左旋转（只改显示）", L"Ctrl+[", p));
    rows.push_back(CmdRow(CmdRotateClockwise, L"向右旋转（只改显示）", L"Ctrl+]", p));
    rows.push_back(CmdRow(CmdSortByName, L"按文件名排序", nullptr, true, !s.sortByTime));
    rows.push_back(CmdRow(CmdSortByTime, L"按时间排序", nullptr, true, s.sortByTime));
    rows.push_back(Separator());

    // The marks submenu is disabled without a photo, though its rows are still built.
    ContextMenuRow marks = Special(MenuRowKind::Submenu, L"打星 / 色标 / 拒绝", false);
    marks.enabled = p;
    marks.submenu = MarksRows(s);
    rows.push_back(std::move(marks));
    ContextMenuRow filter;
    filter.kind = MenuRowKind::Submenu;
    // The filter row names the active filter when one is set.
    filter.label = s.listFilter != 0 ? TrF(L"筛选：{0}", FilterLabel(s.listFilter)) : Tr(L"筛选");
    filter.submenu = FilterRows(s);
    rows.push_back(std::move(filter));
    rows.push_back(CmdRow(CmdToggleCompare, L"并排对比", L"C", s.photoCount >= 2, s.compareActive));
    rows.push_back(Separator());

    rows.push_back(CmdRow(CmdDelete, L"删除", L"Delete", p));
    // This row appears only when the current entry has companions.
    if (s.hasCompanions) rows.push_back(CmdRow(CmdDeleteWithCompanions, L"删除（连同名 RAW 一起）", L"Shift+Delete", true));
    // The undo row prefers undoing a paste; it is enabled when either kind of undo is available.
    rows.push_back(CmdRow(CmdUndo, s.canUndoPaste ? L"撤销粘贴编辑" : L"撤销删除", L"Ctrl+Z",
                       s.canUndoPaste || s.canUndoDelete));
    rows.push_back(CmdRow(CmdFileProperties, L"属性", nullptr, p));
    rows.push_back(Separator());
    rows.push_back(CmdRow(CmdShortcuts, L"快捷键一览", L"F1", true));
    return rows;
}

bool MenuCmdNeedsCheck(int32_t cmd) {
    // Every command that acts on one particular photo. The purple and no-label
    // marks act on it just like red to blue, so they are checked the same way.
    if (cmd == CmdLabelPurple || cmd == CmdClearLabel) return true;
    // Commands inside the id range from CmdRotateClockwise to CmdToggleFavorite need the check
    // unless the switch lists them. Anything outside that range does not, apart from the two label
    // commands tested first.
    if (cmd < CmdRotateClockwise || cmd > CmdToggleFavorite) return false;
    switch (cmd) {
    case CmdSlideshow:
    case CmdSortByName:
    case CmdSortByTime:
    case CmdOpenPhoto:
    case CmdUndo:
    case CmdSetDefaultViewer:
    case CmdContextMenu:
    case CmdEscape:
    case CmdClose:
    case CmdToggleAutoAdvance: return false;
    default: return true;
    }
}

// A command needing no check, or a capture with no photo, runs at once. Otherwise, for example, a
// menu opened on a photo that a deletion has moved from index 4 to 3, while another photo became
// current, plans GoThenVerify with goToIndex 3.
MenuCmdPlan PlanMenuCmd(const MenuCmdCapture& capture, const std::wstring& currentPath, int indexOfCaptured) {
    MenuCmdPlan plan;
    if (!MenuCmdNeedsCheck(capture.cmd) || capture.photoPath.empty()) return plan;
    if (SamePathKey(currentPath, capture.photoPath)) {
        plan.step = MenuCmdStep::Verify;
    } else if (indexOfCaptured < 0) {
        plan.step = MenuCmdStep::PhotoGone;
    } else {
        plan.step = MenuCmdStep::GoThenVerify;
        plan.goToIndex = indexOfCaptured;
    }
    return plan;
}

std::vector<CardMenuItem> ToCardMenuItems(const std::vector<ContextMenuRow>& rows, const std::wstring& photoPath,
                                          const std::wstring& targetPath) {
    std::vector<CardMenuItem> items;
    items.reserve(rows.size());
    for (const ContextMenuRow& row : rows) {
        CardMenuItem item;  // a default item is a separator
        if (row.kind != MenuRowKind::Separator) {
            item.separator = false;
            item.label = row.label;
            item.shortcut = row.hint;
            item.enabled = row.enabled;
            item.checked = row.checked;
        }
        switch (row.kind) {
        case MenuRowKind::Separator: break;
        case MenuRowKind::Command: {
            MenuCmdCapture capture{row.cmd, photoPath, targetPath};
            // The capture is copied into the action by value, so it still works after the rows are
            // gone.
            item.action = [capture] { RunMenuCmdChecked(capture); };
            break;
        }
        case MenuRowKind::AutoUpdate: item.action = [] { ToggleAutoUpdate(); }; break;
        case MenuRowKind::About: item.action = [] { ShowAboutCard(); }; break;
        // Submenus convert recursively with the same two paths, so their commands check against
        // the same photo.
        case MenuRowKind::Submenu: item.submenu = ToCardMenuItems(row.submenu, photoPath, targetPath); break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

namespace {

std::wstring PathAt(int index) {
    const AppState& app = App();
    // An index outside the list yields an empty path.
    if (index < 0 || index >= static_cast<int>(app.list.photos.size())) return {};
    return app.list.photos[index].path;
}

ContextMenuState TakeMenuState() {
    const AppState& app = App();
    ContextMenuState s;
    const std::wstring path = CurrentPath();
    // When CurrentPath is non-empty, app.list.current is used as a valid index below.
    s.hasPhoto = !path.empty();
    s.photoCount = static_cast<int>(app.list.photos.size());
    if (s.hasPhoto) {
        const PhotoEntry& entry = app.list.photos[app.list.current];
        s.photoHasEdits = PhotoHasEdits(app.list.photos, app.list.current);
        s.hasCompanions = !entry.companions.empty();
        s.rating = entry.rating;
        s.favorite = TheCatalog().IsFavorite(path);
    }
    s.hasCopiedEdits = HasCopiedEdits();
    s.canUndoPaste = CanUndoPaste();
    s.canUndoDelete = !UndoList().empty();
    s.fit = app.view.fit;
    s.fullscreen = app.fullscreen;
    s.infoPanel = app.animation.infoPanel;
    s.colorManagement = ColorManagementEnabled();
    s.autoUpdate = IsAutoUpdateOn();
    s.sortByTime = PhotoListSettings().sortByTime;
    s.compareActive = IsCompareActive();
    s.autoAdvance = AutoAdvanceOn();
    s.listFilter = ListState().listFilter;
    return s;
}

}  // namespace

void RunMenuCmdChecked(const MenuCmdCapture& capture) {
    // The captured photo's index is looked up when the item is chosen, not when the menu opened.
    const MenuCmdPlan plan = PlanMenuCmd(capture, CurrentPath(), IndexOfPath(App().list.photos, capture.photoPath));
    switch (plan.step) {
    case MenuCmdStep::Run: break;
    case MenuCmdStep::PhotoGone: ShowFailureToast(Tr(L"这张照片已经不在列表里了，没有执行")); return;
    // After going back to the captured photo, the same target check as Verify applies.
    case MenuCmdStep::GoThenVerify: GoTo(plan.goToIndex); [[fallthrough]];
    case MenuCmdStep::Verify:
        // The path at the marks target (the left photo when compare mode has the left pane
        // selected) must still match the one captured at open; otherwise the command is refused.
        if (!SamePathKey(PathAt(CompareTargetIndex()), capture.targetPath)) {
            ShowFailureToast(Tr(L"照片列表刚刚变了，没有执行，请再操作一次"));
            return;
        }
        break;
    }
    RunCmd(capture.cmd);
}

void ToggleAutoUpdate() {
    const bool on = IsAutoUpdateOn();
    // The toast claims a change only once the new setting has been saved.
    if (!SetAutoUpdate(!on)) {
        // The choice would be gone at the next start; saying it changed would be a lie.
        ShowFailureToast(TrF(L"没保存上：{0}", L"settings.ini"));
        return;
    }
    ShowToast(on ? Tr(L"自动更新：关") : Tr(L"自动更新：开（关掉 Quillmere 时安装新版本）"));
}

void ShowContextMenu(POINT screen) {
    // The slideshow's message filter takes every click and key while it runs, so
    // this only guards other callers.
    if (IsSlideshowRunning()) StopSlideshow();
    const std::wstring photoPath = CurrentPath();
    // In compare mode with the left pane selected, this target differs from photoPath.
    const std::wstring targetPath = PathAt(CompareTargetIndex());
    std::vector<CardMenuItem> items = ToCardMenuItems(BuildContextMenuRows(TakeMenuState()), photoPath, targetPath);
    POINT client = screen;
    // The card menu is positioned in client coordinates; without a window, the screen point is
    // used unchanged.
    if (App().hwnd) ScreenToClient(App().hwnd, &client);
    ShowCardMenu(client, std::move(items));
}
