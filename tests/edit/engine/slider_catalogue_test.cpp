/*
 * Checks the slider and section tables of the catalogue row by row. For sliders that means key,
 * label, range and owning section; for sections, key, label, main slider, further sliders and
 * whether the section has an auto action. It also checks that the two tables agree, how indices
 * outside the tables are handled, that labels follow the UI language set by ScopedUiLanguage, and
 * when SectionHasEdits reports a section as changed.
 */
#include "edit/engine/slider_catalogue.h"

#include "edit/engine/recipe.h"
#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(SliderCatalogue, SliderTableRowByRow) {
    struct Row {
        const wchar_t* key;
        const wchar_t* label;
        float min, max;
        int section;
    } rows[kSliderCount] = {
        {L"light", L"光效", -1, 1, 0},        {L"exp", L"曝光", -2, 2, 0},           {L"hi", L"高光", -1, 1, 0},
        {L"sh", L"阴影", -1, 1, 0},           {L"bri", L"亮度", -1, 1, 0},           {L"con", L"对比度", -1, 1, 0},
        {L"blk", L"黑点", -1, 1, 0},          {L"color", L"颜色", -1, 1, 1},         {L"sat", L"饱和度", -1, 1, 1},
        {L"vib", L"自然饱和度", -1, 1, 1},    {L"cast", L"色偏", -1, 1, 1},          {L"bw", L"强度", 0, 1, 2},
        {L"bwtone", L"色调", -1, 1, 2},       {L"bwneu", L"中性灰", -1, 1, 2},       {L"temp", L"色温", -1, 1, 3},
        {L"tint", L"色调", -1, 1, 3},         {L"sharp", L"强度", 0, 1, 5},          {L"vig", L"强度", -1, 1, 6},
        {L"vigr", L"半径", -1, 1, 6},         {L"gamma", L"伽马", -1, 1, 0},         {L"hue", L"色相", -180, 180, 1},
        {L"tintamt", L"着色", 0, 1, 1},       {L"tinthue", L"色调", 0, 360, 1},      {L"lensdist", L"畸变", -1, 1, 7},
        {L"persph", L"水平", -1, 1, 7},       {L"perspv", L"垂直", -1, 1, 7},        {L"blur", L"高斯", 0, 1, 8},
        {L"motion", L"动感", 0, 1, 8},        {L"motionangle", L"角度", -180, 180, 8}, {L"sepia", L"棕褐", 0, 1, 9},
        {L"invert", L"反相", 0, 1, 9},        {L"poster", L"分色", 0, 1, 9},         {L"emboss", L"浮雕", 0, 1, 9},
        {L"embossangle", L"方向", 0, 360, 9}, {L"edges", L"描边", 0, 1, 9},
    };
    for (int i = 0; i < kSliderCount; ++i) {
        const SliderSpec& entry = SliderSpecAt(i);
        EXPECT_EQ(std::wstring(entry.key), rows[i].key) << i;
        EXPECT_EQ(std::wstring(entry.label), rows[i].label) << i;
        EXPECT_EQ(entry.min, rows[i].min) << i;
        EXPECT_EQ(entry.max, rows[i].max) << i;
        EXPECT_EQ(entry.section, rows[i].section) << i;
        // The key lookup must return the same row, so no two keys collide.
        EXPECT_EQ(SliderIndexOfKey(rows[i].key), i);
    }
    // SliderSpecAt clamps its index into the table, so -3 gives the first row and 40 the last.
    EXPECT_EQ(std::wstring(SliderSpecAt(-3).key), L"light");
    EXPECT_EQ(std::wstring(SliderSpecAt(40).key), L"edges");
    // Lookup is by exact, case-sensitive key; neither a different case nor a prefix matches.
    EXPECT_EQ(SliderIndexOfKey(L"EXP"), -1);
    EXPECT_EQ(SliderIndexOfKey(L"ex"), -1);
}

TEST(SliderCatalogue, SectionTableRowByRow) {
    struct Row {
        const wchar_t* key;
        const wchar_t* label;
        int main;
        std::vector<int> further;
        bool hasAuto;
    } rows[kSectionCount] = {
        {L"light", L"光效", 0, {1, 2, 3, 4, 5, 6, 19}, true},
        {L"color", L"颜色", 7, {8, 9, 10, 20, 21, 22}, true},
        {L"bw", L"黑白", 11, {12, 13}, true},
        {L"wb", L"白平衡", 14, {15}, true},
        {L"curve", L"曲线", -1, {}, true},
        {L"sharp", L"锐化", 16, {}, false},
        {L"vig", L"暗角", 17, {18}, false},
        {L"lens", L"镜头校正", 23, {24, 25}, false},
        {L"blur", L"模糊", 26, {27, 28}, false},
        {L"style", L"风格效果", 29, {30, 31, 32, 33, 34}, false},
    };
    ASSERT_EQ(SectionCount(), 10);
    for (int s = 0; s < kSectionCount; ++s) {
        EXPECT_EQ(std::wstring(SectionKey(s)), rows[s].key) << s;
        EXPECT_EQ(std::wstring(SectionLabelText(s)), rows[s].label) << s;
        EXPECT_EQ(SectionMainSlider(s), rows[s].main) << s;
        EXPECT_EQ(SectionSliders(s), rows[s].further) << s;
        EXPECT_EQ(SectionHasAuto(s), rows[s].hasAuto) << s;
        // The main and further sliders are exactly the sliders naming this section.
        std::vector<int> named;
        for (int i = 0; i < kSliderCount; ++i) {
            if (SliderSpecAt(i).section == s) named.push_back(i);
        }
        std::vector<int> listed = rows[s].further;
        // Worked for bw: main 11 plus further {12, 13} sorts to {11, 12, 13}, the rows whose
        // section is 2.
        if (rows[s].main >= 0) listed.insert(listed.begin(), rows[s].main);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(named, listed) << s;
    }
}

TEST(SliderCatalogue, OutsideIndicesClampOrGiveNothing) {
    // SectionSliders gives nothing for sections without sliders and for indices outside 0..9.
    EXPECT_TRUE(SectionSliders(4).empty());
    EXPECT_TRUE(SectionSliders(12).empty());
    EXPECT_TRUE(SectionSliders(-1).empty());
    EXPECT_EQ(SectionMainSlider(4), -1);
    // SectionMainSlider clamps instead: 12 gives style's 29 and -5 gives light's 0.
    EXPECT_EQ(SectionMainSlider(12), 29);
    EXPECT_EQ(SectionMainSlider(-5), 0);
    // SectionHasAuto is false outside the table rather than clamped.
    EXPECT_FALSE(SectionHasAuto(-1));
    EXPECT_FALSE(SectionHasAuto(10));
    // SectionKey clamps like SectionMainSlider.
    EXPECT_EQ(std::wstring(SectionKey(99)), L"style");
    // ClampSliderValue uses each slider's own range: tinthue 0..360, bw 0..1.
    EXPECT_EQ(ClampSliderValue(22, 400.0f), 360.0f);
    EXPECT_EQ(ClampSliderValue(11, -0.5f), 0.0f);
}

TEST(SliderCatalogue, LabelsGoThroughTheTranslation) {
    {
        ScopedUiLanguage simplified(kUiSimplified);
        EXPECT_EQ(std::wstring(SliderLabel(22)), L"色调");
        EXPECT_EQ(std::wstring(SectionLabel(-2)), L"光效");
        EXPECT_EQ(std::wstring(FilterPresetLabel(0)), L"原始");
    }
    ScopedUiLanguage english(kUiEnglish);
    // Every label has an English text; the shared Chinese labels part by context.
    const auto english_text = [](const wchar_t* text) {
        for (const wchar_t* c = text; *c; ++c) {
            // Any code point from U+2E80 up, where the CJK blocks begin, means the label was not
            // translated.
            if (*c >= 0x2E80) return false;
        }
        return true;
    };
    for (int i = 0; i < kSliderCount; ++i) EXPECT_TRUE(english_text(SliderLabel(i))) << SliderSpecAt(i).key;
    for (int s = 0; s < kSectionCount; ++s) EXPECT_TRUE(english_text(SectionLabel(s))) << SectionKey(s);
    for (int p = 0; p < 10; ++p) EXPECT_TRUE(english_text(FilterPresetLabel(p))) << p;
    EXPECT_EQ(std::wstring(SliderLabel(22)), L"Tint Hue");
    EXPECT_EQ(std::wstring(SliderLabel(15)), L"Tint");
    // The colour section's cast and the white balance's tint once both read "Tint".
    EXPECT_EQ(std::wstring(SliderLabel(10)), L"Color Cast");
    EXPECT_EQ(std::wstring(FilterPresetLabel(9)), L"Noir");
    // Section 2 must not share the Noir preset's English text.
    EXPECT_NE(std::wstring(SectionLabel(2)), L"Noir");
}

TEST(SliderCatalogue, SectionHasEditsLooksAtItsOwnValues) {
    Recipe recipe;
    recipe.sliders[13] = -0.3f;  // bwneu alone
    EXPECT_TRUE(SectionHasEdits(recipe, 2));
    EXPECT_FALSE(SectionHasEdits(recipe, 0));
    // sectionOff does not change the answer; only values are looked at.
    recipe.sectionOff[2] = true;  // the switch does not hide the values
    EXPECT_TRUE(SectionHasEdits(recipe, 2));

    Recipe faint;
    faint.sliders[11] = 0.0004f;
    // 0.0004 on bw counts as no edit, so values this close to the default are treated as
    // untouched.
    EXPECT_FALSE(SectionHasEdits(faint, 2));
    faint.sliders[19] = 0.2f;  // gamma belongs to light
    EXPECT_TRUE(SectionHasEdits(faint, 0));
    // Section indices outside 0..9 report no edits.
    EXPECT_FALSE(SectionHasEdits(faint, -1));
    EXPECT_FALSE(SectionHasEdits(faint, 10));

    Recipe curved;
    EXPECT_FALSE(SectionHasEdits(curved, kCurveSection));
    // A third point between the end points is an edit; the curve section looks at the curves, not
    // at sliders.
    curved.curves[3].count = 3;
    curved.curves[3].x = {0, 0.5f, 1};
    curved.curves[3].y = {0, 0.6f, 1};
    EXPECT_TRUE(SectionHasEdits(curved, kCurveSection));
    EXPECT_FALSE(SectionHasEdits(curved, 5));
}

}  // namespace
