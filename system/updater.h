// The background updater over the life of the viewer: start-up reconciliation and
// the "updated" toast, one low-priority thread that checks 90 s after start and
// hourly, and the hand-over of a verified installer at exit. Works only in the
// installed copy and only while [update] auto is on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/scoped_win.h"
#include "system/update_files.h"

int RunUpdateSelfTest(int argc, wchar_t** argv);
// At the end of start-up (installed copy only): reconcile the update folder, start the thread.
void StartUpdater();
// Signals the updater thread's stop event.
void StopUpdater();
// Last step before exit: waits briefly for the updater and starts a verified installer.
void LaunchPendingInstaller();
// True while the "updated" notice is on screen.
bool IsUpdatedToastAnimating();
// Draws the "updated" notice with its bottom-left corner at (x, y) pixels, once per process.
void DrawUpdatedToast(float x, float y);

// The decision and bookkeeping of the hand-over: a pending installer that is
// newer, not given up on and verified gets its attempt counted. On success
// *installer holds the installer open with read-only sharing; keep it until the
// process has started so the verified bytes are the ones that run.
bool PreparePendingInstall(const Ctx& ctx, std::wstring& installerPath, std::wstring& reason,
                           UniqueHandle* installer);

// Starts the installer: path, full command line, working folder; true when started.
using InstallerLauncher =
    std::function<bool(const std::wstring& path, const std::wstring& commandLine, const std::wstring& folder)>;
// The hand-over with the setting and the launcher given: nothing when auto is off.
bool HandOverPendingInstaller(const Ctx& ctx, bool autoOn, const InstallerLauncher& launch);

// The thread's schedule with its waits and actions given: waits firstWaitMs, then
// runs check(force) while autoOn() (force only the first time), every intervalMs,
// until the stop event is signalled.
struct UpdaterSchedule {
    HANDLE stopEvent = nullptr;
    DWORD firstWaitMs = 90000;
    DWORD intervalMs = 3600000;
    std::function<bool()> autoOn;
    std::function<void(bool force)> check;
};
void RunUpdaterSchedule(const UpdaterSchedule& schedule);
