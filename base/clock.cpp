/*
 * NowMs calls the test clock installed by SetClockForTesting when one is set; otherwise it reads
 * the performance counter and scales it to milliseconds by the counter's frequency.
 */
#include "base/clock.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<double (*)()> g_testClock{nullptr};

}  // namespace

double NowMs() {
    if (double (*now)() = g_testClock.load(std::memory_order_acquire)) return now();
    // The frequency is queried once, on the first call that reads the counter.
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / frequency;
}

void SetClockForTesting(double (*now)()) { g_testClock.store(now, std::memory_order_release); }
