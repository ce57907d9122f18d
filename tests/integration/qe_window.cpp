/*
 * Lets tests find, read and drive the viewer's windows from outside. TopLevelWindows and
 * WaitForWindow look windows up by class and process, ReadWindowState snapshots geometry and
 * style, and the capture functions copy client pixels through CopyPixels for checks such as
 * MeanLuma or for saving as PNG or BMP. Keys go in through SendInput after BringToFront has made
 * the window active. WaitUntilPostedMessagesHandled posts WM_PROBE with a token and waits for a
 * thread message carrying the same token. RepeatUntilScreen, WaitForScreen and WaitForStillScreen
 * use it to poll captures until a check passes or the image stops changing.
 */
#include "tests/integration/qe_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wincodec.h>
#include <wrl/client.h>

#include "base/messages.h"
#include "base/scoped_win.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

namespace {

// Carries the filter into the enumeration callback and collects the matches. A pid of 0 accepts
// windows of any process.
struct EnumQuery {
    const wchar_t* className;
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    auto* query = reinterpret_cast<EnumQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Returning TRUE keeps EnumWindows going through every top-level window.
    if (query->pid != 0 && pid != query->pid) return TRUE;
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    // The class name must match exactly, case included.
    if (wcscmp(name, query->className) == 0) query->found.push_back(hwnd);
    return TRUE;
}

std::wstring WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    // One more character is reserved for the NUL, and the string is then cut to the count actually
    // copied.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), n + 1)));
    return text;
}

}  // namespace

std::vector<HWND> TopLevelWindows(const wchar_t* className, DWORD pid) {
    EnumQuery query{className, pid, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND WaitForWindow(const ChildProcess& child, const wchar_t* className, DWORD timeoutMs,
                   std::wstring* failure) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        bool hiddenSeen = false;
        for (HWND hwnd : TopLevelWindows(className, child.pid())) {
            // The first visible match is returned. Hidden matches are only noted for the failure
            // message.
            if (IsWindowVisible(hwnd)) return hwnd;
            hiddenSeen = true;
        }
        // Windows are looked at before the exit check, so a window shown just before the child
        // ended still counts. A child that ended is reported at once rather than after the
        // time-out.
        if (std::optional<DWORD> code = child.ExitCode()) {
            if (failure) {
                *failure = L"the process ended with exit code " + std::to_wstring(*code) +
                           L" before it showed a window of class \"" + className + L"\"";
            }
            return nullptr;
        }
        if (GetTickCount64() >= deadline) {
            if (failure) {
                *failure = L"no visible window of class \"" + std::wstring(className) +
                           L"\" within " + std::to_wstring(timeoutMs) + L" ms" +
                           (hiddenSeen ? L" (a hidden one exists)" : L"");
            }
            return nullptr;
        }
        Sleep(50);  // paces the looks; the window or the deadline decide
    }
}

WindowState ReadWindowState(HWND hwnd) {
    WindowState s;
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    s.className = name;
    s.title = WindowText(hwnd);
    GetWindowRect(hwnd, &s.windowRect);
    GetClientRect(hwnd, &s.clientRect);
    s.visible = IsWindowVisible(hwnd) != FALSE;
    s.zoomed = IsZoomed(hwnd) != FALSE;
    s.iconic = IsIconic(hwnd) != FALSE;
    s.style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    // The nearest monitor is used, so a window partly off every screen still gets one. When the
    // call fails, monitorRect keeps its default.
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) s.monitorRect = mi.rcMonitor;
    return s;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// For example, {10, 20, 110, 70} gives "(10, 20)-(110, 70) 100 x 50".
std::wstring RectText(const RECT& r) {
    return L"(" + std::to_wstring(r.left) + L", " + std::to_wstring(r.top) + L")-(" +
           std::to_wstring(r.right) + L", " + std::to_wstring(r.bottom) + L") " +
           std::to_wstring(Width(r)) + L" x " + std::to_wstring(Height(r));
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Copies a width x height block at (x, y) of the device context.
std::optional<ClientPixels> CopyPixels(HDC source, int x, int y, int width, int height) {
    ClientPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.argb.resize(static_cast<size_t>(pixels.width) * pixels.height);
    UniqueDc memoryDc(CreateCompatibleDC(source));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = pixels.width;
    bi.bmiHeader.biHeight = -pixels.height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits each pixel fits one uint32_t read as 0xAARRGGBB, and rows need no padding.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap section(CreateDIBSection(source, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool ok = false;
    if (memoryDc && section) {
        ScopedSelectObject selected(memoryDc.get(), section.get());
        ok = BitBlt(memoryDc.get(), 0, 0, pixels.width, pixels.height, source, x, y, SRCCOPY) != FALSE;
        // Ensures the BitBlt into the section has finished before its bits are copied out.
        GdiFlush();
        if (ok) std::memcpy(pixels.argb.data(), bits, pixels.argb.size() * sizeof(uint32_t));
    }
    if (!ok) return std::nullopt;
    return pixels;
}

}  // namespace

std::optional<ClientPixels> CaptureClient(HWND hwnd) {
    RECT client{};
    // A client area with no width or height, as with a minimised window, gives nothing.
    if (!GetClientRect(hwnd, &client) || Width(client) <= 0 || Height(client) <= 0) return std::nullopt;
    // Reads through the window's own DC. CaptureClientOnScreen instead copies the screen at the
    // client's position, so it also shows anything covering the window.
    ScopedGetDc windowDc(hwnd);
    if (!windowDc) return std::nullopt;
    return CopyPixels(windowDc.get(), 0, 0, Width(client), Height(client));
}

std::optional<ClientPixels> CaptureClientOnScreen(HWND hwnd) {
    RECT client{};
    if (!GetClientRect(hwnd, &client) || Width(client) <= 0 || Height(client) <= 0) return std::nullopt;
    POINT origin{0, 0};
    // Converts client (0, 0) into the screen coordinates the copy starts from.
    if (!ClientToScreen(hwnd, &origin)) return std::nullopt;
    ScopedGetDc screenDc(nullptr);
    if (!screenDc) return std::nullopt;
    return CopyPixels(screenDc.get(), origin.x, origin.y, Width(client), Height(client));
}

double MeanLuma(const ClientPixels& pixels) {
    // No pixels give 0 rather than a division by zero.
    if (pixels.argb.empty()) return 0.0;
    double sum = 0.0;
    for (uint32_t p : pixels.argb) {
        double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The weights 0.299, 0.587 and 0.114 add up to 1, so the mean ranges from 0 for black to
        // 255 for all white.
        sum += 0.299 * r + 0.587 * g + 0.114 * b;
    }
    return sum / static_cast<double>(pixels.argb.size());
}

bool SaveClientPng(const ClientPixels& pixels, const std::wstring& path) {
    using Microsoft::WRL::ComPtr;
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(static_cast<UINT>(pixels.width), static_cast<UINT>(pixels.height))))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // Only exact 32bppBGRA is accepted, since the uint32_t pixels are written in that layout.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return false;
    // The capture's alpha is not meaningful: the PNG is opaque.
    std::vector<uint32_t> opaque(pixels.argb);
    // Forces the alpha byte to 0xFF in each pixel.
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    const UINT stride = static_cast<UINT>(pixels.width) * 4;
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(pixels.height), stride,
                                        static_cast<UINT>(opaque.size() * 4), reinterpret_cast<BYTE*>(opaque.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

std::optional<LRESULT> SendCopyData(HWND hwnd, ULONG_PTR tag, const void* data, DWORD bytes,
                                    DWORD timeoutMs) {
    COPYDATASTRUCT cds{};
    cds.dwData = tag;
    cds.cbData = bytes;
    cds.lpData = const_cast<void*>(data);
    DWORD_PTR result = 0;
    // With SMTO_ABORTIFHUNG the call returns at once for a hung target. Failure and time-out both
    // give nothing, and otherwise the result is the window procedure's answer, which for the probe
    // window is cbData.
    if (!SendMessageTimeoutW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG,
                             timeoutMs, &result)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

std::wstring WaitForTitle(HWND hwnd, const std::wstring& expected, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::wstring title = ReadWindowState(hwnd).title;
    // The last title seen is returned even after the deadline, so the caller can show what it
    // found.
    while (title != expected && GetTickCount64() < deadline) {
        Sleep(50);  // paces the looks; the title or the deadline decide
        title = ReadWindowState(hwnd).title;
    }
    return title;
}

bool WaitUntilPostedMessagesHandled(HWND hwnd, DWORD timeoutMs) {
    static LONG lastToken = 0;
    // The static counter gives each call its own token across threads, so a late answer is never
    // taken for the current one.
    const LPARAM token = InterlockedIncrement(&lastToken);
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // gives this thread its queue
    // wParam carries this thread's id, so the answer can come back as a thread message with the
    // same token.
    if (!PostMessageW(hwnd, WM_PROBE, GetCurrentThreadId(), token)) return false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Answers to earlier probes that timed out are dropped on the way.
        while (PeekMessageW(&msg, nullptr, WM_PROBE, WM_PROBE, PM_REMOVE)) {
            // A thread message has no window, so hwnd is null and the token must match the one
            // just posted.
            if (msg.hwnd == nullptr && msg.lParam == token) return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // Sleeps until a posted message arrives or for at most 50 ms, and never past the deadline.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 50)),
                                  QS_POSTMESSAGE);
    }
}

// A pid of 0 counts viewer windows of any process.
bool AnotherViewerIsOpen() { return !TopLevelWindows(kViewerClass, 0).empty(); }

void PostWheel(HWND hwnd, int x, int y, int notches) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    // WM_MOUSEWHEEL takes the position in screen coordinates. The delta is notches times 120, so
    // -2 gives -240, and the WORD casts keep the low 16 bits of negative values.
    PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))),
                 MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

bool SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [key, down] : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // True only when every event was inserted.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool BringToFront(HWND hwnd, DWORD timeoutMs) {
    // The window's thread is needed to ask which window of it is active and focused.
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // SetForegroundWindow can be refused, so the loop keeps trying until the deadline.
        if (GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        // The window must be foreground and active, with focus on it or one of its children, for
        // keystrokes to reach it.
        if (GetForegroundWindow() == hwnd && GetGUIThreadInfo(thread, &info) && info.hwndActive == hwnd &&
            (info.hwndFocus == hwnd || IsChild(hwnd, info.hwndFocus)))
            return WaitUntilPostedMessagesHandled(hwnd, static_cast<DWORD>(std::max<LONGLONG>(
                                                            1, static_cast<LONGLONG>(deadline - GetTickCount64()))));
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);  // paces the look; the focus or the deadline decide
    }
}

bool PressChords(HWND hwnd, std::initializer_list<std::initializer_list<WORD>> chords) {
    if (!BringToFront(hwnd)) return false;
    std::vector<INPUT> inputs;
    for (const auto& chord : chords) {
        for (WORD key : chord) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = key;
            inputs.push_back(in);
        }
        // Keys of a chord are pressed in order and released in reverse. For example, {VK_CONTROL,
        // 'O'} gives Ctrl down, O down, O up, Ctrl up.
        for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = *key;
            in.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(in);
        }
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

void SaveShot(const ClientPixels& p, const char* name) {
    char dir[MAX_PATH] = {};
    // Nothing is saved unless QE_SHOT_DIR is set.
    if (GetEnvironmentVariableA("QE_SHOT_DIR", dir, MAX_PATH) == 0) return;
    const std::string path = std::string(dir) + "\\" + name + ".bmp";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    // 24-bit rows are padded to 4 bytes, so width 5 takes 15 bytes and is rounded up to 16.
    const int rowBytes = (p.width * 3 + 3) & ~3;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * p.height;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    // The value spells "BM" in little-endian byte order.
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + imageBytes;
    ih.biSize = sizeof ih;
    ih.biWidth = p.width;
    // A positive height stores rows bottom-up, so the loop writes the last row first.
    ih.biHeight = p.height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    std::vector<uint8_t> row(rowBytes);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.argb[static_cast<size_t>(y) * p.width + x];
            // Blue, the low byte, comes first, followed by green and red.
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
}

std::optional<ClientPixels> RepeatUntilScreen(HWND hwnd, const std::function<void()>& input,
                                              const std::function<bool(const ClientPixels&)>& check,
                                              DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::optional<ClientPixels> last;
    do {
        input();
        // Each attempt lets the window handle the posted input before the capture.
        WaitUntilPostedMessagesHandled(hwnd, 10000);
        last = CaptureClientOnScreen(hwnd);
        if (last && check(*last)) return last;
        // Waits up to 50 ms, returning early when input arrives for this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    } while (GetTickCount64() < deadline);
    // The last failed capture is saved as "timed_out" when QE_SHOT_DIR is set.
    if (last) SaveShot(*last, "timed_out");
    return std::nullopt;
}

std::optional<ClientPixels> WaitForScreen(HWND hwnd, const std::function<bool(const ClientPixels&)>& check,
                                          DWORD timeoutMs) {
    // An empty input turns the loop into plain polling of the screen.
    return RepeatUntilScreen(hwnd, [] {}, check, timeoutMs);
}

std::optional<ClientPixels> WaitForStillScreen(HWND hwnd, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::optional<ClientPixels> last;
    for (;;) {
        WaitUntilPostedMessagesHandled(hwnd, timeoutMs);
        std::optional<ClientPixels> now = CaptureClientOnScreen(hwnd);
        // Returns when two captures in a row are identical, when a capture fails, or at the
        // deadline. On a time-out the latest capture is returned anyway.
        if (!now || (last && now->argb == last->argb) || GetTickCount64() >= deadline) return now;
        last = std::move(now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}
