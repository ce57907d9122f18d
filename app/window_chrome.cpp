#include "app/window_chrome.h"

// The frameless chrome is not built yet: the window keeps the system frame.
void ApplyWindowFrame(HWND) {}
bool HandleChromeMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool ChromeAutoHideDue() { return false; }
void CreateIconTextFormats() {}
void PaintCaptionButtons(float) {}
bool AdvanceCaptionFade(double) { return false; }
