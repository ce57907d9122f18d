// Fixed-size text boxes and the measurement that says whether a translated
// text fits its box. Each screen keeps one table of its boxes (the key of the
// text, the slot it is drawn in, the room it has); the painters draw from the
// table and a unit test measures every row of every table in all three UI
// languages, so a translation that does not fit fails there rather than on a
// user's screen. UI thread only.
#pragma once

#include <cstdint>
#include <string>

struct TextBox {
    const wchar_t* key = nullptr;  // translation key (Tr), or the text of TrCtx with a context
    int slot = 0;                  // text slot (ui/text_formats.h)
    float width = 0;               // DIPs the text may take on a line
    int lines = 1;                 // more than 1: wrapped at width, this many lines fit
    const wchar_t* arg = nullptr;  // the widest value "{0}" is filled with (TrF)
    int64_t count = -1;            // 0 or more: a count message (TrN) at this count
    const wchar_t* context = nullptr;  // TrCtx(context, key)
};

// The text the box shows in the current language.
std::wstring TextBoxText(const TextBox& box);

// Room a text needs in a slot, in pixels at the current display scale: its
// width on one line, or with a wrapping width the widest line, the number of
// lines and their height. All zero when it cannot be measured. A wrapped line
// may still be wider than the wrapping width when a run of the text offers no
// place to break: DirectWrite under Wine never breaks inside a word.
struct TextNeed {
    float width = 0;
    int lines = 0;
    float height = 0;
};
TextNeed MeasureTextNeed(const std::wstring& text, int slot, float wrapWidth = 0);

// A text wrapped at wrapWidth pixels onto at most maxLines lines no wider than
// wrapWidth, in the slot's font with word wrapping on. The text as shown has a
// zero-width space after each path separator ('\' and '/'), so a long path
// wraps there, and between the characters of any run still too wide for a
// line on its own. What needs more lines is cut at its end with "…", never at
// its start. No lines when it cannot be measured.
struct WrappedText {
    std::wstring text;  // as shown: whole, or its longest start that fits with "…"
    TextNeed need;      // of the text as shown: widest line, lines, height
};
WrappedText WrapTextInLines(const std::wstring& text, int slot, float wrapWidth, int maxLines);

// The box's text fits: one line within the width, or a wrapped text within its
// lines. A text that could not be measured does not fit.
bool TextBoxFits(const TextBox& box);
// The box's text was measured and is too wide (or takes too many lines): what
// a painter asks before it grows a box, keeping its usual layout when no text
// can be measured.
bool TextBoxOverflows(const TextBox& box);
