// The life of edit mode: entering (at once, or once the photo has decoded),
// Done, Cancel, Revert, the save at window destruction and the persisted
// section state. The panel's frame, input and animation live beside it.
#include <windows.h>

#include <utility>

#include "i18n/translate.h"
#include "ui/card_dialog.h"
#include "ui/draw.h"
#include "base/clock.h"
#include "base/easing.h"
#include "edit/engine/batch_export.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/histogram_worker.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_panel_hooks.h"
#include "edit/panel/edit_tools.h"
#include "photo/data_dirs.h"
#include "photo/write_failure.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/hud_services.h"
#include "viewer/shell_commands.h"
#include "viewer/slideshow.h"
#include "viewer/view_settings.h"
#include "viewer/view_transform.h"
#include "viewer/viewer_hooks.h"

namespace {

// A recipe that did not reach edits.txt: a full disk is said as such, else the caller's text.
std::wstring EditSaveFailureText(const std::wstring& otherwise) {
    // The store's last write error decides the wording: only a full disk gets its own message
    // naming edits.txt, and any other failure shows the caller's text.
    const DWORD error = TheEditStore().LastSaveError();
    return IsDiskFullError(error) ? StoreSaveFailureText(L"edits.txt", error) : otherwise;
}

// The one session, made by the static initialiser before WinMain.
EditSession session;
// The region a drag began on, shared with the panel's input code through DragRegion().
HitRegion dragRegion;

// The viewer shows the current photo itself (not a placeholder) as a bitmap.
bool CurrentPhotoOnScreen() {
    // A photo still decoding, or a placeholder standing in for it, fails this check, so
    // EnterEditMode only records the path and waits.
    const AppState& app = App();
    return app.shown.bitmap && app.shown.shownIndex == app.list.current && !Viewer().placeholderShown;
}

// Runs on every entry after working has been loaded, since selectedMask depends on working's
// masks. Undo and redo start empty, so one session can never undo into the last one.
void ResetEditState(EditSession& s) {
    s.tab = 0;
    // The first mask is selected when the recipe has any; -1 means none.
    s.selectedMask = s.working.masks.empty() ? -1 : 0;
    s.addMode = 0;
    s.maskHandle = 0;
    s.maskTint.Reset();
    s.maskTintKey.clear();
    s.scroll = {};
    s.undoStack.clear();
    s.redoStack.clear();
    s.hoverCode = 0;
    s.hoverFade.clear();
    s.dragCode = 0;
    s.altHeld = false;
    HWND window = App().hwnd;
    s.focused = window && GetFocus() == window;
    s.gridFade = 0;
    s.beforeHeld = s.beforeKey = false;
    s.viewScale = 0;
    s.refitStart = -1;
    s.freezeView = false;
    s.cropAnimActive = false;
    s.cropAnimStart = -1;
    s.previewSource.Reset();
    ReleaseFilterPreviews(s);
    s.histogramRequested = false;
    s.histogram = HistogramResult{};
    s.histogramShown = false;
    s.histFrom = {};
    s.histTo = {};
    s.histFadeStart = -1;
    s.curveChannel = 0;
    s.pickMode = 0;
    s.curvePoint = -1;
    // Open amounts snap to 1 or 0 from the expanded flags, so no section animates open on entry.
    for (int i = 0; i < kSectionCount; ++i) s.sectionOpen[i] = s.sectionExpanded[i] ? 1.0 : 0.0;
    s.previewRectValid = false;
}

}  // namespace

// Appends one region with its code, rectangle, auxiliary rectangle and clip flag; a code already
// in the list is added again, not replaced.
void RegisterHitRegion(int code, const D2D1_RECT_F& rect, bool clipped, const D2D1_RECT_F& aux) {
    HitRegion region;
    region.code = code;
    region.rect = rect;
    region.aux = aux;
    region.clipped = clipped;
    session.regions.push_back(region);
}

// A code with no fade entry reads 0; otherwise its stored fade progress is passed through the
// cubic ease.
float EasedHover(int code) {
    const auto it = session.hoverFade.find(code);
    return it == session.hoverFade.end() ? 0.0f : static_cast<float>(EaseInOutCubic(it->second));
}

void CaptureMainMouse() {
    if (HWND window = App().hwnd) SetCapture(window);
}

// Releases capture only when this window holds it, leaving another window's capture alone.
void ReleaseMainCapture() {
    HWND window = App().hwnd;
    if (window && GetCapture() == window) ReleaseCapture();
}

EditSession& TheEditSession() { return session; }
HitRegion& DragRegion() { return dragRegion; }

bool IsEditing() { return session.editing; }

float EditTopBarHeight() { return Dp(56); }
float EditPanelWidth() { return Dp(280); }

void EnterEditMode() {
    // Any store write still pending is finished before the stored recipe is looked up.
    TheEditStore().FinishPendingSave(false);
    AppState& app = App();
    // Ignored while already editing or while the library is shown.
    if (session.editing || TheViewerHooks().isLibraryShown()) return;
    const std::wstring current = CurrentPath();
    if (current.empty()) return;
    // The shown photo failed to decode: refuse with a toast instead of waiting for it.
    if (app.shown.shownIndex == app.list.current && app.shown.image && !app.shown.image->ok) {
        ShowFailureToast(Tr(L"这张图打不开，没法编辑"));
        return;
    }
    StopSlideshow();
    LeaveCompareIfActive();
    // Not on screen yet: the path is remembered and ResumePendingEdit enters later if the same
    // photo is still current.
    if (!CurrentPhotoOnScreen() || !app.shown.image) {
        session.pendingPath = current;
        return;
    }
    session.pendingPath.clear();
    session.editing = true;
    session.closing = false;
    session.animStart = NowMs();
    session.path = current;
    const Recipe* stored = TheEditStore().Find(current);
    // With no stored recipe both recipes start empty and equal, so Cancel can leave without
    // asking.
    session.storedRecipe = stored ? *stored : Recipe{};
    session.working = session.storedRecipe;
    ResetEditState(session);
    // A viewer drag in progress is ended so it does not carry on under the panel.
    ReleaseMainCapture();
    app.dragging = false;
    StartAnimationTimer();
    InvalidateMain();
    // An edits.txt that could not be read (whole) is said when editing starts.
    SayEditsTroubleOnce();
}

// A pending request for a photo that is no longer current is dropped; a matching one keeps waiting
// until the photo is on screen.
void ResumePendingEdit() {
    if (session.pendingPath.empty() || session.editing) return;
    if (CurrentPath() != session.pendingPath) {
        session.pendingPath.clear();
        return;
    }
    if (CurrentPhotoOnScreen()) EnterEditMode();
}

void LeaveEditMode(bool save) {
    // A second call while already closing does nothing.
    if (!session.editing || session.closing) return;
    FinishCropAnimation();
    if (save) {
        // A failed write keeps the panel open, so the working recipe is not lost.
        if (!TheEditStore().Set(session.path, session.working)) {
            ShowFailureToast(EditSaveFailureText(Tr(L"编辑没存上：记录文件打不开")));
            return;
        }
        // closingRecipe is the recipe that stands once closed: working when saved, stored when
        // dropped.
        session.closingRecipe = session.working;
    } else {
        session.closingRecipe = session.storedRecipe;
    }
    session.closing = true;
    session.altHeld = false;
    session.animStart = NowMs();
    session.pickMode = 0;
    // Expanded sections are persisted on every leave, saved or not.
    SaveViewSettings(SettingsIniPath(), GetEditExpandedMask());
    session.dragCode = 0;
    session.beforeHeld = session.beforeKey = false;
    ReleaseMainCapture();
    AppState& app = App();
    app.view.fit = true;
    app.view.animT = 1.0;
    StartAnimationTimer();
    InvalidateMain();
}

void Cancel() {
    // Each call steps back one level: pick mode first, then add mode, then leaving.
    if (session.pickMode != 0) {
        SetPickMode(0);
        return;
    }
    if (session.addMode != 0) {
        session.addMode = 0;
        InvalidateMain();
        return;
    }
    // An unchanged recipe leaves without the question.
    if (session.working.SameAs(session.storedRecipe)) {
        LeaveEditMode(false);
        return;
    }
    CardDialogSpec card;
    card.title = Tr(L"放弃所做的更改？");
    card.body = Tr(L"这次的调整都不保存。照片文件本身没有动过。");
    card.okLabel = Tr(L"放弃更改");
    card.cancelLabel = Tr(L"继续编辑");
    card.destructive = true;
    card.onOk = [](const std::wstring&) { LeaveEditMode(false); };
    ShowCardDialog(std::move(card));
}

// Only asks; RevertToOriginal makes the change on OK.
void Revert() {
    CardDialogSpec card;
    card.title = Tr(L"还原到原始照片？");
    card.body = Tr(L"这张照片的调整、滤镜和裁剪都会清掉。照片文件本身一直没动过。");
    card.okLabel = Tr(L"还原");
    card.destructive = true;
    card.onOk = [](const std::wstring&) { RevertToOriginal(); };
    ShowCardDialog(std::move(card));
}

void RevertToOriginal() {
    FinishCropAnimation();
    // The old working recipe becomes undoBase before PushRecipeUndo, so the revert itself can be
    // undone.
    session.undoBase = session.working;
    session.working = Recipe{};
    PushRecipeUndo();
    session.viewScale = 0;
    // Unlike other edits, the empty recipe is stored at once. On failure storedRecipe keeps its
    // old value, and Cancel still compares against it.
    if (TheEditStore().Set(session.path, session.working)) {
        session.storedRecipe = session.working;
    } else {
        ShowFailureToast(EditSaveFailureText(Tr(L"还原没存上：记录文件打不开")));
    }
    InvalidateMain();
}

void ShutdownEditor() {
    // Unlike Done, a failed write here only beeps, since the window is going away.
    if (session.editing && !session.closing && !session.path.empty() &&
        !TheEditStore().Set(session.path, session.working)) {
        MessageBeep(MB_ICONWARNING);
    }
    CancelEditHistogram();
    CancelHistogram();
    // A thread object still joinable at exit would end the process; this
    // also waits for a running export to finish its photos.
    JoinExportThread();
}

int GetEditExpandedMask() {
    int mask = 0;
    // Bit i is set for each expanded section, e.g. sections 0 and 2 give 5.
    for (int i = 0; i < kSectionCount; ++i)
        if (session.sectionExpanded[i]) mask |= 1 << i;
    return mask;
}

void SetEditExpandedMask(int mask) {
    // A negative mask falls back to 1, the first section only; bits from kSectionCount up are
    // ignored.
    if (mask < 0) mask = 1;
    for (int i = 0; i < kSectionCount; ++i) {
        session.sectionExpanded[i] = (mask & (1 << i)) != 0;
        session.sectionOpen[i] = session.sectionExpanded[i] ? 1.0 : 0.0;
    }
}

EditPanelHooks& TheEditPanelHooks() {
    // Function-local static, made on first use, so the default hook is in place before anything
    // sets it.
    static EditPanelHooks hooks;
    return hooks;
}

float EditCaptionButtonsWidth() { return TheEditPanelHooks().captionButtonsWidth(); }
