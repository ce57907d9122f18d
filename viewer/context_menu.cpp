#include "viewer/context_menu.h"

// The card menus are not built yet.
void ShowContextMenu(POINT) {}
