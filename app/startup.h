// Start-up helpers: the layer hooks, the absolute path rule, the decode thread
// count and the Direct3D warm-up.
#pragma once

#include <chrono>
#include <string>

#include "base/probe_thread.h"

// Connects every lower folder to the ones above it, first thing in the process.
// Each folder that must reach upward declares its hooks in one header, with
// defaults that act as if the upper screen were absent:
//   ui/ui_hooks.h       UiHooks: host, surface (the main window, from AppState),
//                           startAnimationTimer, showToast (the viewer's),
//                           pointerMoved, endDrags (the viewer's and library's pointer state)
//   viewer/viewer_hooks.h   ViewerHooks: isLibraryShown, isListFromLibrary,
//                           leaveLibraryForOpenedPath, returnToLibraryFocused, returnToLibrary,
//                           forgetLibraryPaths, rescanLibraryRoots, dropTileBitmaps (the
//                           library window); enterEditMode, isEditing (the edit panel);
//                           overlayZoneAt (the shell's overlay hit test)
//   photo/photo_hooks.h     PhotoHooks: requestRecordScan (the library index)
//   edit/engine/edit_hooks.h EditHooks: mainWindow, showToast, repaint (the UI kit's),
//                           effectEvent (the timing log, app/effect_events.h)
//   library/index/file_tracker.h TrackerHooks: watchedFolder (the viewer's),
//                           refreshLibraryIfOpen (the library window; a repaint until it exists)
void InstallLayerHooks();

// The absolute form of a path (GetFullPathNameW into 1040 units). When the call
// fails or the answer does not fit, the path stays as given rather than being cut.
std::wstring MakeAbsolutePath(const std::wstring& path);

// Decode workers: processors − 1 within 1..3; one on a drive with a seek penalty.
int DecodeThreadCount(unsigned logicalProcessors, bool seekPenalty);

// Loads the graphics driver in parallel with start-up: creates and drops a
// device, once ReleaseStartupWork was called (the first photo is on screen by
// then, or there is none to wait for), so the driver does not compete with its
// decode. Released by the exit instead, it ends without a device.
void WarmUpD3D11Thread();
// Integration tests: the same with a device that never comes, as with a hung
// graphics driver; chosen when the environment holds QE_HANG_WARMUP (any value).
void WarmUpWithHungDriver();
bool WarmUpDriverHangsForTesting();

// The first photo is on screen, or Direct2D took over without one: neighbour
// prefetch, strip thumbnails and the warm-up may start. Repeated calls do nothing more.
void ReleaseStartupWork();

// Exit: the warm-up and the effect renderer's probe may both sit in the
// graphics driver, slow or hung. Waits for them in turn (the probe first),
// together no longer than until deadline, and returns how many were let go
// (still running: they end with the process, and touch nothing the exit
// destroys). A warm-up not yet released is told to end without making its
// device.
int FinishStartupThreads(ProbeThread& warmUp, std::chrono::steady_clock::time_point deadline);
