/*
 * Lets the test program act as a child process whose behaviour is known. RunProbeChild reads this
 * process's own command line, and a "--probe-..." first argument picks a probe: write the
 * environment and temp path to a file, show a white window at kProbeLeft/kProbeTop until it is
 * closed, sleep forever, or exit with a chosen code. The env and window probes return
 * kProbeExitCode when they finish, 2 or 3 when a step fails, and -1 stands for an unknown mode.
 */
#include "tests/integration/probe_child.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"

namespace {

// "--probe-env OUT NAME...": writes "NAME=value" or "NAME missing" per name, then
// "temp=" and GetTempPathW, one per CR LF line, as UTF-8.
int ProbeEnvironment(int argc, wchar_t** argv) {
    // Without argv[2] there is no output path. The names start at argv[3], so "--probe-env OUT"
    // alone writes only the temp line.
    if (argc < 3) return 2;
    std::wstring text;
    for (int i = 3; i < argc; ++i) {
        wchar_t value[1024] = {};
        // GetEnvironmentVariableW returns 0 both for a value set to empty text and for a missing
        // name. Only ERROR_ENVVAR_NOT_FOUND marks the name missing, so the last error is reset
        // before the call.
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(argv[i], value, 1024);
        bool missing = n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND;
        text += std::wstring(argv[i]) + (missing ? L" missing" : L"=" + std::wstring(value)) + L"\r\n";
    }
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    text += L"temp=" + std::wstring(temp) + L"\r\n";
    // Narrow turns the UTF-16 text into UTF-8 bytes, written without a byte-order mark.
    std::string bytes = Narrow(text);
    // CREATE_ALWAYS replaces any earlier file, and no other opener may share it while it is
    // written.
    UniqueHandle file(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return 3;
    return kProbeExitCode;
}

LRESULT CALLBACK ProbeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        // The whole client area becomes white, so a screen capture of the probe has one known
        // colour.
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Returning 1 reports the background as erased, so only WM_PAINT's white fill is ever drawn.
    case WM_ERASEBKGND:
        return 1;
    case WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The answer is the payload size, so a sender can check how many bytes arrived. A null
        // lParam answers 0.
        return cds ? static_cast<LRESULT>(cds->cbData) : 0;
    }
    case WM_DESTROY:
        // Posts WM_QUIT, which ends ProbeWindow's message loop once the window is closed.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// "--probe-window": a white window at a known place until it is closed.
int ProbeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ProbeWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kProbeClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (!RegisterClassW(&wc)) return 2;
    HWND hwnd = CreateWindowExW(0, kProbeClass, L"Probe", WS_OVERLAPPEDWINDOW, kProbeLeft, kProbeTop,
                                kProbeWidth, kProbeHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 3;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and either ends the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return kProbeExitCode;
}

}  // namespace

int RunProbeChild() {
    int argc = 0;
    // CommandLineToArgvW splits the full command line, so argv[0] is the program and argv[1] the
    // mode.
    UniqueLocalMem<wchar_t*> argvBlock(CommandLineToArgvW(GetCommandLineW(), &argc));
    wchar_t** argv = argvBlock.get();
    if (!argv) return -1;
    int code = -1;
    if (argc >= 2) {
        std::wstring mode = argv[1];
        if (mode == L"--probe-env") {
            code = ProbeEnvironment(argc, argv);
        } else if (mode == L"--probe-window") {
            code = ProbeWindow();
        } else if (mode == L"--probe-hang") {
            // Never returns. The starter must end the process, as ChildProcess::Kill or a
            // WaitForExit time-out does.
            Sleep(INFINITE);
        } else if (mode == L"--probe-exit" && argc >= 3) {
            // _wtoi gives 0 for text that is not a number, so "--probe-exit abc" exits with 0.
            code = _wtoi(argv[2]);
        }
    }
    // Stays -1 when no argument is given or the mode is unknown.
    return code;
}
