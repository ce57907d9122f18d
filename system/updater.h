// The background updater: signed manifests, verified downloads, hand-over at exit.
#pragma once

int RunUpdateSelfTest(int argc, wchar_t** argv);
// At the end of start-up (installed copy only): reconcile the update folder, start the thread.
void StartUpdater();
// Signals the updater thread's stop event.
void StopUpdater();
// Last step before exit: waits briefly for the updater and starts a verified installer.
void LaunchPendingInstaller();
// True while the "updated" notice is on screen.
bool IsUpdatedToastAnimating();
