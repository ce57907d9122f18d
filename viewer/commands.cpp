/*
 * Maps command numbers to viewer actions and decides where keyboard-driven zooms and menus anchor.
 * RunCmd is the single switch through which every key, menu item and library menu runs; most cases
 * call into navigation, view, marking, compare or shell code, and a few flip AppState fields and
 * then restart the animation timer or repaint. DecideEscape and MouseAnchorUsable take plain
 * values and read no state; Escape and MenuAnchorPoint feed them the live state.
 */
#include "viewer/commands.h"

#include <shobjidl.h>

#include <string>

#include "i18n/translate.h"
#include "ui/draw.h"
#include "ui/shortcuts_overlay.h"
#include "ui/ui_overlay.h"
#include "base/scoped_win.h"
#include "edit/engine/edit_store.h"
#include "photo/photo_list.h"
#include "system/install.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/context_menu.h"
#include "viewer/deletion.h"
#include "viewer/hud_services.h"
#include "viewer/marks.h"
#include "viewer/navigation.h"
#include "viewer/shell_commands.h"
#include "viewer/slideshow.h"
#include "viewer/undo_log.h"
#include "viewer/view_transform.h"
#include "viewer/viewer_hooks.h"

bool MouseAnchorUsable(int mouseX, int mouseY, int clientWidth, int clientHeight, OverlayZone overlayZone) {
    // Coordinates are client pixels and -1 marks an unknown position, which the >= 0 test rejects;
    // in an 800x600 client a mouse at 800,10 fails because 800 is not below the width.
    return mouseX >= 0 && mouseY >= 0 && mouseX < clientWidth && mouseY < clientHeight &&
           overlayZone == OverlayZone::Photo;
}

POINT MenuAnchorPoint(bool useMouse) {
    const AppState& app = App();
    if (useMouse) {
        SIZE client = ClientSize();
        // The overlay is asked only for a point inside the window.
        bool inside = MouseAnchorUsable(app.mouseX, app.mouseY, client.cx, client.cy, OverlayZone::Photo);
        if (inside && TheViewerHooks().overlayZoneAt(app.mouseX, app.mouseY) == OverlayZone::Photo)
            return {app.mouseX, app.mouseY};
    }
    // The view centre is used when the mouse is not wanted, lies outside the client area, or sits
    // over a zone other than the photo.
    return ViewCenter();
}

EscapeStep DecideEscape(bool infoPanelShown, bool compareActive, bool fitted, bool listFromLibrary) {
    // First match wins: with the info panel shown and compare active, one Esc hides the panel and
    // a second leaves compare.
    if (infoPanelShown) return EscapeStep::HideInfoPanel;
    if (compareActive) return EscapeStep::LeaveCompare;
    if (fitted) return listFromLibrary ? EscapeStep::ReturnToLibrary : EscapeStep::CloseWindow;
    // Zoomed in with nothing else open gives FitView, and the next Esc, now fitted, returns to the
    // library or closes.
    return EscapeStep::FitView;
}

namespace {

void Escape() {
    AppState& app = App();
    switch (DecideEscape(app.animation.infoPanel, IsCompareActive(), app.view.fit, TheViewerHooks().isListFromLibrary())) {
    case EscapeStep::HideInfoPanel:
        app.animation.infoPanel = false;
        StartAnimationTimer();
        break;
    case EscapeStep::LeaveCompare: ToggleCompare(); break;
    case EscapeStep::ReturnToLibrary: TheViewerHooks().returnToLibraryFocused(); break;
    case EscapeStep::CloseWindow:
        if (app.hwnd) DestroyWindow(app.hwnd);
        break;
    case EscapeStep::FitView: ZoomToFit(); break;
    }
}

void ShowContextMenuFromKeyboard() {
    // The keyboard menu ignores the mouse and opens at the view centre, converted from client to
    // screen coordinates before ShowContextMenu gets it.
    POINT pt = MenuAnchorPoint(false);
    if (App().hwnd) ClientToScreen(App().hwnd, &pt);
    ShowContextMenu(pt);
}

void ZoomAbout(POINT anchor, double factor) { ZoomBy(factor, anchor.x, anchor.y); }

}  // namespace

void RunCmd(int cmd) {
    // Out-of-range commands return before any state is touched, so callers may pass any int.
    if (cmd < kFirstCmd || cmd > kLastCmd) return;
    AppState& app = App();
    const int count = static_cast<int>(app.list.photos.size());
    switch (cmd) {
    // Next and Previous pass current plus or minus one unchecked, and CmdLast on an empty list
    // asks for -1, so GoTo receives indexes past either end.
    case CmdNext: GoTo(app.list.current + 1); break;
    case CmdPrevious: GoTo(app.list.current - 1); break;
    case CmdFirst: GoTo(0); break;
    case CmdLast: GoTo(count - 1); break;
    case CmdUp:
        // In compare mode Up and Down act on the two compare sides instead of navigating.
        if (IsCompareActive()) CompareRightToLeft();
        else GoTo(app.list.current - 1);
        break;
    case CmdDown:
        if (IsCompareActive()) CompareSwapSides();
        else GoTo(app.list.current + 1);
        break;
    case CmdToggleZoomAtMouse: {
        // The toggle prefers the mouse point; the centre variant passes false so the zoom is about
        // the view centre.
        POINT p = MenuAnchorPoint(true);
        ToggleZoomAt(p.x, p.y);
        break;
    }
    case CmdToggleZoomAtCenter: {
        POINT p = MenuAnchorPoint(false);
        ToggleZoomAt(p.x, p.y);
        break;
    }
    case CmdFit: ZoomToFit(); break;
    case CmdActualPixels: {
        POINT c = ViewCenter();
        SetZoom(1.0, c.x, c.y);
        break;
    }
    // 1.25 and 0.8 are reciprocals, so one zoom in followed by one zoom out returns to the same
    // scale: 1.25 × 0.8 = 1.
    case CmdZoomIn: ZoomAbout(ViewCenter(), 1.25); break;
    case CmdZoomOut: ZoomAbout(ViewCenter(), 0.8); break;
    case CmdToggleFullscreen: ToggleFullscreen(!app.fullscreen); break;
    case CmdToggleInfoPanel:
        app.animation.infoPanel = !app.animation.infoPanel;
        StartAnimationTimer();
        break;
    case CmdToggleColorManagement: ToggleColorManagement(); break;
    case CmdToggleDiagnostics:
        app.diagnostics = !app.diagnostics;
        InvalidateMain();
        break;
    case CmdRotateClockwise: RotateDisplay(+1); break;
    case CmdRotateCounterClockwise: RotateDisplay(-1); break;
    case CmdSlideshow:
        // Compare mode is left first, so the slideshow runs in the single-photo view.
        LeaveCompareIfActive();
        StartSlideshow(false);
        break;
    case CmdSortByName: SetSortByTime(false); break;
    case CmdSortByTime: SetSortByTime(true); break;
    case CmdCopyImage: CopyImageToClipboard(); break;
    case CmdCopyPath: CopyPathToClipboard(); break;
    case CmdCopyEdits: CopyEditsOfPhoto(CurrentPath()); break;
    case CmdPasteEdits: PasteEdits({CurrentPath()}); break;
    case CmdRevealInExplorer: RevealInExplorer(); break;
    case CmdOpenWith: OpenWithDialog(); break;
    case CmdOpenPhoto: {
        std::wstring path = ShowOpenPhotoDialog();
        // An empty path means the dialog was cancelled or failed, so nothing opens.
        if (!path.empty()) OpenPath(path);
        break;
    }
    case CmdFileProperties: ShowFileProperties(); break;
    case CmdSetWallpaper: SetAsWallpaper(); break;
    case CmdPrint: PrintCurrent(); break;
    case CmdDelete: DeleteCurrent(false); break;
    case CmdDeleteWithCompanions: DeleteCurrent(true); break;
    case CmdUndo:
        // A paste of edits that can still be undone goes first; a deletion only after.
        if (!UndoPasteEdits()) UndoDelete();
        break;
    case CmdSetDefaultViewer: SetAsDefaultViewer(app.hwnd, app.list.photos); break;
    case CmdContextMenu: ShowContextMenuFromKeyboard(); break;
    case CmdEscape: Escape(); break;
    case CmdClose:
        if (app.hwnd) DestroyWindow(app.hwnd);
        break;
    case CmdLabelRed: SetColorLabel(L"Red", L"红"); break;
    case CmdLabelYellow: SetColorLabel(L"Yellow", L"黄"); break;
    case CmdLabelGreen: SetColorLabel(L"Green", L"绿"); break;
    case CmdLabelBlue: SetColorLabel(L"Blue", L"蓝"); break;
    case CmdLabelPurple: SetColorLabel(L"Purple", L"紫"); break;
    case CmdClearLabel: ClearColorLabel(); break;
    case CmdReject: SetRejected(true); break;
    case CmdUnreject: SetRejected(false); break;
    case CmdToggleAutoAdvance: ToggleAutoAdvance(); break;
    case CmdToggleFavorite: ToggleFavorite(); break;
    case CmdToggleCompare: ToggleCompare(); break;
    case CmdSwitchCompareSide:
        if (IsCompareActive()) SelectSide(CompareSelectedSide() == 0);
        break;
    case CmdShortcuts: ToggleShortcutsOverlay(); break;
    case CmdEdit: TheViewerHooks().enterEditMode(); break;
    case CmdExportEdited: TheViewerHooks().exportEditedCurrent(); break;
    default:
        // Ranges map by offset: CmdRating0 + 3 sets rating 3 and CmdFilterAll + 2 picks filter 2;
        // any other value in range does nothing.
        if (cmd >= CmdRating0 && cmd <= CmdRating5) SetRating(cmd - CmdRating0);
        else if (cmd >= CmdFilterAll && cmd <= CmdFilterFavorites) SetListFilter(cmd - CmdFilterAll);
        break;
    }
}

std::vector<OpenDialogFilter> OpenDialogFilters() {
    // The photo types come first, matching the one-based SetFileTypeIndex(1) below.
    return {
        {Tr(L"图片"),
         L"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif;*.dng;*.cr2;*.cr3;*.nef;*.arw;"
         L"*.orf;*.rw2;*.raf;*.pef;*.srw"},
        {Tr(L"所有文件"), L"*.*"},
    };
}

std::wstring ShowOpenPhotoDialog() {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        return {};
    }
    const std::vector<OpenDialogFilter> filters = OpenDialogFilters();
    std::vector<COMDLG_FILTERSPEC> types;
    // COMDLG_FILTERSPEC holds raw pointers into the strings of filters, so filters must stay alive
    // until SetFileTypes returns.
    for (const OpenDialogFilter& filter : filters) types.push_back({filter.name.c_str(), filter.pattern.c_str()});
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    dialog->SetFileTypeIndex(1);  // one-based: the photo types
    dialog->SetTitle(Tr(L"选一张照片"));
    if (FAILED(dialog->Show(App().hwnd))) return {};  // cancelled, or the dialog could not be shown
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(&item)) || !item) return {};
    UniqueCoTaskString path;
    // SIGDN_FILESYSPATH fails for shell items with no file system path, and that case returns
    // empty.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.put())) || !path) return {};
    return path.get();
}
