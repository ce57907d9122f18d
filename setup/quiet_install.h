// Installing the carried viewer program: where it goes, writing it out of the
// installer's own resource, finding viewers that run from the install path, the
// quiet install with its exit codes, and install-result.txt.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/scoped_win.h"

// The folder chosen with "--target" (quiet mode); empty selects the default folder.
void SetSetupTarget(const std::wstring& target);

// The target, else the user's program-files folder + "\Velisk" (LocalAppData +
// "\Programs" standing in where the system cannot name it); empty when no known
// folder resolves.
std::wstring SetupInstallFolder();
// SetupInstallFolder() + "\qe.exe"; empty when the folder is.
std::wstring SetupInstalledExePath();

// Waitable handles of the running processes whose image is SetupInstalledExePath().
std::vector<UniqueHandle> FindRunningViewers();

// Writes the carried program to the program path through a ".new" file moved over
// it. On failure sets the translated reason; the ".new" file never stays behind.
bool ExtractProgram(std::wstring& error);

// The quiet install: 0 installed, 2 a viewer kept running, 3 the write failed,
// 4 the registration run failed.
int QuietInstall();

// install-result.txt next to the installer's own file; failures are silent.
void WriteInstallResult(int code);
