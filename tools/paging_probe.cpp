// By hand, for tools/paging-bench.sh: drives a running viewer the way a user
// pages through a folder and reads its peak memory. Built by the script alone;
// no part of qe.
//   paging_probe.exe keys INTERVAL_MS COUNT   Right key COUNT times, one every INTERVAL_MS
//   paging_probe.exe wheel INTERVAL_MS COUNT  one wheel notch up COUNT times over the
//                                             library's grid, one every INTERVAL_MS
//   paging_probe.exe peak                     the viewer's peak working set in MB
//   paging_probe.exe close                    closes the viewer and waits for its end
// The keys are posted (key down and up) to the viewer's window; the rhythm is the
// benchmark's input, while what happened is read from the viewer's timing log.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>

#include "bench_clock.h"

namespace {

HWND FindViewer() {
    const double deadline = BenchNowMs() + 30000;
    for (;;) {
        if (HWND window = FindWindowW(L"Velisk", nullptr)) return window;
        if (BenchNowMs() > deadline) return nullptr;
        Sleep(50);
    }
}

// Waits until the viewer has handled every message posted before: a sent
// message is answered only after them.
bool Settled(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result) != 0;
}

int PostKeys(HWND window, double intervalMs, int count) {
    const LPARAM down = 1 | (LPARAM(MapVirtualKeyW(VK_RIGHT, MAPVK_VK_TO_VSC)) << 16) | (LPARAM(1) << 24);
    const LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    const double start = BenchNowMs();
    for (int i = 0; i < count; ++i) {
        const double due = start + i * intervalMs;
        while (BenchNowMs() < due) Sleep(DWORD(due - BenchNowMs() > 1 ? due - BenchNowMs() - 1 : 0));
        PostMessageW(window, WM_KEYDOWN, VK_RIGHT, down);
        PostMessageW(window, WM_KEYUP, VK_RIGHT, up);
    }
    return Settled(window) ? 0 : 1;
}

int PostWheels(HWND window, double intervalMs, int count) {
    RECT client{};
    GetClientRect(window, &client);
    POINT point{client.right - 200, (client.top + client.bottom) / 2};  // over the grid, off the scrollbar
    ClientToScreen(window, &point);
    const LPARAM where = MAKELPARAM(point.x, point.y);
    const double start = BenchNowMs();
    for (int i = 0; i < count; ++i) {
        const double due = start + i * intervalMs;
        while (BenchNowMs() < due) Sleep(DWORD(due - BenchNowMs() > 1 ? due - BenchNowMs() - 1 : 0));
        PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), where);
    }
    return Settled(window) ? 0 : 1;
}

int PrintPeak(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return 1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    if (!ok) return 1;
    std::printf("%.0f\n", double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
    return 0;
}

int CloseViewer(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!process) return 0;
    const DWORD waited = WaitForSingleObject(process, 30000);
    CloseHandle(process);
    return waited == WAIT_OBJECT_0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: paging_probe keys|wheel INTERVAL_MS COUNT | peak | close\n");
        return 2;
    }
    HWND window = FindViewer();
    if (!window) {
        std::fprintf(stderr, "no viewer window\n");
        return 1;
    }
    if (std::wcscmp(argv[1], L"keys") == 0 && argc >= 4)
        return PostKeys(window, std::wcstod(argv[2], nullptr), int(std::wcstol(argv[3], nullptr, 10)));
    if (std::wcscmp(argv[1], L"wheel") == 0 && argc >= 4)
        return PostWheels(window, std::wcstod(argv[2], nullptr), int(std::wcstol(argv[3], nullptr, 10)));
    if (std::wcscmp(argv[1], L"peak") == 0) return PrintPeak(window);
    if (std::wcscmp(argv[1], L"close") == 0) return CloseViewer(window);
    return 2;
}
