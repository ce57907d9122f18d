// The keyboard and the mouse while edit mode is on: hit regions registered by
// the last paint, the message handler with its key map, the press dispatch
// over the hit codes, slider drags, the release, the wheel and the cursor.
// Everything the handler takes goes no further, so no viewer key, click,
// wheel step or context menu acts while the panel is open.
#include "edit/panel/edit_input.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "ui/draw.h"
#include "ui/shortcuts_overlay.h"
#include "ui/ui_overlay.h"
#include "edit/engine/edit_store.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/filters_tab.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"
#include "viewer/view_transform.h"

namespace {

constexpr int kLutStrengthSlider = 35;

// The ranges are inclusive. Slider codes cover indices 0..35, mask geometry codes 0..31 and mask
// slider codes 0..8, which is the same bound SetMaskAmount checks.
bool IsSliderCode(int code) { return code >= kDragSliders && code <= kDragSliders + kLutStrengthSlider; }
bool IsMaskGeometryCode(int code) { return code >= kDragMasks && code <= kDragMasks + 31; }
bool IsMaskSliderCode(int code) { return code >= kDragMaskSliders && code <= kDragMaskSliders + 8; }

bool ValidSelectedMask(const EditSession& s) {
    return s.selectedMask >= 0 && s.selectedMask < static_cast<int>(s.working.masks.size());
}

// Messages in this list are swallowed even when nothing acts on them. This keeps mouse, wheel, key
// and context-menu input from reaching the viewer while edit mode is on or closing.
bool IsInputMessage(UINT msg) {
    switch (msg) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MOUSEWHEEL: case WM_XBUTTONDOWN: case WM_XBUTTONUP:
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_CONTEXTMENU:
        return true;
    default:
        return false;
    }
}

// GetKeyState gives the key's state as of the message being handled, not the live keyboard. The
// high bit means the key is down.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Picks and the add-mode crosshair act only inside the photo rectangle of the last paint.
// DrawEditPanel clears previewRectValid at the start of each frame, and DrawPhoto sets it again
// only outside the crop tab, while not closing and while not showing the original. A rectangle
// from an earlier frame is therefore never used.
bool InPreview(const EditSession& s, int x, int y) {
    const D2D1_RECT_F& r = s.previewRect;
    return s.previewRectValid && RectContains(r.left, r.top, r.right, r.bottom, x, y);
}

// Callers check ValidSelectedMask first. The snapshot taken before the erase and the push after it
// make the removal one undo step. The selection keeps its index, which now holds the next mask, or
// moves to the new last mask. Removing the only mask leaves selectedMask at 0 - 1 = -1, which
// means no selection.
void RemoveSelectedMask(EditSession& s) {
    TakeUndoSnapshot();
    s.working.masks.erase(s.working.masks.begin() + s.selectedMask);
    s.selectedMask = std::min(static_cast<int>(s.working.masks.size()) - 1, s.selectedMask);
    PushRecipeUndo();
    InvalidateMain();
}

// The LUT strength is stored in working.lutamt rather than in the sliders array. Returning a
// reference lets the press, the drag and the double-click reset write either value through one
// path.
float& SliderValueRef(EditSession& s, int slider) {
    return slider == kLutStrengthSlider ? s.working.lutamt : s.working.sliders[slider];
}

void SliderPress(const HitRegion& region, int slider, int x, int y, bool doubleClick) {
    EditSession& s = TheEditSession();
    TakeUndoSnapshot();
    // A double-click resets the slider as one undo step: the LUT strength goes to 1 and every
    // other slider to 0. No drag starts.
    if (doubleClick) {
        SliderValueRef(s, slider) = slider == kLutStrengthSlider ? 1.0f : 0.0f;
        PushRecipeUndo();
        InvalidateMain();
        return;
    }
    float min = 0, max = 1;
    SliderRange(slider, min, max);
    const float value = SliderValueRef(s, slider);
    const float knob = SliderKnobX(min, max, region.aux.left, region.aux.right, value);
    // A press within 10 DIPs of the knob makes a fine drag that moves relative to the press, so
    // grabbing the knob never makes the value jump to the pointer. A press elsewhere on the track
    // sets the value from the track position.
    s.fineDrag = std::fabs(x - knob) <= Dp(10);
    s.pressValue = value;
    s.pressX = x;
    s.pressY = y;
    s.dragCode = kDragSliders + slider;
    // Later moves arrive with no hit test, so the track bounds are kept in DragRegion for
    // SetSliderFromDrag.
    DragRegion() = region;
    // The value is applied at the press itself. For a fine drag at the press x the offset is 0, so
    // the value stays pressValue, apart from the snap to 0.
    SetSliderFromDrag(DragRegion(), slider, x);
    CaptureMainMouse();
    InvalidateMain();
}

void ToggleSection(EditSession& s, int section) {
    if (section < 0 || section >= kSectionCount) return;
    s.sectionExpanded[section] = !s.sectionExpanded[section];
    // Collapsing the curve section also ends any curve pick mode.
    if (section == kCurveSection && !s.sectionExpanded[section]) SetPickMode(0);
    // The timer's tick eases sectionOpen towards the new sectionExpanded value.
    StartAnimationTimer();
}

void ApplyPreset(EditSession& s, int preset) {
    TakeUndoSnapshot();
    s.working.filter = preset;
    // Choosing a preset clears any imported LUT and sets its strength back to 1, all in one undo
    // step.
    s.working.lut.clear();
    s.working.lutamt = 1;
    PushRecipeUndo();
}

// The action of a hit code pressed outside the tools' own areas.
void PressCode(const HitRegion& region, int x, int y, bool doubleClick) {
    EditSession& s = TheEditSession();
    const int code = region.code;
    if (code == 1) {
        // Pressing the bar's before button holds the original view. The mouse capture makes sure
        // the button-up reaches Release, which clears beforeHeld and pushes no undo step for this
        // drag code.
        s.beforeHeld = true;
        s.dragCode = kDragBefore;
        CaptureMainMouse();
    } else if (code >= 2 && code <= 4) {
        SetEditTool(code - 2);
    } else if (code == 8) {
        SetEditTool(3);
    } else if (code == 5) {
        ShowMore(region.rect);
    } else if (code == 6) {
        Revert();
    } else if (code == 7) {
        LeaveEditMode(true);
    } else if (code >= 100 && code < 100 + kSectionCount) {
        ToggleSection(s, code - 100);
    } else if (code >= 120 && code <= 124) {
        SectionSwitchPress(code - 120);
    } else if (code >= 140 && code <= 144) {
        AutoPress(code - 140);
    } else if (IsSliderCode(code)) {
        SliderPress(region, code - kDragSliders, x, y, doubleClick);
        // The slider path repaints on its own and returns before the shared InvalidateMain.
        return;
    } else if (code >= 300 && code <= 309) {
        ApplyPreset(s, code - 300);
    } else if ((code >= 400 && code <= 405) || code == 420 || code == 421 || (code >= 430 && code <= 433)) {
        CropToolPress(code, x, y, doubleClick);
    } else if (code == 700) {
        CurveMouseDown(x, y, doubleClick);
    } else if (code == 710) {
        ShowChanMenu(region.rect);
    } else if (code >= 720 && code <= 723) {
        // Codes 720..723 give pick modes 1..4. Pressing the button of the active mode switches
        // picking off.
        const int mode = code - 720 + 1;
        SetPickMode(s.pickMode == mode ? 0 : mode);
    } else if (code == 800 || code == 801) {
        const int mode = code - 800 + 1;
        // Codes 800 and 801 toggle add modes 1 and 2 the same way.
        s.addMode = s.addMode == mode ? 0 : mode;
    } else if (code == 802) {
        if (ValidSelectedMask(s)) RemoveSelectedMask(s);
    } else if (code == 803) {
        if (ValidSelectedMask(s)) {
            TakeUndoSnapshot();
            s.working.masks[s.selectedMask].invert = !s.working.masks[s.selectedMask].invert;
            PushRecipeUndo();
        }
    } else if (IsMaskGeometryCode(code)) {
        // Pressing a mask's geometry region only selects that mask and leaves add mode. No drag
        // starts here.
        s.selectedMask = code - kDragMasks;
        s.addMode = 0;
    } else if (IsMaskSliderCode(code)) {
        if (ValidSelectedMask(s)) {
            DragRegion() = region;
            MaskSliderPress(code - kDragMaskSliders, x, y, doubleClick);
        }
    } else if (code == 900) {
        ImportLutDialog();
    } else if (code >= 1000 && code - 1000 < UserFilterCount()) {
        UserFilterPress(code - 1000);
    } else {
        // Codes with no action return without a repaint.
        return;
    }
    InvalidateMain();
}

void Release() {
    EditSession& s = TheEditSession();
    // A button-up with no drag running changes nothing and pushes no undo step.
    if (s.dragCode == 0) return;
    // A mask geometry drag that ends with maskHandle 10 runs FinishMaskCreation before the undo
    // push.
    if (IsMaskGeometryCode(s.dragCode) && s.maskHandle == 10) FinishMaskCreation();
    if (s.dragCode == kDragCropFrame) {
        // Ending a crop frame drag starts a refit unless cropHandle is 9. The undo push happens
        // either way.
        if (s.cropHandle != 9) StartCropRefit();
        PushRecipeUndo();
    } else if (s.dragCode != kDragBefore) {
        PushRecipeUndo();
    }
    // All drag state is cleared together so the next press starts fresh.
    s.dragCode = 0;
    s.curvePoint = -1;
    s.freezeView = false;
    s.beforeHeld = false;
    ReleaseMainCapture();
    InvalidateMain();
}

void MouseMove(EditSession& s, int x, int y) {
    // The pointer position is recorded even during drags. WM_SETCURSOR and a context menu opened
    // from the keyboard read it.
    App().mouseX = x;
    App().mouseY = y;
    const int code = s.dragCode;
    if (IsSliderCode(code)) {
        SetSliderFromDrag(DragRegion(), code - kDragSliders, x);
    } else if (code == kDragStraighten) {
        StraightenStep(x);
    } else if (code == kDragCropFrame) {
        DragCropFrame(x, y);
    } else if (IsMaskSliderCode(code)) {
        if (!ValidSelectedMask(s)) return;
        MaskSliderStep(x);
    } else if (IsMaskGeometryCode(code)) {
        DragMaskHandle(x, y);
    } else if (code == kDragCurvePoint) {
        DragCurvePoint(x, y);
    } else if (code != 0) {
        // Drag codes with no move handler, such as the before hold, ignore the move and skip the
        // repaint.
        return;
    } else {
        // With no drag running, only a change of the code under the pointer matters. The tick then
        // eases hoverFade towards the new code.
        const int hover = HitTestEditPanel(x, y);
        if (hover == s.hoverCode) return;
        s.hoverCode = hover;
        StartAnimationTimer();
    }
    InvalidateMain();
}

void RightClickAt(int x, int y) {
    HitRegion region;
    const int code = HitTestEditPanel(x, y, &region);
    if (code >= 1000 && code - 1000 < UserFilterCount()) ShowUserFilterMenu(code - 1000, POINT{x, y});
}

void Wheel(EditSession& s, WPARAM wParam, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_MOUSEWHEEL carries screen coordinates, so they are converted before being compared with
    // the client layout.
    if (HWND window = App().hwnd) ScreenToClient(window, &p);
    // A real number of notches: fine-grained wheels send steps below 120 and still scroll.
    const double notches = GET_WHEEL_DELTA_WPARAM(wParam) / 120.0;
    const SIZE client = ClientSize();
    if (p.x >= client.cx - EditPanelWidth()) {
        // Wheel up lowers the scroll. For example, a delta of 120 is 1 notch and scrolls 60 DIPs,
        // while a delta of 30 is 0.25 notch and scrolls 15 DIPs. The next paint clamps the value
        // to the content.
        s.scroll[s.tab] -= static_cast<float>(Dp(60) * notches);
        InvalidateMain();
    } else if (s.tab == 2 && s.dragCode == 0 && !(s.beforeHeld || s.beforeKey) &&
               RectContains(0, EditTopBarHeight(), client.cx - EditPanelWidth(), static_cast<float>(client.cy),
                            p.x, p.y)) {
        // The crop tab zooms only over the photo area, left of the panel and below the top bar,
        // and only when no drag runs and the original isn't showing.
        ZoomCropAtPoint(p.x, p.y, notches, EditPreviewRect(client.cx, client.cy));
    }
}

void KeyDownMessage(EditSession& s, WPARAM key, LPARAM lParam) {
    // Bit 30 of lParam is the key's previous state, so it is set for autorepeated key-downs.
    const bool repeat = (lParam & (1 << 30)) != 0;
    switch (EditKeyFor(key, KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), repeat, s.dragCode != 0)) {
    case EditKey::kDeleteMask:
        if (s.tab == 3 && ValidSelectedMask(s)) RemoveSelectedMask(s);
        break;
    case EditKey::kDone: LeaveEditMode(true); break;
    case EditKey::kCancel: Cancel(); break;
    case EditKey::kAdjustTab: SetEditTool(0); break;
    case EditKey::kFiltersTab: SetEditTool(1); break;
    case EditKey::kCropTab: SetEditTool(2); break;
    case EditKey::kCopyEdits: CopyEdits(s.working); break;
    case EditKey::kShowOriginal:
        if (!s.beforeKey) {
            s.beforeKey = true;
            // Only the key-up clears beforeKey, so this arms the timer once, on the first down,
            // and ignores repeats.
            StartAnimationTimer();  // its ticks end the original view should the key-up be lost
            InvalidateMain();
        }
        break;
    case EditKey::kUndo: UndoEdit(); break;
    case EditKey::kRedo: RedoEdit(); break;
    case EditKey::kShortcuts: ToggleShortcutsOverlay(); break;
    case EditKey::kFullscreen: ToggleFullscreen(!App().fullscreen); break;
    case EditKey::kNone: break;
    }
}

}  // namespace

EditKey EditKeyFor(WPARAM key, bool ctrl, bool shift, bool repeat, bool dragging) {
    // M is tested before the drag check, so the original can be shown in the middle of a drag.
    if (key == 'M') return EditKey::kShowOriginal;
    // Keys outside VK_BACK (8) to VK_F11 (122) map to nothing.
    if (dragging || key < 8 || key > 122) return EditKey::kNone;
    switch (key) {
    case VK_BACK: case VK_DELETE: return repeat ? EditKey::kNone : EditKey::kDeleteMask;
    case VK_RETURN: return repeat ? EditKey::kNone : EditKey::kDone;
    case VK_ESCAPE: return repeat ? EditKey::kNone : EditKey::kCancel;
    case 'A': return ctrl ? EditKey::kNone : EditKey::kAdjustTab;
    case 'F': return ctrl ? EditKey::kNone : EditKey::kFiltersTab;
    case 'C':
        if (!ctrl) return EditKey::kCropTab;
        // Ctrl+C alone does nothing. Ctrl+Shift+C copies the edits, but not on autorepeat.
        return shift && !repeat ? EditKey::kCopyEdits : EditKey::kNone;
    case 'Y': return ctrl ? EditKey::kRedo : EditKey::kNone;
    case 'Z':
        if (!ctrl) return EditKey::kNone;
        // Both Ctrl+Shift+Z and Ctrl+Y map to redo.
        return shift ? EditKey::kRedo : EditKey::kUndo;
    case VK_F1: return EditKey::kShortcuts;
    case VK_F11: return EditKey::kFullscreen;
    default: return EditKey::kNone;
    }
}

float SliderKnobX(float min, float max, float trackLeft, float trackRight, float value) {
    // An empty or inverted range puts the knob at the track's left. For example, range -1..1 on a
    // 100..300 track places value 0 at 200.
    if (max <= min) return trackLeft;
    return (value - min) / (max - min) * (trackRight - trackLeft) + trackLeft;
}

float SliderValueAt(float min, float max, float trackLeft, float trackRight, int x, bool fine, int pressX,
                    float pressValue) {
    // The width floor of 1 keeps the division finite on a collapsed track. A fine drag adds the
    // pointer's travel as a share of the range: on a 200 px track for -1..1, moving 50 px adds
    // 0.5.
    const float width = std::max(trackRight - trackLeft, 1.0f);
    float v = fine ? pressValue + (x - pressX) / width * (max - min)
                   : min + (max - min) * std::clamp((x - trackLeft) / width, 0.0f, 1.0f);
    v = std::clamp(v, min, max);
    // The snap to 0 is relative to the range. For -1..1, any |v| below 0.024 becomes 0. For 0..1,
    // values below 0.012 become 0, so the low end of a 0..1 slider also snaps.
    if (std::fabs(v) < 0.012f * (max - min)) v = 0;
    return v;
}

void SliderRange(int slider, float& min, float& max) {
    // The LUT strength has a fixed 0..1 range. Every other slider takes its range from the
    // catalogue.
    if (slider == kLutStrengthSlider) {
        min = 0;
        max = 1;
        return;
    }
    const SliderSpec& entry = SliderSpecAt(slider);
    min = entry.min;
    max = entry.max;
}

int HitTestEditPanel(int x, int y, HitRegion* region) {
    const EditSession& s = TheEditSession();
    // Clipped regions lie inside the scrolling panel. A hit above scrollTop, or above the top bar
    // if that is lower, is ignored because that part is scrolled out of view, and the search goes
    // on to regions registered before it.
    const float clipTop = std::max(s.scrollTop, EditTopBarHeight());
    // Regions are searched from the last registered to the first, so the one drawn on top wins.
    for (auto it = s.regions.rbegin(); it != s.regions.rend(); ++it) {
        if (!RectContains(it->rect.left, it->rect.top, it->rect.right, it->rect.bottom, x, y)) continue;
        if (it->clipped && y < clipTop) continue;
        if (region) *region = *it;
        return it->code;
    }
    return 0;
}

void SetSliderFromDrag(const HitRegion& region, int slider, int x) {
    EditSession& s = TheEditSession();
    float min = 0, max = 1;
    SliderRange(slider, min, max);
    SliderValueRef(s, slider) =
        SliderValueAt(min, max, region.aux.left, region.aux.right, x, s.fineDrag, s.pressX, s.pressValue);
    // Moving a recipe slider turns its section back on. The LUT strength belongs to no section.
    if (slider != kLutStrengthSlider) s.working.sectionOff[SliderSpecAt(slider).section] = false;
}

void SetMaskAmount(int index, float value) {
    EditSession& s = TheEditSession();
    if (!ValidSelectedMask(s) || index < 0 || index > 8) return;
    LocalMask& mask = s.working.masks[s.selectedMask];
    // Index 8 writes geom[5] and index 7 writes amount[7], both clamped to 0..1. Indices 0..6
    // write amount and are clamped to -1..1.
    if (index == 8) mask.geom[5] = std::clamp(value, 0.0f, 1.0f);
    else if (index == 7) mask.amount[7] = std::clamp(value, 0.0f, 1.0f);
    else mask.amount[index] = std::clamp(value, -1.0f, 1.0f);
}

void EditPanelMouseDown(int x, int y, bool doubleClick) {
    // Any running crop animation is finished first, so the press acts on the final crop geometry.
    FinishCropAnimation();
    EditSession& s = TheEditSession();
    HitRegion region;
    const int code = HitTestEditPanel(x, y, &region);
    // A press on no region goes to the current tab's tool: the masks tab's press, an adjust-tab
    // pick inside the photo, or the crop frame. Everything else goes through PressCode, which does
    // its own repaint.
    if (code == 0 && s.tab == 3) {
        MaskPress(x, y);
    } else if (code == 0 && s.tab == 0 && s.pickMode != 0 && InPreview(s, x, y)) {
        PickFromPreview(x, y);
    } else if (code == 0 && s.tab == 2) {
        CropFramePress(x, y);
    } else {
        PressCode(region, x, y, doubleClick);
        return;
    }
    InvalidateMain();
}

LPCWSTR EditPanelCursorAt(int x, int y) {
    const EditSession& s = TheEditSession();
    const int code = HitTestEditPanel(x, y);
    // The table is indexed by crop handle. Only handles 1..9 are looked up, and slot 0 is never
    // read.
    static const LPCWSTR kHandleCursors[] = {IDC_ARROW,  IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW,
                                                 IDC_SIZENS, IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
    // In the crop tab, the handle held by a frame drag decides the cursor. With no drag, the
    // handle under an otherwise empty spot decides. The checks below run in order of priority and
    // the first match wins.
    if (s.tab == 2 && (s.dragCode == kDragCropFrame || (s.dragCode == 0 && code == 0))) {
        const int handle = s.dragCode == kDragCropFrame ? s.cropHandle : HitTestCropFrame(x, y);
        if (handle >= 1 && handle <= 9) return kHandleCursors[handle];
    }
    if (s.dragCode == kDragStraighten) return IDC_SIZEWE;
    if (IsMaskGeometryCode(s.dragCode)) return IDC_SIZEALL;
    if (s.tab == 3 && s.dragCode == 0) {
        if (s.addMode != 0 && code == 0 && InPreview(s, x, y)) return IDC_CROSS;
        if (HitTestMaskHandle(x, y) != 0) return IDC_SIZEALL;
    }
    if (s.dragCode == kDragCurvePoint) return IDC_HAND;
    if (code == 700) return IDC_CROSS;
    if (code == kDragStraighten) return IDC_SIZEWE;
    if (IsSliderCode(code)) return IDC_ARROW;
    if (code != 0) return IDC_HAND;
    if (s.pickMode != 0 && s.tab == 0 && InPreview(s, x, y)) return IDC_CROSS;
    return IDC_ARROW;
}

void SetEditTool(int tab) {
    EditSession& s = TheEditSession();
    // Selecting the current tab, or a tab outside 0..kEditTabCount-1, changes nothing.
    if (tab == s.tab || tab < 0 || tab >= kEditTabCount) return;
    FinishCropAnimation();
    s.addMode = 0;
    s.tab = tab;
    // Alt messages are tracked only in the crop tab, so the live key state is read when entering
    // it.
    s.altHeld = tab == 2 && s.focused && KeyDown(VK_MENU);
    s.gridFade = 0;
    StartAnimationTimer();
    SetPickMode(0);
    s.refitStart = -1;
    // The crop view scale, the refit and the hover are reset so the new tab starts without the old
    // tab's state.
    s.viewScale = 0;
    s.hoverCode = 0;
    InvalidateMain();
    if (tab == 1) SayFiltersTroubleOnce();
}

void SetPickMode(int mode) {
    EditSession& s = TheEditSession();
    if (s.pickMode == mode) return;
    s.pickMode = mode;
    POINT cursor{};
    HWND window = App().hwnd;
    // WM_SETCURSOR would come only on the next pointer move. The cursor is updated now if the
    // pointer is over this window and no overlay is open.
    if (window && GetCursorPos(&cursor) && WindowFromPoint(cursor) == window && !IsUiOverlayOpen()) {
        ScreenToClient(window, &cursor);
        SetCursor(LoadCursorW(nullptr, EditPanelCursorAt(cursor.x, cursor.y)));
    }
    InvalidateMain();
}

bool EditPanelHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    EditSession& s = TheEditSession();
    if (!s.editing) return false;
    result = 0;
    const bool deactivated = msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE;
    // The key-ups for M and Alt will go to another window after focus is lost, so their state is
    // dropped here. Returning false leaves the message to the viewer as well.
    if (msg == WM_KILLFOCUS || deactivated) {
        s.beforeKey = s.altHeld = false;
        s.focused = false;
        StartAnimationTimer();
        InvalidateMain();
        return false;
    }
    if (msg == WM_ACTIVATE || msg == WM_SETFOCUS) s.focused = true;
    HWND window = App().hwnd;
    const bool cursorOverClient =
        msg == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == window;
    // While the panel closes, the cursor is an arrow and every input message is swallowed with no
    // action.
    if (s.closing) {
        if (cursorOverClient) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            result = TRUE;
            return true;
        }
        return IsInputMessage(msg);
    }
    if (s.tab == 2) {
        // In the crop tab, Alt down and up drive the grid fade and are consumed.
        if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP) && wParam == VK_MENU) {
            s.altHeld = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
            StartAnimationTimer();
            InvalidateMain();
            return true;
        }
        // SC_KEYMENU with lParam 0 is the menu activation triggered by Alt alone. Swallowing it
        // keeps the crop tab's Alt from opening the window menu.
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return true;
    }
    switch (msg) {
    case WM_MOUSEMOVE:
        MouseMove(s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        EditPanelMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), msg == WM_LBUTTONDBLCLK);
        return true;
    case WM_LBUTTONUP:
        Release();
        return true;
    case WM_RBUTTONUP:
        RightClickAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return true;
    case WM_MOUSEWHEEL:
        Wheel(s, wParam, lParam);
        return true;
    case WM_SIZE:
        // A resize during a crop animation finishes it and resets the view scale. Returning false
        // lets the viewer handle the resize too.
        if (s.cropAnimActive) {
            FinishCropAnimation();
            s.viewScale = 0;
        }
        return false;
    case WM_SETCURSOR:
        if (!cursorOverClient) return false;
        SetCursor(LoadCursorW(nullptr, EditPanelCursorAt(App().mouseX, App().mouseY)));
        result = TRUE;
        return true;
    case WM_CONTEXTMENU: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A context menu opened from the keyboard reports (-1, -1), so the last mouse position
        // stands in for it.
        if (p.x == -1 && p.y == -1) {
            p = {App().mouseX, App().mouseY};
        } else if (window) {
            ScreenToClient(window, &p);
        }
        RightClickAt(p.x, p.y);
        return true;
    }
    case WM_KEYDOWN:
        KeyDownMessage(s, wParam, lParam);
        return true;
    case WM_KEYUP:
        // Only M's key-up has an effect. Other key-ups are still swallowed.
        if (wParam == 'M') {
            s.beforeKey = false;
            InvalidateMain();
        }
        return true;
    default:
        return IsInputMessage(msg);
    }
}
