/*
 * Checks how EffectiveTone turns a Recipe's sliders, section switches and filter preset into the
 * flat ToneParams the renderer reads, and checks the preset table. Macro sliders add into several
 * tone fields, and a switched-off section adds nothing. The preset adds on top of what the
 * sections give, and a recipe carrying a LUT, or naming no preset in the table, gives all zeros.
 * Lookup by key and by index is also checked against the printed table.
 */
#include "edit/engine/tone_params.h"

#include "edit/engine/recipe.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Positions in Recipe::sliders that these tests set; slider indexes the tests don't use are left
// unnamed.
enum { kLight = 0, kExp = 1, kBri = 4, kCon = 5, kBlk = 6, kColor = 7, kCast = 10, kBw = 11, kBwTone = 12,
       kTemp = 14 };

// Packs the 17 fields in a fixed order, so a test can check that every one is zero in a loop.
std::array<float, 17> Fields(const ToneParams& t) {
    return {t.exposure, t.highlights, t.shadows,  t.brightness, t.contrast, t.blacks,   t.saturation, t.vibrance,
            t.temperature, t.tint,     t.bw,       t.bwTone,     t.bwNeutral, t.bwWarmth, t.sharpen,    t.vignette,
            t.vignetteRadius};
}

TEST(ToneParams, MacroSlidersSpreadOverTheirSliders) {
    Recipe up;
    up.sliders[kLight] = 1;
    ToneParams t = EffectiveTone(up);
    EXPECT_FLOAT_EQ(t.exposure, 0.6f);
    EXPECT_FLOAT_EQ(t.highlights, -0.3f);
    EXPECT_FLOAT_EQ(t.shadows, 0.35f);
    EXPECT_FLOAT_EQ(t.brightness, 0.2f);

    // A negative Light does not mirror a positive one: with Exp at 0.5, Light -1 adds -0.6 to
    // exposure, giving -0.1, but adds only -0.1 to highlights.
    Recipe down;
    down.sliders[kLight] = -1;
    down.sliders[kExp] = 0.5f;
    t = EffectiveTone(down);
    EXPECT_FLOAT_EQ(t.exposure, -0.1f);
    EXPECT_FLOAT_EQ(t.highlights, -0.1f);
    EXPECT_FLOAT_EQ(t.shadows, -0.2f);
    EXPECT_FLOAT_EQ(t.brightness, -0.2f);

    Recipe color;
    color.sliders[kColor] = 1;
    t = EffectiveTone(color);
    EXPECT_FLOAT_EQ(t.saturation, 0.5f);
    EXPECT_FLOAT_EQ(t.vibrance, 0.4f);
    EXPECT_FLOAT_EQ(t.temperature, 0.0f);
}

// Cast = 1 alone gives temperature 0.5, so with white balance off only Cast's share is left; with
// color off only the Temp slider's 0.2 is left.
TEST(ToneParams, SwitchedOffSectionsDropOut) {
    Recipe cast;
    cast.sliders[kCast] = 1;
    cast.sliders[kTemp] = 0.2f;
    cast.sectionOff[3] = true;  // wb
    EXPECT_FLOAT_EQ(EffectiveTone(cast).temperature, 0.5f);
    cast.sectionOff[3] = false;
    cast.sectionOff[1] = true;  // color
    EXPECT_FLOAT_EQ(EffectiveTone(cast).temperature, 0.2f);

    // With bw left at zero, a tone setting alone yields a bwTone of 0.
    Recipe tone;
    tone.sliders[kBwTone] = 0.5f;
    EXPECT_FLOAT_EQ(EffectiveTone(tone).bwTone, 0.0f);

    Recipe all;
    for (int i = 0; i < kSliderCount; ++i) all.sliders[i] = 0.5f;
    all.sectionOff.fill(true);
    const ToneParams off = EffectiveTone(all);
    for (int f = 0; f < 17; ++f) EXPECT_EQ(Fields(off)[f], 0.0f) << f;
}

// The noir preset adds to the slider values: contrast 0.1 becomes 0.55, blacks -0.1 becomes 0.1,
// and bwTone 0.3 becomes 0.5.
TEST(ToneParams, PresetsAddAfterTheSections) {
    Recipe noir;
    noir.filter = 9;
    noir.sliders[kBw] = 0.4f;
    noir.sliders[kCon] = 0.1f;
    noir.sliders[kBlk] = -0.1f;
    noir.sliders[kBwTone] = 0.3f;
    ToneParams t = EffectiveTone(noir);
    EXPECT_FLOAT_EQ(t.bw, 1.0f);
    EXPECT_FLOAT_EQ(t.contrast, 0.55f);
    EXPECT_FLOAT_EQ(t.blacks, 0.1f);
    EXPECT_FLOAT_EQ(t.bwTone, 0.5f);

    Recipe silver;
    silver.filter = 8;
    silver.sliders[kBri] = 0.2f;
    t = EffectiveTone(silver);
    EXPECT_FLOAT_EQ(t.bwWarmth, 0.5f);
    EXPECT_FLOAT_EQ(t.brightness, 0.3f);

    Recipe mono;
    mono.filter = 7;
    // The preset still applies while a section is switched off.
    mono.sectionOff[2] = true;
    EXPECT_FLOAT_EQ(EffectiveTone(mono).bw, 1.0f);

    // Key 0 is the empty preset, and 10 and -1 fall outside the table; all three must leave every
    // field at zero.
    for (int filter : {0, 10, -1}) {
        Recipe none;
        none.filter = filter;
        const ToneParams zero = EffectiveTone(none);
        for (int f = 0; f < 17; ++f) EXPECT_EQ(Fields(zero)[f], 0.0f) << filter;
    }
    // A LUT in the recipe drops the preset even though filter 2 is set.
    Recipe withLut;
    withLut.filter = 2;
    withLut.lut = L"look.cube";
    const ToneParams lut = EffectiveTone(withLut);
    for (int f = 0; f < 17; ++f) EXPECT_EQ(Fields(lut)[f], 0.0f) << f;
}

TEST(ToneParams, PresetTableAsPrinted) {
    const wchar_t* keys[kFilterPresetCount] = {L"",         L"vivid",        L"vividwarm",    L"vividcool",
                                               L"dramatic", L"dramaticwarm", L"dramaticcool", L"mono",
                                               L"silvertone", L"noir"};
    // Each key must map to its index and back, and the cells checked here are zero in every
    // preset.
    for (int p = 0; p < kFilterPresetCount; ++p) {
        EXPECT_EQ(std::wstring(FilterPresetAt(p).key), keys[p]);
        EXPECT_EQ(FilterPresetOfKey(keys[p]), p);
        for (int c : {12, 14, 15, 16, 17}) EXPECT_EQ(FilterPresetAt(p).values[c], 0.0f);
    }
    // Key lookup is case-sensitive.
    EXPECT_EQ(FilterPresetOfKey(L"Vivid"), -1);
    EXPECT_EQ(std::wstring(FilterPresetAt(0).label), L"原始");
    // An index past the table still returns an entry whose label can be read.
    EXPECT_EQ(std::wstring(FilterPresetAt(99).label), L"黑白");
    // The cells are the floats nearest the printed decimals.
    EXPECT_EQ(FilterPresetAt(1).values[6], 0.22f);
    EXPECT_EQ(FilterPresetAt(5).values[0], -0.15f);
    EXPECT_EQ(FilterPresetAt(6).values[8], -0.3f);
    EXPECT_EQ(FilterPresetAt(9).values[4], 0.45f);
}

}  // namespace
