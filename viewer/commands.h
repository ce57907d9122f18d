// The key map and the command dispatcher.
#pragma once

#include <windows.h>

// The command bound to a key, 0 when none.
int LookupShortcut(WPARAM key, bool ctrl, bool shift, bool repeat);
// Runs a command; values outside the command range are ignored.
void RunCmd(int cmd);
