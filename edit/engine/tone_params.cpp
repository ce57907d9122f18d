/*
 * Builds the effective ToneParams from a Recipe's sliders. The light and color macro sliders add
 * weighted shares to the finer values, a section's sliders count only while that section is on,
 * and a built-in preset row is added last. The Slider and Section enums index recipe.sliders and
 * recipe.sectionOff.
 */
#include "edit/engine/tone_params.h"

#include "edit/engine/recipe.h"

#include <algorithm>

namespace {

// Columns: exposure, highlights, shadows, brightness, contrast, blacks,
// saturation, vibrance, temperature, tint, bw, bwTone, -, bwWarmth, -, -, -, -.
constexpr FilterPreset kPresets[kFilterPresetCount] = {
    {L"", L"原始", {}},
    {L"vivid", L"鲜明", {0, -0.1f, 0.1f, 0, 0.12f, 0, 0.22f, 0.25f, 0, 0, 0, 0, 0, 0}},
    {L"vividwarm", L"鲜明暖色", {0, -0.1f, 0.1f, 0, 0.12f, 0, 0.2f, 0.25f, 0.25f, 0, 0, 0, 0, 0}},
    {L"vividcool", L"鲜明冷色", {0, -0.1f, 0.1f, 0, 0.12f, 0, 0.2f, 0.25f, -0.25f, 0, 0, 0, 0, 0}},
    {L"dramatic", L"戏剧", {-0.15f, -0.35f, 0.2f, 0, 0.35f, 0, -0.3f, 0, 0, 0, 0, 0, 0, 0}},
    {L"dramaticwarm", L"戏剧暖色", {-0.15f, -0.35f, 0.2f, 0, 0.35f, 0, -0.2f, 0, 0.3f, 0, 0, 0, 0, 0}},
    {L"dramaticcool", L"戏剧冷色", {-0.15f, -0.35f, 0.2f, 0, 0.35f, 0, -0.2f, 0, -0.3f, 0, 0, 0, 0, 0}},
    {L"mono", L"单色", {0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {L"silvertone", L"银色调", {0, 0, 0, 0.1f, 0.15f, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f}},
    {L"noir", L"黑白", {0, 0, 0, 0, 0.45f, 0.2f, 0, 0, 0, 0, 1, 0.2f, 0, 0}},
};

enum Slider {
    kLight = 0, kExp, kHi, kSh, kBri, kCon, kBlk, kColor, kSat, kVib, kCast, kBw, kBwTone, kBwNeu, kTemp, kTint,
    kSharp, kVig, kVigR,
};
enum Section { kLightSection = 0, kColorSection, kBwSection, kWbSection, kSharpSection = 5, kVigSection };

}  // namespace

// Any out-of-range index clamps, so -1 gives row 0.
const FilterPreset& FilterPresetAt(int preset) { return kPresets[std::clamp(preset, 0, kFilterPresetCount - 1)]; }

int FilterPresetOfKey(std::wstring_view key) {
    for (int p = 0; p < kFilterPresetCount; ++p) {
        if (key == kPresets[p].key) return p;
    }
    return -1;
}

ToneParams EffectiveTone(const Recipe& recipe) {
    ToneParams t;
    const auto& s = recipe.sliders;
    const auto on = [&](int section) { return !recipe.sectionOff[section]; };
    if (on(kLightSection)) {
        const float light = s[kLight];
        t.exposure = 0.6f * light + s[kExp];
        // Light 0.5 gives exposure 0.3, highlights -0.15 and shadows 0.175; light -0.5 gives
        // highlights -0.05 and shadows -0.1. Each value also adds its own slider.
        t.highlights = light * (light > 0 ? -0.3f : 0.1f) + s[kHi];
        t.shadows = light * (light > 0 ? 0.35f : 0.2f) + s[kSh];
        t.brightness = 0.2f * light + s[kBri];
        t.contrast = s[kCon];
        t.blacks = s[kBlk];
    }
    if (on(kColorSection)) {
        t.saturation = 0.5f * s[kColor] + s[kSat];
        t.vibrance = 0.4f * s[kColor] + s[kVib];
        // Cast sets temperature here, and the white-balance section adds its own slider below, so
        // the two sum.
        t.temperature = 0.5f * s[kCast];
    }
    // A bw slider at or below 0 leaves bwTone and bwNeutral at 0 as well.
    if (on(kBwSection) && s[kBw] > 0) {
        t.bw = s[kBw];
        t.bwTone = s[kBwTone];
        t.bwNeutral = s[kBwNeu];
    }
    if (on(kWbSection)) {
        t.temperature += s[kTemp];
        t.tint = s[kTint];
    }
    if (on(kSharpSection)) t.sharpen = s[kSharp];
    if (on(kVigSection)) {
        t.vignette = s[kVig];
        t.vignetteRadius = s[kVigR];
    }
    // The preset acts even where its section is switched off: "mono" stays
    // black and white with the bw section off.
    if (recipe.lut.empty() && recipe.filter >= 1 && recipe.filter < kFilterPresetCount) {
        // Applies only without a LUT and for rows 1 to 9. Columns 0 to 9 add to the first ten
        // fields in table order, column 10 can only raise bw, column 11 adds to bwTone and column
        // 13 replaces bwWarmth.
        const float* p = kPresets[recipe.filter].values;
        float* add[] = {&t.exposure, &t.highlights, &t.shadows,     &t.brightness, &t.contrast,
                        &t.blacks,   &t.saturation, &t.vibrance,    &t.temperature, &t.tint};
        for (int c = 0; c < 10; ++c) *add[c] += p[c];
        t.bw = std::max(t.bw, p[10]);
        t.bwTone += p[11];
        t.bwWarmth = p[13];
    }
    return t;
}
