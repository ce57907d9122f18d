#include "viewer/commands.h"

// The key map is not built yet.
int LookupShortcut(WPARAM, bool, bool, bool) { return 0; }
void RunCmd(int) {}
