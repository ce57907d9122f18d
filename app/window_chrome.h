// The frameless window chrome: dark frame, caption band hit testing, caption buttons.
#pragma once

#include <windows.h>

void ApplyWindowFrame(HWND window);
bool HandleChromeMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
// True when the cursor may be hidden (full screen, chrome gone, pointer at rest).
bool ChromeAutoHideDue();
// (Re)creates the overlay text formats for the current DPI.
void CreateIconTextFormats();
void PaintCaptionButtons(float width);
// Advances the caption buttons' fade; true while it moves.
bool AdvanceCaptionFade(double elapsedMs);
