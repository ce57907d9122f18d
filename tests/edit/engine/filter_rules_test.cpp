/*
 * Checks the name rules for saved filters and LUT files, and how a filter recipe is cut from a
 * photo's recipe and laid onto another. Each recipe result is compared through SameAs with a copy
 * edited by hand.
 */
#include "edit/engine/filter_rules.h"

#include "edit/engine/recipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FilterRules, FilterNames) {
    struct Case {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"暖色", true},           {L" padded ", true},         {std::wstring(200, L'x'), true},
        {L"", false},              {L"   ", false},             {L"\u3000", false},
        {std::wstring(201, L'x'), false},                       {L"a\tb", false},
        {L"a\rb", false},          {L"a\nb", false},
    };
    // The limit sits at 200 characters. Names made only of spaces fail, the ideographic space
    // U+3000 included, as do tab, CR and LF anywhere. The length in the failure message tells the
    // long cases apart.
    for (const Case& c : cases) EXPECT_EQ(IsValidFilterName(c.name), c.valid) << c.name.size();
}

// 234 x's plus ".cube" (239 characters) pass and 235 fail. The extension matches without case but
// must end the name, and ".cube" alone passes. ';' and '=' fail; they separate entries in recipe
// text such as lut=test.cube;lutamt=0.5. The NUL case is built with length 10 so the NUL stays in
// the string.
TEST(FilterRules, LutFileNames) {
    struct Case {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"test 2.cube", true},     {L"LOOK.CUBE", true},        {L"a.b.cube", true},
        {L"胶片.cube", true},       {L".cube", true},            {std::wstring(234, L'x') + L".cube", true},
        {std::wstring(235, L'x') + L".cube", false},             {L"", false},
        {L".", false},              {L"..", false},              {L"../evil.cube", false},
        {L"C:\\evil.cube", false},  {L"a/b.cube", false},        {L"x;exp=1.cube", false},
        {L"a=b.cube", false},       {L"a\t.cube", false},        {L"a\n.cube", false},
        {L"look.cub", false},       {L"look.cube.txt", false},   {L"look", false},
        {L"look.cu be", false},     {L"look. cube", false},      {L"look.cube ", false},
        {std::wstring(L"evil\0.cube", 10), false},
        // Device names, which Windows opens whatever the extension.
        {L"NUL.cube", false},       {L"con.cube", false},        {L"CON .cube", false},
        {L"aux.x.cube", false},     {L"PRN.cube", false},        {L"COM1.cube", false},
        {L"com0.cube", false},      {L"LPT9.cube", false},       {L"lpt\u00b9.cube", false},
        {L"COM\u00b3.cube", false}, {L"CONIN$.cube", false},     {L"conout$.cube", false},
        {L"CONSOLE.cube", true},    {L"COM10.cube", true},       {L"nul1.cube", true},
        {L"xcon.cube", true},       {L"COM\u00b4.cube", true},
    };
    // Device names match without case, on the part before the first dot and despite a trailing
    // space. Superscript 1 and 3 count as digits; U+00B4 does not.
    for (const Case& c : cases) EXPECT_EQ(IsValidLutFileName(c.name), c.valid) << c.name.size();
}

// Puts one value in every part of a recipe, so a test can see which parts a filter keeps.
Recipe WithEverything() {
    Recipe r;
    r.sliders[1] = 0.4f;
    r.sectionOff[2] = true;
    r.filter = 4;
    r.lut = L"a.cube";
    r.lutamt = 0.6f;
    r.rot = 1;
    r.flip = true;
    r.straight = 5;
    r.crop = {0.1f, 0.1f, 0.5f, 0.5f};
    r.aspect = 2;
    r.portrait = true;
    r.curves[1].AddPoint(0.5f, 0.7f);
    r.masks.resize(1);
    r.masks[0].kind = 1;
    return r;
}

TEST(FilterRules, FilterRecipeDropsGeometryAndMasks) {
    const Recipe source = WithEverything();
    const Recipe filter = MakeFilterRecipe(source);
    EXPECT_FALSE(filter.HasGeometry());
    EXPECT_EQ(filter.aspect, 0);
    EXPECT_FALSE(filter.portrait);
    EXPECT_TRUE(filter.masks.empty());
    // Only geometry and masks differ from the source: sliders, sections, filter, LUT and curves
    // pass through.
    Recipe expected = source;
    expected.ResetGeometry();
    expected.masks.clear();
    EXPECT_TRUE(filter.SameAs(expected));
}

TEST(FilterRules, ApplyingAFilterKeepsThePhotosGeometryAndMasks) {
    Recipe target = WithEverything();
    Recipe filter;
    filter.sliders[7] = -0.5f;
    filter.sectionOff[0] = true;
    filter.filter = 7;
    filter.curves[0].AddPoint(0.3f, 0.1f);
    filter.rot = 2;  // a filter's own geometry never travels
    filter.masks.resize(3);

    const Recipe before = target;
    ApplyFilterToRecipe(target, filter);
    // The result is the filter with the photo's geometry and masks. The filter's empty LUT
    // replaces the photo's and slider 1 returns to 0, so no other part of the photo survives.
    Recipe expected = filter;
    expected.rot = before.rot;
    expected.flip = before.flip;
    expected.straight = before.straight;
    expected.crop = before.crop;
    expected.aspect = before.aspect;
    expected.portrait = before.portrait;
    expected.masks = before.masks;
    EXPECT_TRUE(target.SameAs(expected));
    EXPECT_TRUE(target.lut.empty());
    EXPECT_EQ(target.sliders[1], 0.0f);

    // Applying a recipe to itself, with both arguments the same object, leaves it unchanged.
    ApplyFilterToRecipe(target, target);
    EXPECT_TRUE(target.SameAs(expected));
}

}  // namespace
