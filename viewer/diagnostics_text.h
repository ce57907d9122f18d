// The text of the diagnostics overlay (Ctrl+Shift+T): position and file, how
// the photo on screen was decoded and how long it took, start-up and page-turn
// timings, the zoom and a line of key hints. The frame painter draws it.
#pragma once

#include <string>

#include "photo/image.h"

// The diagnostics text of the viewer's state right now.
std::wstring BuildDiagnosticsText();
// The value rounded to a whole number ("%.0f").
std::wstring ZoomPercentText(double value);

// --- Pure seam ---

struct DiagnosticsInput {
    int current = -1;              // -1: no photo
    int count = 0;
    std::wstring fileName;         // of the current photo
    const Image* image = nullptr;  // the image on screen
    const Image* screen = nullptr; // the screen-size image beside a full one, or null
    bool shownIsFull = false;
    double startupMs = -1;
    double lastNavMs = -1;
    bool lastNavHit = false;
    double shownScale = 1;         // the fit scale when fitted, else the zoom
};
std::wstring DiagnosticsText(const DiagnosticsInput& in);
