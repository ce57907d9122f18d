// Installing the running program for the current user, uninstalling it, and
// guiding the user to choose it as the default viewer.
#pragma once

#include <windows.h>

// Installs for the current user; true on success.
bool InstallSelf(HWND owner, bool askDefault, bool quiet);
// Writes install-dryrun.txt next to the program instead of installing; exit code.
int InstallDryRun();
// Asks, then removes the installation; exit code.
int UninstallSelf();
// Registers if needed and walks the user through the Open-with dialogs.
void SetAsDefaultViewer();
