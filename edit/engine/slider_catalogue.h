// The two constant tables behind a recipe's numbers: each slider's text key,
// label, range and section, and each section's key, label, main slider,
// further sliders and Auto button. Indices outside a table are clamped to its
// first or last row unless a function says otherwise.
#pragma once

#include <string_view>
#include <vector>

struct Recipe;

struct SliderSpec {
    const wchar_t* key;    // the recipe text key
    const wchar_t* label;  // Simplified Chinese; shown through SliderLabel
    float min;
    float max;
    int section;
};

const SliderSpec& SliderSpecAt(int slider);
// The slider's index for a recipe text key (exact, case-sensitive); -1 for none.
int SliderIndexOfKey(std::wstring_view key);
// The value clamped to the slider's range.
float ClampSliderValue(int slider, float value);

int SectionCount();
const wchar_t* SectionKey(int section);
// The untranslated Simplified Chinese label; SectionLabel shows it.
const wchar_t* SectionLabelText(int section);
int SectionMainSlider(int section);  // -1 for the curve section
// The further sliders in table order; empty for the curve and sharp sections
// and for any index outside the table (no clamping).
std::vector<int> SectionSliders(int section);
// Light, color, bw, wb and curve have Auto; every other value, negative ones too, has not.
bool SectionHasAuto(int section);
// Whether the section's values change anything (its off switch is not consulted).
bool SectionHasEdits(const Recipe& recipe, int section);

constexpr int kCurveSection = 4;

// Translated labels, for display only. A slider label is translated in the
// context of its key: three sliders share 强度 and three share 色调.
const wchar_t* SliderLabel(int slider);
const wchar_t* SectionLabel(int section);
// The built-in preset's label in the context "filter"; row 0 is 原始.
const wchar_t* FilterPresetLabel(int preset);
