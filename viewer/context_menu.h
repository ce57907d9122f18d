// The viewer's context menu.
#pragma once

#include <windows.h>

void ShowContextMenu(POINT screen);
