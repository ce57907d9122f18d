/*
 * Routes the main window's messages, paint and animation ticks to the card, the shortcuts overlay
 * and the card menus. A true return from UiPreHandleMessage means the message was consumed;
 * painting draws the card last, so it lands above the menus and overlay.
 */
#include "ui/ui_overlay.h"

#include "ui/card_dialog.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "ui/shortcuts_overlay.h"
#include "ui/ui_hooks.h"
#include "base/clock.h"

void ReleaseUiPointer() {
    HWND window = CurrentUiHost().window;
    // Capture is released only when this window holds it, so another window's capture is left
    // alone.
    if (window && GetCapture() == window) ReleaseCapture();
    TheUiHooks().endDrags();
}

bool IsUiOverlayOpen() { return IsMenuOpen() || IsCardOpen() || IsShortcutsOverlayOpen(); }

bool UiPreHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_SETCURSOR:
        // Only cursor requests for this window's client area are answered while something is open,
        // so the frame's resize borders keep their own cursors.
        if (IsUiOverlayOpen() && LOWORD(lParam) == HTCLIENT &&
            reinterpret_cast<HWND>(wParam) == CurrentUiHost().window) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            result = 1;
            return true;
        }
        break;
    case WM_SETFOCUS:
        if (IsCardOpen() && !IsCardClosing() && CardEditWindow()) {
            SetFocus(CardEditWindow());
            return true;
        }
        break;
    case WM_COPYDATA:
    case WM_DROPFILES:
        // A path handed over or dropped wins over the card: it is cancelled
        // and the window goes on to open the path.
        if (IsUiOverlayOpen()) {
            CloseAllMenus();
            if (IsCardOpen() && !IsCardClosing()) CloseCard(false);
        }
        return false;
    default:
        break;
    }
    if (CardHandleInput(msg, wParam, lParam)) return true;
    if (ShortcutsOverlayHandleInput(msg, wParam, lParam)) return true;
    return MenuHandleMessage(msg, wParam, lParam);
}

void PaintUiOverlays(float width, float height) {
    PaintMenus();
    PaintShortcutsOverlay(width, height);
    PaintCard(width, height);
}

bool IsUiAnimating() {
    double now = NowMs();
    // Each surface's step runs even when an earlier one already reported motion, because |= does
    // not short-circuit the way || would, and the steps also end finished fades.
    bool running = MenuAnimating(now);
    running |= ShortcutsOverlayAnimationStep(now);
    running |= CardAnimationStep();
    return running;
}
