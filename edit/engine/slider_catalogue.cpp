/*
 * Holds the constant slider and section tables and answers every lookup on them. Row i of kSliders
 * belongs to recipe.sliders[i], and its last field names a row of kSections, whose main and
 * further entries are slider indices back into kSliders. Most lookups by index clamp to the first
 * or last row; SectionSliders, SectionHasAuto and SectionHasEdits instead treat an outside index
 * as empty, false or matching nothing. SectionHasEdits counts a slider as edited above 0.0005, the
 * same threshold below which RecipeToString leaves a slider out.
 */
#include "edit/engine/slider_catalogue.h"

#include "edit/engine/recipe.h"

#include <algorithm>
#include <cmath>

namespace {

// Row i is the recipe's sliders[i]; the order is part of the stored text.
constexpr SliderSpec kSliders[kSliderCount] = {
    {L"light", L"光效", -1, 1, 0},          {L"exp", L"曝光", -2, 2, 0},
    {L"hi", L"高光", -1, 1, 0},             {L"sh", L"阴影", -1, 1, 0},
    {L"bri", L"亮度", -1, 1, 0},            {L"con", L"对比度", -1, 1, 0},
    {L"blk", L"黑点", -1, 1, 0},            {L"color", L"颜色", -1, 1, 1},
    {L"sat", L"饱和度", -1, 1, 1},          {L"vib", L"自然饱和度", -1, 1, 1},
    {L"cast", L"色偏", -1, 1, 1},           {L"bw", L"强度", 0, 1, 2},
    {L"bwtone", L"色调", -1, 1, 2},         {L"bwneu", L"中性灰", -1, 1, 2},
    {L"temp", L"色温", -1, 1, 3},           {L"tint", L"色调", -1, 1, 3},
    {L"sharp", L"强度", 0, 1, 5},           {L"vig", L"强度", -1, 1, 6},
    {L"vigr", L"半径", -1, 1, 6},           {L"gamma", L"伽马", -1, 1, 0},
    {L"hue", L"色相", -180, 180, 1},        {L"tintamt", L"着色", 0, 1, 1},
    {L"tinthue", L"色调", 0, 360, 1},       {L"lensdist", L"畸变", -1, 1, 7},
    {L"persph", L"水平", -1, 1, 7},         {L"perspv", L"垂直", -1, 1, 7},
    {L"blur", L"高斯", 0, 1, 8},            {L"motion", L"动感", 0, 1, 8},
    {L"motionangle", L"角度", -180, 180, 8}, {L"sepia", L"棕褐", 0, 1, 9},
    {L"invert", L"反相", 0, 1, 9},          {L"poster", L"分色", 0, 1, 9},
    {L"emboss", L"浮雕", 0, 1, 9},          {L"embossangle", L"方向", 0, 360, 9},
    {L"edges", L"描边", 0, 1, 9},
};

// mainSlider is a kSliders index, or -1 when the section has none; only the first furtherCount
// entries of further are used, so further can hold at most seven sliders.
struct SectionSpec {
    const wchar_t* key;
    const wchar_t* label;
    int mainSlider;
    int further[7];
    int furtherCount;
    bool hasAuto;
};

// Row order gives the section index, so the curve row must stay at index 4 to match kCurveSection.
// Each key is also what an "off=" list in recipe text names, which makes it part of the stored
// text.
constexpr SectionSpec kSections[kSectionCount] = {
    {L"light", L"光效", 0, {1, 2, 3, 4, 5, 6, 19}, 7, true},
    {L"color", L"颜色", 7, {8, 9, 10, 20, 21, 22}, 6, true},
    {L"bw", L"黑白", 11, {12, 13}, 2, true},
    {L"wb", L"白平衡", 14, {15}, 1, true},
    {L"curve", L"曲线", -1, {}, 0, true},
    {L"sharp", L"锐化", 16, {}, 0, false},
    {L"vig", L"暗角", 17, {18}, 1, false},
    {L"lens", L"镜头校正", 23, {24, 25}, 2, false},
    {L"blur", L"模糊", 26, {27, 28}, 2, false},
    {L"style", L"风格效果", 29, {30, 31, 32, 33, 34}, 5, false},
};

// Clamps the index, so -3 reads row 0 ("light") and 99 reads the last row ("style").
const SectionSpec& SectionAt(int section) { return kSections[std::clamp(section, 0, kSectionCount - 1)]; }

}  // namespace

const SliderSpec& SliderSpecAt(int slider) { return kSliders[std::clamp(slider, 0, kSliderCount - 1)]; }

// Linear scan that returns the first row whose key matches exactly.
int SliderIndexOfKey(std::wstring_view key) {
    for (int i = 0; i < kSliderCount; ++i) {
        if (key == kSliders[i].key) return i;
    }
    return -1;
}

// An outside index takes the clamped row's range; for example, hue (index 20) turns -200 into
// -180.
float ClampSliderValue(int slider, float value) {
    const SliderSpec& entry = SliderSpecAt(slider);
    return std::clamp(value, entry.min, entry.max);
}

int SectionCount() { return kSectionCount; }

const wchar_t* SectionKey(int section) { return SectionAt(section).key; }

const wchar_t* SectionLabelText(int section) { return SectionAt(section).label; }

int SectionMainSlider(int section) { return SectionAt(section).mainSlider; }

// Copies the first furtherCount entries; the curve and sharp rows have none, so they give an empty
// vector.
std::vector<int> SectionSliders(int section) {
    if (section < 0 || section >= kSectionCount) return {};
    const SectionSpec& entry = kSections[section];
    return std::vector<int>(entry.further, entry.further + entry.furtherCount);
}

bool SectionHasAuto(int section) { return section >= 0 && section < kSectionCount && kSections[section].hasAuto; }

// An index outside the table matches no slider's section, so it yields false.
bool SectionHasEdits(const Recipe& recipe, int section) {
    if (section == kCurveSection) {
        for (const ToneCurve& curve : recipe.curves) {
            if (!curve.IsIdentity()) return true;
        }
        return false;
    }
    for (int i = 0; i < kSliderCount; ++i) {
        if (kSliders[i].section == section && std::fabs(recipe.sliders[i]) > 0.0005) return true;
    }
    return false;
}
