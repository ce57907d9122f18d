// The clock of the by-hand benchmark programs: milliseconds from the
// performance counter, as qe's own decode times are taken.
#pragma once

#include <windows.h>

inline double BenchNowMs() {
    LARGE_INTEGER frequency{}, counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}
