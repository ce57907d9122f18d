/*
 * Runs the UI thread's loop: each pass may step one slideshow frame, then dispatches at most 64
 * queued messages, then sleeps until input or the next frame is due. Idle, it waits without a
 * time-out; while the slideshow animates it sleeps on the waitable timer from CreateFrameTimer.
 */
#include "app/message_loop.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "app/main_window.h"
#include "viewer/app_state.h"
#include "viewer/slideshow.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Defined here for SDK headers that lack the flag.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {
constexpr DWORD kWakeMask = QS_ALLINPUT | QS_TOUCH | QS_POINTER;
constexpr int kMaxMessagesPerPass = 64;  // a flood of messages must not starve the frame step
}  // namespace

HANDLE CreateFrameTimer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    // Falls back to an ordinary waitable timer when the high-resolution one cannot be made; the
    // result may still be null.
    if (!timer) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    return timer;
}

void RunMessageLoop(HANDLE frameTimer) {
    double nextFrameMs = 0;
    for (;;) {
        if (IsSlideshowAnimating() && NowMs() >= nextFrameMs) {
            double t = NowMs();
            SlideshowTick();
            RedrawWindow(App().hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            // The next frame is timed from before the tick, so the cost of the tick and redraw
            // does not stretch the interval.
            nextFrameMs = t + FrameIntervalMs();
        }
        MSG msg;
        for (int n = 0; n < kMaxMessagesPerPass && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
            if (msg.message == WM_QUIT) return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (IsSlideshowAnimating()) {
            // The wait never drops below 0.05 ms.
            double wait = std::max(nextFrameMs - NowMs(), 0.05);
            LARGE_INTEGER due{};
            // Negative means relative time in 100-ns units: a 16.7 ms wait gives -167000.
            due.QuadPart = -static_cast<LONGLONG>(wait * 10000);
            if (frameTimer && SetWaitableTimer(frameTimer, &due, 0, nullptr, nullptr, FALSE)) {
                MsgWaitForMultipleObjectsEx(1, &frameTimer, INFINITE, kWakeMask, MWMO_INPUTAVAILABLE);
            } else {
                // Without a timer the wait is in whole milliseconds, rounded up.
                MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::ceil(wait)), kWakeMask,
                                            MWMO_INPUTAVAILABLE);
            }
        } else {
            // Reset so that the first frame of the next animation runs at once.
            nextFrameMs = 0;
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, kWakeMask, MWMO_INPUTAVAILABLE);
        }
    }
}
