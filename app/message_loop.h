// The UI thread's message loop: idle it sleeps without a time-out; while the
// slideshow animates it paces frames on a high-resolution waitable timer.
#pragma once

#include <windows.h>

// Runs until WM_QUIT. The timer may be null; the loop then waits in whole milliseconds.
void RunMessageLoop(HANDLE frameTimer);

// Creates the loop's waitable timer: high resolution when the system offers it.
HANDLE CreateFrameTimer();
