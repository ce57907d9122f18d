// The recipe folded into the 17 tone numbers of the effect graph's main chain:
// the macro sliders light and color spread over the sliders they drive,
// switched-off sections left out, and the built-in filter preset added.
#pragma once

#include <string_view>

struct Recipe;

struct ToneParams {
    float exposure = 0;
    float highlights = 0;
    float shadows = 0;
    float brightness = 0;
    float contrast = 0;
    float blacks = 0;
    float saturation = 0;
    float vibrance = 0;
    float temperature = 0;
    float tint = 0;
    float bw = 0;
    float bwTone = 0;
    float bwNeutral = 0;
    float bwWarmth = 0;
    float sharpen = 0;
    float vignette = 0;
    float vignetteRadius = 0;
};

constexpr int kFilterPresetCount = 10;  // row 0 stands for no preset

// One built-in filter: its recipe text key, its Simplified Chinese label (shown
// through FilterPresetLabel) and 18 columns added to the tone numbers; columns
// 12 and 14 to 17 are unused.
struct FilterPreset {
    const wchar_t* key;
    const wchar_t* label;
    float values[18];
};

// Row p of the preset table, p clamped to 0..9.
const FilterPreset& FilterPresetAt(int preset);
// The preset whose key equals the text exactly; -1 for none.
int FilterPresetOfKey(std::wstring_view key);

ToneParams EffectiveTone(const Recipe& recipe);
