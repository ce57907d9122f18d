#include "app/ui/ui_overlay.h"

// No cards or menus exist yet.
bool UiPreHandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
void PaintUiOverlays(float, float) {}
bool IsUiAnimating() { return false; }
void ToggleShortcutsOverlay() {}
