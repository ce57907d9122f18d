#include "system/updater.h"

#include "diagnostics/stand_in.h"

// Not built yet: no thread, no download, nothing pending.
int RunUpdateSelfTest(int, wchar_t**) { return kStandInExitCode; }
void StartUpdater() {}
void StopUpdater() {}
void LaunchPendingInstaller() {}
bool IsUpdatedToastAnimating() { return false; }
