// What the editing engine asks of the window above it. The engine sits below
// the UI kit and the shell, so it reaches them only through these pointers;
// the shell sets every one at start-up. The defaults stand for a run without
// a main window: nothing to post to, show or repaint.
#pragma once

#include <windows.h>

#include <string>

struct IDWriteFactory;

struct EditHooks {
    // The main window, or null when there is none. Asked on the UI thread only;
    // a background save posts its end to the handle it was given.
    HWND (*mainWindow)() = [] { return HWND{}; };
    // Shows a one-line toast in the main window.
    void (*showToast)(const std::wstring& text) = [](const std::wstring&) {};
    // The same for a failure, kept long enough to read.
    void (*showFailureToast)(const std::wstring& text) = [](const std::wstring&) {};
    // The shown photo may look different now.
    void (*repaint)() = [] {};
    // The family to draw text of the UI face in: the face itself where it is
    // installed, else the UI kit's stand-in (the kit owns the font choice).
    std::wstring (*resolveUiFamily)(IDWriteFactory* factory, const std::wstring& uiFace) =
        [](IDWriteFactory*, const std::wstring& uiFace) { return uiFace; };
};
EditHooks& TheEditHooks();
