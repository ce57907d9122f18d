// Application messages posted to the main window and the main window's timer ids.
// Workers never touch UI state: they post one of these and the window reads the
// component's state under its lock.
#pragma once

#include <windows.h>

constexpr UINT WM_DECODED = WM_APP + 1;             // wParam index, lParam a DecodedKind
constexpr UINT WM_START_GPU = WM_APP + 2;           // switch from the GDI first frame to Direct2D
constexpr UINT WM_THUMB_READY = WM_APP + 3;         // wParam index of a strip thumbnail
constexpr UINT WM_FOLDER_CHANGED = WM_APP + 4;
constexpr UINT WM_LIBRARY_CHANGED = WM_APP + 10;
constexpr UINT WM_LIBRARY_THUMB_READY = WM_APP + 11;
constexpr UINT WM_IMPORT_RESULT = WM_APP + 12;      // wParam generation, lParam heap result (receiver frees)
constexpr UINT WM_CARD_KEY = WM_APP + 13;           // wParam 1 Enter, 0 Esc
constexpr UINT WM_TOAST = WM_APP + 14;              // wParam 1 progress, lParam heap std::wstring (receiver frees)
constexpr UINT WM_FILES_MOVED = WM_APP + 15;        // lParam heap list of moves (receiver frees)
constexpr UINT WM_PASTE_DONE = WM_APP + 25;
constexpr UINT WM_SIMILAR_PROGRESS = WM_APP + 30;
// Posted by a test program after its input, wParam the id of the thread to answer,
// lParam a token. Posted messages are handled in order, so when the window gets it
// everything posted before has been handled; it paints what is pending and posts
// the same message with the same token back to that thread.
constexpr UINT WM_PROBE = WM_APP + 40;
// Posted by the effect renderer's hook from a worker: events wait to be written to the timing log.
constexpr UINT WM_EFFECT_EVENTS = WM_APP + 46;

// Which image of the index WM_DECODED announces; the receiver fetches it from the pool.
enum class DecodedKind : LPARAM {
    Preview = 0,  // the preview cache's image: a screen-size preview or its sharp decode
    Full = 1,     // the on-demand full-resolution image
    Compare = 2,  // the compare slot's image
};
constexpr LPARAM DecodedKindParam(DecodedKind kind) { return static_cast<LPARAM>(kind); }
constexpr DecodedKind DecodedKindOf(LPARAM lParam) { return static_cast<DecodedKind>(lParam); }

constexpr UINT_PTR TIMER_START_GPU = 1;
constexpr UINT_PTR TIMER_ANIMATION = 2;
constexpr UINT_PTR TIMER_CHROME_IDLE = 3;
constexpr UINT_PTR TIMER_FOLDER_REFRESH = 4;
constexpr UINT_PTR TIMER_STRIP_REPAINT = 5;
constexpr UINT_PTR TIMER_CURSOR_HIDE = 6;
constexpr UINT_PTR TIMER_SLIDESHOW = 7;
constexpr UINT_PTR TIMER_TILE_FADE = 9;
constexpr UINT_PTR TIMER_EDGE_FADE = 12;

// The single-instance hand-off: WM_COPYDATA with this tag and a NUL-terminated path.
constexpr ULONG_PTR kCopyDataTag = 0x5145;
