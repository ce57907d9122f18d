// The install run from the installer window's primary button: closes running
// viewer windows, writes the carried program, runs its registration, manages the
// desktop shortcut, optionally walks through the default-viewer dialogs, then
// opens the viewer or shows the done state. Every wait pumps the window's messages.
#pragma once

#include <string>

void RunInteractiveInstall();
// Posts WM_CLOSE to every top-level "Velisk" window in turn; false (with the
// translated reason) when one is still there after 5 s.
bool CloseRunningViewer(std::wstring& error);
// Waits the given time while dispatching the thread's messages.
void PumpMessagesFor(unsigned milliseconds);
// Starts a command line and waits for its end while dispatching messages; the
// exit code, or -1 when it could not start.
int RunAndWait(const std::wstring& commandLine);
// Saves a shell link; true when the save succeeded. Needs a COM apartment.
bool SetupCreateShortcut(const std::wstring& linkPath, const std::wstring& targetPath);
// Desktop + "\Quillmere.lnk" and the older "\镜匣.lnk"; empty without a Desktop folder.
std::wstring SetupDesktopShortcutPath();
std::wstring LegacyDesktopShortcutPath();
// Opens the installed viewer on the Pictures folder.
void LaunchInstalledViewer();
