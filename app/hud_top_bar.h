// The left part of the viewer's top bar laid out against the toolbar: the
// bar fills from the right by priority (caption buttons, toolbar, position
// counter), and the file name with its marks takes what is left, elided with
// "…". The counter goes only when even it does not fit; nothing is ever drawn
// under another element. Pure: every width comes in measured.
#pragma once

#include <d2d1.h>

#include <functional>
#include <string>

#include "app/hud.h"

struct TopBarWidths {
    float toolbarLeft = 0;  // left edge of the leftmost toolbar button (client pixels)
    float counter = 0;      // the position text on one line
    float name = 0;         // the file name on one line
    float marks = 0;        // heart, label dot, stars or badge after the name, gap included; 0 without marks
    float ellipsis = 0;     // "…" in the file name's format
};

struct TopBarLayout {
    float right = 0;  // the left part ends here: 16 DIP before the toolbar
    bool counter = false;
    D2D1_RECT_F counterRect{};
    bool name = false;
    float nameLeft = 0;
    float nameRoom = 0;   // the width the name may take, its marks kept clear
    bool elided = false;  // the name is wider than its room
};
TopBarLayout LayoutTopBar(const TopBarWidths& widths, float scale);

// The text when measure says it fits room; else its longest start followed by
// "…" that fits (a surrogate pair is never split); empty when not even one
// character with "…" fits.
std::wstring ElideToWidth(const std::wstring& text, float room,
                          const std::function<float(const std::wstring&)>& measure);

// How far the marks reach past their start (x0 + name width in
// LayoutTopBarMarks), their 16 DIP gap included; rejectTextWidth is the
// measured badge text. 0 without marks.
float TopBarMarksWidth(bool favorite, bool labelHasColor, int rating, float rejectTextWidth, float scale);
