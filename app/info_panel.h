// The info panel: a dark panel 320 DIP wide that slides in from the right and
// lists what is known about the photo marks act on: file, rating and label,
// favourite, date, camera and lens, exposure, size, file size, paired RAW
// files, colour space and display profile. Drawn in every state of the chrome.
// UI thread only; the rows and their texts come from a pure function.
#pragma once

#include <d2d1_1.h>

#include <string>
#include <vector>

#include "photo/image.h"
#include "photo/photo_entry.h"

// Draws the panel while infoPanelT > 0.
void PaintInfoPanel(double width, double height);
// The value with that many decimals, trailing zeros after the decimal point
// removed, and the point when nothing follows it: 2.0 → "2".
std::wstring FormatTrimmed(double value, int decimals);

// --- Pure seams ---

// Left edge of the panel at slide progress t (eased).
float InfoPanelLeft(double width, double t, float scale);

struct InfoPanelRow {
    std::wstring label;
    std::wstring value;
    int stars = 0;  // 1..5: the rating row drawn as stars, value (the label text) beside them
};
struct InfoPanelFacts {
    const PhotoEntry* entry = nullptr;  // null: no photo, only the title
    const Image* image = nullptr;       // null or not ok: only the file row
    bool favorite = false;
    std::wstring displayProfile;
    bool colorManagement = true;
};
// The rows under the title, in order, rows without a value left out.
std::vector<InfoPanelRow> InfoPanelRows(const InfoPanelFacts& facts);
