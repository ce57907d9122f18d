// The adjust tab: the ten recipe sections as foldable groups with their
// switches, Auto buttons and slider rows, and the slider row the filters tab
// and the mask rows share. Painting registers the hit regions the panel's
// press dispatch acts on; the section switch and Auto change the working
// recipe as one undo step each. UI thread only; the pieces that need neither
// device nor session are the pure functions at the end.
#pragma once

#include <windows.h>
#include <d2d1_1.h>

#include <cstddef>
#include <string>
#include <vector>

#include "edit/panel/edit_session.h"

constexpr int kLutAmountSlider = 35;

// One slider row in rect: label (none when null), track, filled span, thumb
// and value; registers 200 + slider with the track as its aux span.
void DrawSliderRow(int slider, const D2D1_RECT_F& rect, const wchar_t* label, float alpha, bool disabled);
// The width, in pixels, of the label column every labelled row shares.
float SliderLabelColumnWidth();
// The fold chevron: pointing down when expanded, right when folded.
void DrawSectionChevron(D2D1_POINT_2F centre, bool expanded, float alpha);
// Auto of the section into the working recipe, without an undo step of its own.
void AutoSection(int section);

// --- Pure seams ---

// A row's value text: "80%" for the LUT amount, whole degrees for the angle
// sliders, else two decimals with a value closer to 0 than 0.005 shown as 0,
// which is also when the text is dimmed.
struct SliderValueLabel {
    std::wstring text;
    bool dim = false;
};
SliderValueLabel SliderValueText(int slider, float value);
// Hue, tint hue, motion angle and emboss direction.
bool IsAngleSlider(int slider);
// The shared label column for the widest label: 6 wider, never below 38 (pixels at scale).
float LabelColumnFor(float widestLabel, float scale);
// The regions appended from index `from` on, cut at a fold's clip bottom:
// those starting at or below it go, the rest end there at the latest.
void TrimRegionsToClip(std::vector<HitRegion>& regions, size_t from, float clipBottom);
