/*
 * Maps each window message the running slideshow sees to one SlideshowInput class in a single
 * switch, with no state and no side effects. The caller decides what each class does.
 */
#include "viewer/slideshow_input.h"

#include "base/messages.h"

SlideshowInput ClassifySlideshowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE:
    case WM_COPYDATA:
    case WM_DROPFILES: return SlideshowInput::StopAndPassOn;
    // Only a cursor request over the client area belongs to the slideshow; over the frame or
    // borders the window keeps setting its own cursor.
    case WM_SETCURSOR: return LOWORD(lParam) == HTCLIENT ? SlideshowInput::SetCursor : SlideshowInput::PassOn;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return SlideshowInput::Swallow;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return SlideshowInput::Key;
    case WM_SYSCOMMAND: {
        // The low four bits of a system command are used by the system, so they are masked off
        // before comparing. SC_KEYMENU is the Alt or F10 menu key, and swallowing the screensaver
        // and monitor-power commands keeps them from running during the show.
        const WPARAM command = wParam & 0xFFF0;
        return command == SC_KEYMENU || command == SC_SCREENSAVE || command == SC_MONITORPOWER
                   ? SlideshowInput::Swallow
                   : SlideshowInput::PassOn;
    }
    case WM_MOUSEMOVE: return SlideshowInput::MouseMove;
    case WM_LBUTTONDOWN: return SlideshowInput::LeftDown;
    case WM_LBUTTONUP: return SlideshowInput::LeftUp;
    // Right clicks belong to the slideshow too: a right button let through would
    // open the viewer's context menu over the running show.
    case WM_CONTEXTMENU:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return SlideshowInput::OnlyInput;
    case WM_DECODED:
    case WM_THUMB_READY: return SlideshowInput::Decoded;
    case WM_FOLDER_CHANGED: return SlideshowInput::FolderChanged;
    default: return SlideshowInput::PassOn;
    }
}
