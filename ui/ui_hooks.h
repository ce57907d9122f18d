// What the UI kit asks of the window it lives in. The kit sits below the
// viewer and the shell, so it reaches them only through these pointers; the
// shell sets every one at start-up. The defaults stand for a run without a
// main window: no window, scale 1, nowhere to draw, and nothing to tell.
#pragma once

#include <string>

#include "ui/draw.h"

struct UiHooks {
    // The main window's handle, text factory, scale and motion setting.
    UiHost (*host)() = [] { return UiHost{}; };
    // The main window's render target and brushes (unless drawing is redirected).
    UiSurface (*surface)() = [] { return UiSurface{}; };
    // (Re)arms the window's animation timer: a card, menu or toast is fading.
    void (*startAnimationTimer)() = [] {};
    // The pointer moved to a client point while a card or menu held the input,
    // so the screens below still know where it is when the kit closes.
    void (*pointerMoved)(int x, int y) = [](int, int) {};
    // Ends every drag of the screens below: a card, menu or overlay opened over them.
    void (*endDrags)() = [] {};
    // Shows a one-line toast in the main window.
    void (*showToast)(const std::wstring& text) = [](const std::wstring&) {};
    // The same for a failure, kept long enough to read what failed and why.
    void (*showFailureToast)(const std::wstring& text) = [](const std::wstring&) {};
};
UiHooks& TheUiHooks();
