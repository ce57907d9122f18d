// Installing the running program for the current user, uninstalling it, and
// guiding the user to choose it as the default viewer. The pieces live in
// install_locations, shell_registration, uninstall and default_viewer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "photo/photo_entry.h"

// Installs for the current user; true on success.
bool InstallSelf(HWND owner, bool askDefault, bool quiet);
// Writes install-dryrun.txt next to the program instead of installing; exit code.
int InstallDryRun();
// Asks, then removes the installation; exit code.
int UninstallSelf();
// Registers if needed and walks the user through the Open-with dialogs. window:
// the main window, which shows the card and the toasts (null in a switch run);
// photos: the viewer's list, whose camera-raw types are offered too.
void SetAsDefaultViewer(HWND window, const std::vector<PhotoEntry>& photos);

// The dry-run report for the running program path: path "\n" "0.7.0" "\n" in UTF-8.
std::string DryRunReport(const std::wstring& modulePath);
// Creates file with exactly bytes in one write; 0 when all were written, else 1.
int WriteDryRunReport(const std::wstring& file, const std::string& bytes);
