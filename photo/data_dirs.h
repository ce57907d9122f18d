// Where the program keeps its per-user data: the roaming data folder (catalog,
// settings, undo log, edits, ...) and the override QE_DATADIR that replaces both
// data folders.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/known_folder.h"

// The data-folder override (empty = not set). Read from QE_DATADIR on first use;
// a value of 1 to 1039 characters is taken unchanged, anything else means unset.
std::wstring CopyDataDirOverride();
// Makes text, without its trailing '\' and '/', the override (empty: off). Used to
// point every store at an isolated folder before any store is used.
void SetDataDirOverride(std::wstring_view text);
// QE_DATADIR as it is now, by the rule above; the one-time read uses it.
std::wstring DataDirOverrideFromEnvironment();

// The override (created), else the roaming application-data folder + "\Velisk"
// (created one level deep). Empty when neither is available. Creation failures
// are ignored: opening files in the folder then fails where it is used.
std::wstring RoamingDataDir();
// The local (not roaming) data folder, by the same rule: the stores that belong
// to this machine only (the update downloads, the thumbnail cache).
std::wstring LocalDataDir();
// RoamingDataDir() + "\settings.ini", shared by the viewer's and the updater's
// sections; empty when there is no data folder, which turns reading and writing
// of every settings.ini section off.
std::wstring SettingsIniPath();
