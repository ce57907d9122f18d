// Dispatch of the open card, the shortcuts overlay and the open card menus.
#pragma once

#include <windows.h>

bool UiPreHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
void PaintUiOverlays(float width, float height);
bool IsUiAnimating();
// Opens the shortcuts overlay, or starts closing it when open.
void ToggleShortcutsOverlay();
