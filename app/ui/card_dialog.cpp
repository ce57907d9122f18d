#include "app/ui/card_dialog.h"

// No card has a text field yet.
LRESULT CardEditColors(HDC) { return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)); }
void LayoutCardEdit() {}
