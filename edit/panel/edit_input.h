// The pure halves of the panel's input: the keyboard map and the slider
// arithmetic, free of the window and the session so they can be tested as
// tables.
#pragma once

#include <windows.h>

enum class EditKey {
    kNone,         // handled, does nothing
    kDeleteMask,
    kDone,
    kCancel,
    kAdjustTab,
    kFiltersTab,
    kCropTab,
    kCopyEdits,
    kShowOriginal,  // M held
    kUndo,
    kRedo,
    kShortcuts,
    kFullscreen,
};

// What a key down does in edit mode. While a drag runs only M is looked at.
EditKey EditKeyFor(WPARAM key, bool ctrl, bool shift, bool repeat, bool dragging);

// A slider's value for the pointer at x: relative to the press when the knob
// was grabbed (fine), else the track position; clamped to min..max and snapped
// to 0 within 1.2 % of the range.
float SliderValueAt(float min, float max, float trackLeft, float trackRight, int x, bool fine, int pressX,
                    float pressValue);
// The knob's x for a value on the track.
float SliderKnobX(float min, float max, float trackLeft, float trackRight, float value);
// The range of slider k (0..34 the recipe's sliders, 35 the LUT strength).
void SliderRange(int slider, float& min, float& max);
