// The UI kit's tie to the main window: one input hook that sees a message
// before the library, the edit panel and the viewer (the open card first, then
// the shortcuts overlay, then the card menus; while any is open no mouse or key
// input goes further), one paint entry (menus, overlay, card, in that order),
// and the open and animating queries. UI thread only.
#pragma once

#include <windows.h>

bool UiPreHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
void PaintUiOverlays(float width, float height);
// Some menu level, a card (opening, shown or closing) or the shortcuts overlay
// (also while closing) is open.
bool IsUiOverlayOpen();
// One animation step of the kit: ends finished closing fades and creates the
// card's text field when due; true while a surface still needs frames.
bool IsUiAnimating();
// Releases the mouse capture of the main window and ends every drag of the
// screens below (the endDrags hook), so no drag goes on under a card, menu or
// overlay.
void ReleaseUiPointer();
