// Looking at and talking to another process's top-level window: finding it by
// process and class, reading its state, copying its client pixels, and sending
// the messages a user or a second program would.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChildProcess;

// Top-level windows of one class (hidden ones included); pid 0 means any process.
std::vector<HWND> TopLevelWindows(const wchar_t* className, DWORD pid);
// A viewer window of another run is open: the single-instance rule would hand
// a test's starts to it, so the tests that start the viewer refuse to run.
bool AnotherViewerIsOpen();
inline constexpr char kAnotherViewerOpen[] =
    "a \"Velisk\" window of some other run is open; the single-instance rule would hand this test's starts to it";
// Posts one wheel message of `notches` (negative: toward the user) with the
// pointer at client point (x, y), in the screen coordinates the system uses.
void PostWheel(HWND hwnd, int x, int y, int notches);
// Types keys as the keyboard would (each pair: virtual key, down), into the
// foreground window; true when the system took all of them.
bool SendKeys(std::initializer_list<std::pair<WORD, bool>> keys);
// Makes the window the foreground one and waits (up to timeoutMs) until its
// thread has taken the activation and the keyboard focus: keys typed before
// that reach no one. False when it never did.
bool BringToFront(HWND hwnd, DWORD timeoutMs = 5000);
// Brings the window to the front and types each chord: its keys down in order,
// then up in reverse (e.g. {{VK_CONTROL, 'Z'}}).
bool PressChords(HWND hwnd, std::initializer_list<std::initializer_list<WORD>> chords);

// Waits until the child owns a visible top-level window of the class. Returns it,
// or null with *failure saying why: the child ended first (with its exit code), or
// the time-out passed (and whether a hidden window of the class existed).
HWND WaitForWindow(const ChildProcess& child, const wchar_t* className, DWORD timeoutMs,
                   std::wstring* failure);

struct WindowState {
    std::wstring className;
    std::wstring title;
    RECT windowRect{};      // GetWindowRect, screen pixels
    RECT clientRect{};      // GetClientRect
    bool visible = false;
    bool zoomed = false;    // maximised
    bool iconic = false;    // minimised
    LONG_PTR style = 0;
    RECT monitorRect{};     // the full rectangle of the window's monitor
};
WindowState ReadWindowState(HWND hwnd);
// Polls the window's title until it equals the expected one; returns the last title seen.
std::wstring WaitForTitle(HWND hwnd, const std::wstring& expected, DWORD timeoutMs);

int Width(const RECT& r);
int Height(const RECT& r);
std::wstring RectText(const RECT& r);   // "(left, top)-(right, bottom) W x H"
bool SameRect(const RECT& a, const RECT& b);

// Pixels of the client area, top-down rows of 0xAARRGGBB values, read with BitBlt
// from the window's own device context. Under Wine this sees what a Direct2D window
// render target presented (PrintWindow does not), though it may lag the latest
// EndDraw by a moment: poll when waiting for a change.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};
std::optional<ClientPixels> CaptureClient(HWND hwnd);
// The same area as the screen shows it: over a Direct2D swap chain under Wine the
// window's own device context may read back black, the screen does not.
std::optional<ClientPixels> CaptureClientOnScreen(HWND hwnd);
// Writes the pixels as an opaque PNG (to look at a screen a test saw); COM must be initialised.
bool SaveClientPng(const ClientPixels& pixels, const std::wstring& path);
// Mean luma 0..255 (Rec. 601 weights) of the pixels.
double MeanLuma(const ClientPixels& pixels);
// How long the screen helpers wait by default for the window to show something.
inline constexpr DWORD kScreenWaitMs = 10000;
// The screen shows a Direct2D frame a moment after the window painted it:
// captures (each after the posted messages are handled) until the client area
// passes the check; nothing when the time is up (the last look is then saved
// as "timed_out").
std::optional<ClientPixels> WaitForScreen(HWND hwnd, const std::function<bool(const ClientPixels&)>& check,
                                          DWORD timeoutMs = kScreenWaitMs);
// Gives an input that may be dropped, and gives it again before each look until
// the screen shows its effect: for inputs whose repetition changes nothing once
// taken (a wheel that scrolls to the end), at a moment the program rightly
// swallows input (a card fading out takes all of it). Nothing when the time is
// up (the last look is then saved as "timed_out").
std::optional<ClientPixels> RepeatUntilScreen(HWND hwnd, const std::function<void()>& input,
                                              const std::function<bool(const ClientPixels&)>& check,
                                              DWORD timeoutMs = kScreenWaitMs);
// Captures (each after the posted messages are handled) until two looks in a
// row are the same, so fades have settled; the last look when the time is up.
std::optional<ClientPixels> WaitForStillScreen(HWND hwnd, DWORD timeoutMs);
// Saves the pixels as "<name>.bmp" in the folder QE_SHOT_DIR names, to be
// looked at; nothing without it.
void SaveShot(const ClientPixels& pixels, const char* name);

// Posts the viewer's probe message (WM_PROBE) to its window after whatever this
// test posted before, and waits for the answer: then every one of those messages
// has been handled and the frame painted. False when no answer came within the
// time-out (the window is gone, hung, or not the viewer's).
bool WaitUntilPostedMessagesHandled(HWND hwnd, DWORD timeoutMs);

// WM_COPYDATA through SendMessageTimeoutW (SMTO_ABORTIFHUNG): the window
// procedure's result, or nothing when the send failed or timed out.
std::optional<LRESULT> SendCopyData(HWND hwnd, ULONG_PTR tag, const void* data, DWORD bytes,
                                    DWORD timeoutMs);

