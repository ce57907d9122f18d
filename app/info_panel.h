// The info panel: a dark panel 320 DIP wide that slides in from the right and
// lists what is known about the photo marks act on: file, rating and label,
// favourite, date, camera and lens, exposure, size, file size, paired RAW
// files, colour space and display profile. Drawn in every state of the chrome.
// Rows that do not fit under the title scroll with the wheel over the panel,
// with a fade and a chevron at the edge that cuts rows off.
// UI thread only; the rows and their texts come from a pure function.
#pragma once

#include <d2d1_1.h>

#include <string>
#include <vector>

#include "photo/image.h"
#include "photo/photo_entry.h"

// Draws the panel while infoPanelT > 0.
void PaintInfoPanel(double width, double height);
// A wheel turn with the pointer at client x: scrolls the rows when the pointer
// is over the open panel and its rows do not fit; false leaves the wheel to the
// viewer's own rules.
bool InfoPanelTakeWheel(int x, int wheelDelta);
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

// Where the rows scroll: from 108 DIP (8 DIP above the first row, under the
// title, which stays) to the bottom of the window.
struct InfoPanelScroll {
    float clipTop = 0;       // pixels
    float rowsTop = 0;       // first row at offset 0, pixels
    double contentHeight = 0;  // the rows and the space above them, pixels
    double visibleHeight = 0;
};
InfoPanelScroll InfoPanelScrollArea(const std::vector<InfoPanelRow>& rows, double height, float scale);
// The wheel belongs to the panel only while it is open (more than half slid
// in), the pointer is over it and its rows overflow.
bool InfoPanelOwnsWheel(bool open, double t, int x, double width, float scale, double maxOffset);
