#include "system/install.h"

#include "diagnostics/stand_in.h"

// Not built yet: nothing is installed or written, and nothing claims success.
bool InstallSelf(HWND, bool, bool) { return false; }
int InstallDryRun() { return kStandInExitCode; }
int UninstallSelf() { return kStandInExitCode; }
void SetAsDefaultViewer() {}
