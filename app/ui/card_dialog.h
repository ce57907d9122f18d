// In-window card dialogs drawn with Direct2D; their one child is the text field.
#pragma once

#include <windows.h>

// WM_CTLCOLOREDIT answer for the card's text field.
LRESULT CardEditColors(HDC dc);
// Places the text field after a size change.
void LayoutCardEdit();
