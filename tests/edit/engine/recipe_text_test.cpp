/*
 * Checks the text form of an edit recipe. ParseRecipe reads semicolon-separated key=value items
 * into a Recipe. ParseRecipeText gives the same Recipe and also reports whether any text went
 * unread. RecipeToString, MaskToString, FormatParam and AppendKeyValue write the text back. The
 * cases cover clamping into range, refusal of malformed or non-finite numbers, keys and names that
 * must match exactly, curve point groups, masks, a decimal-comma locale and the write-then-read
 * round trip.
 */
#include "edit/engine/recipe_text.h"

#include "edit/engine/slider_catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Slider indices used below; they match rows 1, 5, 11 and 22 of the slider table checked in
// slider_catalogue_test.cpp.
enum { kExp = 1, kCon = 5, kBw = 11, kTintHue = 22 };

using Points = std::vector<std::pair<float, float>>;

// Copies only the first count points of a curve, so that EXPECT_EQ compares whole curves and
// ignores stale entries past count.
Points PointsOf(const ToneCurve& curve) {
    Points points;
    for (int i = 0; i < curve.count; ++i) points.emplace_back(curve.x[i], curve.y[i]);
    return points;
}

TEST(RecipeText, EmptyTextAndDefaultRecipeMeet) {
    EXPECT_EQ(RecipeToString(Recipe{}), L"");
    EXPECT_TRUE(ParseRecipe(L"").SameAs(Recipe{}));
    // Empty pieces, a piece with no key and a lone word all read as nothing, so each of these
    // texts gives the default recipe.
    EXPECT_TRUE(ParseRecipe(L";;=;x;exp").SameAs(Recipe{}));
}

TEST(RecipeText, SliderItemsAreClampedAndExact) {
    struct Case {
        const wchar_t* text;
        float exp;
    } cases[] = {
        {L"exp=5", 2.0f},          {L"exp=-9", -2.0f},      {L"exp=abc", 0.0f},    {L"exp=1e39", 0.0f},
        {L"exp=-1e39", 0.0f},      {L"exp=nan", 0.0f},      {L"exp=inf", 0.0f},    {L"EXP=0.5", 0.0f},
        {L" exp =0.5", 0.5f},      {L"exp= 0.5x", 0.5f},    {L"exp=+.25", 0.25f},  {L"exp=1e-400", 0.0f},
        {L"exp=0x1p-1", 0.5f},     {L"exp=0,5", 0.0f},      {L"exp=--1", 0.0f},    {L"exp=1;exp=-0.5", -0.5f},
        {L"\u3000exp\t=1", 1.0f},  {L"exp==1", 0.0f},
    };
    // Numbers in range are kept and larger ones are clamped to exp's -2..2, so 5 gives 2. Anything
    // not readable as a finite float leaves the default 0, including 1e39, nan, inf, a decimal
    // comma, a doubled sign and a doubled '='. Keys are case-sensitive, but white space around
    // them is skipped, U+3000 included. Leading white space and trailing junk around a number
    // still give the number, hex floats are read, and the last item for a key wins.
    for (const Case& c : cases) EXPECT_EQ(ParseRecipe(c.text).sliders[kExp], c.exp) << c.text;
}

TEST(RecipeText, SectionSwitchesAreWholeElements) {
    // off= takes a comma list of section keys (0 is light and 2 is bw here). Each element must
    // match a key exactly, so " bw", "Light" and "bwx" set nothing.
    const Recipe two = ParseRecipe(L"off=light,bw");
    EXPECT_TRUE(two.sectionOff[0]);
    EXPECT_FALSE(two.sectionOff[1]);
    EXPECT_TRUE(two.sectionOff[2]);
    const Recipe spaced = ParseRecipe(L"off=light, bw");
    EXPECT_TRUE(spaced.sectionOff[0]);
    EXPECT_FALSE(spaced.sectionOff[2]);
    EXPECT_FALSE(ParseRecipe(L"off=Light,bwx,,").sectionOff[0]);
    // The written list keeps the section order and joins the keys with commas, with no spaces.
    EXPECT_EQ(RecipeToString(two), L"off=light,bw");
}

TEST(RecipeText, FilterAndLut) {
    const Recipe both = ParseRecipe(L"filter=vivid;lut=a.cube");
    EXPECT_EQ(both.filter, 0);
    EXPECT_EQ(both.lut, L"a.cube");
    EXPECT_EQ(both.lutamt, 1.0f);
    EXPECT_EQ(ParseRecipe(L"filter=Vivid").filter, 0);
    EXPECT_EQ(ParseRecipe(L"filter=noir").filter, 9);
    // A later unknown filter name does not undo the earlier valid one; index 9 stays.
    EXPECT_EQ(ParseRecipe(L"filter=noir;filter=bogus").filter, 9);
    // A lut name holding a path step or a reserved device name is refused and leaves lut empty.
    EXPECT_EQ(ParseRecipe(L"lut=../evil.cube").lut, L"");
    EXPECT_EQ(ParseRecipe(L"lut=NUL.cube").lut, L"");
    // lutamt is clamped into 0..1, so 3 gives 1 and -3 gives 0.
    EXPECT_EQ(ParseRecipe(L"lut=look.cube;lutamt=3").lutamt, 1.0f);
    EXPECT_EQ(ParseRecipe(L"lut=look.cube;lutamt=-3").lutamt, 0.0f);

    Recipe refused;
    refused.filter = 3;
    refused.lut = L"x;exp=1.cube";
    // A lut name containing ';' makes the writer return empty text for the whole recipe, so the
    // valid filter item is lost too.
    EXPECT_EQ(RecipeToString(refused), L"");
    Recipe preset;
    preset.filter = 3;
    EXPECT_EQ(RecipeToString(preset), L"filter=vividcool");
    Recipe lut;
    lut.lut = L"test 2.cube";
    lut.lutamt = 0.4f;
    EXPECT_EQ(RecipeToString(lut), L"lut=test 2.cube;lutamt=0.4");
    Recipe amountOnly;
    amountOnly.lutamt = 0.4f;
    // lutamt is written only together with a lut, so reading it back gives the default 1 again.
    EXPECT_EQ(RecipeToString(amountOnly), L"");
    EXPECT_EQ(ParseRecipe(RecipeToString(amountOnly)).lutamt, 1.0f);
}

TEST(RecipeText, TurnsFlipStraightAndAspect) {
    struct Case {
        const wchar_t* text;
        int rot;
        bool flip;
        float straight;
        int aspect;
        bool portrait;
    } cases[] = {
        {L"rot=-1", 3, false, 0, 0, false},     {L"rot=6", 2, false, 0, 0, false},
        {L"rot=99999999999", 3, false, 0, 0, false},
        {L"flip=0", 0, false, 0, 0, false},     {L"flip=2", 0, true, 0, 0, false},
        {L"flip=x", 0, false, 0, 0, false},     {L"straight=50", 0, false, 45, 0, false},
        {L"straight=-7.5", 0, false, -7.5f, 0, false},
        {L"aspect=9", 0, false, 0, 5, false},   {L"aspect=-2", 0, false, 0, 0, false},
        {L"aspect=3p", 0, false, 0, 3, true},   {L"aspect=p4", 0, false, 0, 0, true},
    };
    // rot is reduced modulo 4 into 0..3, even beyond int range: 99999999999 = 4 × 24999999999 + 3
    // gives 3. Any nonzero flip is true, straight is clamped to ±45, and aspect is clamped into
    // 0..5. A 'p' marks portrait, and "p4" still sets portrait while the aspect stays 0.
    for (const Case& c : cases) {
        const Recipe r = ParseRecipe(c.text);
        EXPECT_EQ(r.rot, c.rot) << c.text;
        EXPECT_EQ(r.flip, c.flip) << c.text;
        EXPECT_EQ(r.straight, c.straight) << c.text;
        EXPECT_EQ(r.aspect, c.aspect) << c.text;
        EXPECT_EQ(r.portrait, c.portrait) << c.text;
    }
    Recipe portraitOnly;
    portraitOnly.portrait = true;
    // Portrait alone changes nothing, so nothing is written.
    EXPECT_EQ(RecipeToString(portraitOnly), L"");
    Recipe geometry;
    geometry.rot = 1;
    geometry.flip = true;
    geometry.straight = -2.5f;
    geometry.aspect = 4;
    geometry.portrait = true;
    // Geometry items come out in this order, with portrait appended to the aspect number.
    EXPECT_EQ(RecipeToString(geometry), L"rot=1;flip=1;straight=-2.5;aspect=4p");
}

TEST(RecipeText, CropIsReadWholeFiniteAndClamped) {
    struct Case {
        const wchar_t* text;
        std::array<float, 4> crop;
    } cases[] = {
        {L"crop=0.5,0.5,0.8,0.8", {1.0f - 0.8f, 1.0f - 0.8f, 0.8f, 0.8f}},
        {L"crop=0.1,0.2,0.3,0.4", {0.1f, 0.2f, 0.3f, 0.4f}},
        {L"crop=-1,0, 0.005,2", {0.0f, 0.0f, 0.01f, 1.0f}},
        {L"crop=0,0,0.0005,1", {0, 0, 1, 1}},
        {L"crop=0.1,0.1,0.5", {0, 0, 1, 1}},
        {L"crop=0.1 ,0.1,0.5,0.5", {0, 0, 1, 1}},
        {L"crop=nan,0,1,1", {0, 0, 1, 1}},
        {L"crop=0,0,inf,1", {0, 0, 1, 1}},
        {L"crop=0,0,1e39,1", {0, 0, 1, 1}},
        {L"crop=0,0,0.5,-nan", {0, 0, 1, 1}},
    };
    // A crop that runs past the edge is moved back inside: 0.5 + 0.8 exceeds 1, so the origin
    // becomes 1 - 0.8 = 0.2. Negative origins become 0 and sizes above 1 become 1. A size of 0.005
    // is raised to 0.01, but 0.0005 refuses the whole crop. Fewer than four values, a space before
    // a comma, nan, inf and float overflow also refuse it, which leaves the full frame {0, 0, 1,
    // 1}.
    for (const Case& c : cases) EXPECT_EQ(ParseRecipe(c.text).crop, c.crop) << c.text;
}

TEST(RecipeText, CurveGroupsReadPointsUntilTheNextKey) {
    // Curves 0 to 3 are rgb, r, g and b; end points (0, 0) and (1, 1) are added around the points
    // read.
    EXPECT_EQ(PointsOf(ParseRecipe(L"curve_r=0.5,0.7").curves[1]), (Points{{0, 0}, {0.5f, 0.7f}, {1, 1}}));
    const Recipe plain = ParseRecipe(L"curve_rgb=0,0;0.5,0.7;1,1");
    const Recipe leadingEmpty = ParseRecipe(L"curve_rgb=;0,0;0.5,0.7;1,1");
    EXPECT_EQ(PointsOf(plain.curves[0]), (Points{{0, 0}, {0.5f, 0.7f}, {1, 1}}));
    EXPECT_EQ(PointsOf(leadingEmpty.curves[0]), PointsOf(plain.curves[0]));
    // A point piece after another item belongs to no curve.
    EXPECT_EQ(ParseRecipe(L"curve_g=0.2,0.3;exp=1;0.6,0.9").curves[2].count, 3);
    // An untouched curve holds just its two end points, so the stray point piece after the mask
    // added nothing.
    EXPECT_EQ(ParseRecipe(L"mask=rad,0,0,1,1,0,0,0;0.5,0.9").curves[0].count, 2);
    // Malformed points are dropped: space before the comma, not finite, one number.
    EXPECT_EQ(PointsOf(ParseRecipe(L"curve_b=0.3 ,0.9;0.4,nan;0.5;0.6, 0.2").curves[3]),
              (Points{{0, 0}, {0.6f, 0.2f}, {1, 1}}));
    // A second group under the same key replaces the first.
    EXPECT_EQ(PointsOf(ParseRecipe(L"curve_r=0.2,0.8;curve_r=0.4,0.1").curves[1]),
              (Points{{0, 0}, {0.4f, 0.1f}, {1, 1}}));

    std::wstring twenty = L"curve_b=";
    // std::to_wstring writes six decimals, for example 0.040000, which the reader accepts.
    for (int i = 0; i < 20; ++i) twenty += (i ? L";" : L"") + std::to_wstring(0.04 * (i + 1)) + L",0.5";
    const ToneCurve kept = ParseRecipe(twenty).curves[3];
    // The first 16 points (0.04 to 0.64) were read; (0, 0) and (1, 1) were added,
    // then two middle points went to keep 16.
    EXPECT_EQ(kept.count, 16);
    EXPECT_FLOAT_EQ(kept.x[14], 0.64f);
    EXPECT_EQ(kept.x[15], 1.0f);

    Recipe written;
    written.curves[0] = plain.curves[0];
    // The written curve lists every stored point, end points included.
    EXPECT_EQ(RecipeToString(written), L"curve_rgb=0,0;0.5,0.7;1,1");
}

TEST(RecipeText, MaskItems) {
    LocalMask mask;
    // Fields are the kind name, six geometry values and the invert flag, then optionally eight
    // amounts; amounts left out read as zero.
    EXPECT_TRUE(ParseMask(L"lin,0.1,0.2,0.3,0.4,5,6,1", mask));
    EXPECT_EQ(mask.kind, 1);
    EXPECT_TRUE(mask.invert);
    EXPECT_EQ(mask.geom[5], 6.0f);  // the linear mask's unused values keep their range
    EXPECT_EQ(mask.amount, (std::array<float, 8>{}));

    // Too few values, a wrong-case kind, a space after the kind, empty text and an unknown kind
    // all fail.
    for (const wchar_t* text : {L"lin,1,2", L"LIN,0,0,1,1,0,0,0", L"rad ,0,0,1,1,0,0,0", L"", L"box,0,0,1,1,0,0,0"}) {
        mask.kind = 5;
        EXPECT_FALSE(ParseMask(text, mask)) << text;
        // A failed parse resets kind to 0 even though it was 5 before the call.
        EXPECT_EQ(mask.kind, 0) << text;
    }

    // The radial geometry is clamped to 10, -10, 360 and 1, and amounts to ±1; the eighth amount's
    // -1 becomes 0. Values past the eighth amount do not make the call fail.
    EXPECT_TRUE(ParseMask(L"rad,20,-20,0.3,0.2,400,3,0,2,-2,0.5,0,0,0,0,-1,9,9", mask));
    EXPECT_EQ(mask.kind, 2);
    EXPECT_EQ(mask.geom, (std::array<float, 6>{10, -10, 0.3f, 0.2f, 360, 1}));
    EXPECT_EQ(mask.amount, (std::array<float, 8>{1, -1, 0.5f, 0, 0, 0, 0, 0}));
    // An angle of 120 is already in range and is kept; -0.5 in the sixth place is raised to 0.
    EXPECT_TRUE(ParseMask(L"rad,0,0,1,1,120,-0.5,0", mask));
    EXPECT_EQ(mask.geom[4], 120.0f);
    EXPECT_EQ(mask.geom[5], 0.0f);

    const std::wstring example = L"rad,0.5,0.5,0.3,0.2,30,0.5,0,0.2,0,0,0,0,0,0,0";
    ASSERT_TRUE(ParseMask(example, mask));
    // Mask text written back is identical, both alone and as a mask= item.
    EXPECT_EQ(MaskToString(mask), example);
    EXPECT_EQ(RecipeToString(ParseRecipe(L"mask=" + example)), L"mask=" + example);

    std::wstring many;
    for (int i = 0; i < 40; ++i) AppendKeyValue(many, L"mask", L"lin,0,0,1,1,0,0,0");
    // Only the first 32 masks are kept.
    EXPECT_EQ(ParseRecipe(many).masks.size(), 32u);

    Recipe empties;
    empties.masks.resize(2);
    // Masks of kind 0 are not written.
    EXPECT_EQ(RecipeToString(empties), L"");
}

// A store that writes back what it read must know when text was left unread;
// a value clamped into its range, white space and empty pieces lose nothing.
TEST(RecipeText, TextLeftUnreadIsReportedForEveryKindOfItem) {
    const std::wstring mask = L"mask=rad,0.5,0.5,0.3,0.2,30,0.5,0,0.2,0,0,0,0,0,0,0";
    std::wstring masks33;
    // 33 masks, one more than the 32 kept.
    for (int i = 0; i < 33; ++i) AppendKeyValue(masks33, L"mask", L"lin,0,0,1,1,0,0,0");
    std::wstring points17 = L"curve_b=0,0";
    // Seventeen points from (0, 0) to (1, 0.5), one more than a curve keeps.
    for (int i = 1; i < 17; ++i) points17 += L";" + std::to_wstring(i / 16.0) + L",0.5";
    const struct Case {
        std::wstring text;
        bool dropped;
    } cases[] = {
        {L"", false},
        {L";;exp=0.5; ;", false},
        {L" exp = 0.5 ", false},
        {L"exp=9;straight=-90;lutamt=3;aspect=9p;rot=-5;flip=2", false},  // clamped or taken modulo
        {L"exp=0;sat=0", false},                                          // the identity
        {L"exp=1e-400", false},                                           // a number too small for a float
        {L"grain=0.8", true},
        {L"EXP=0.5", true},
        {L"=0.5", true},
        {L"loose", true},
        {L"exp=", true},
        {L"exp=abc", true},
        {L"exp=0.5x", true},
        {L"exp=1e39", true},
        {L"exp=nan", true},
        {L"rot=1.5", true},
        {L"flip=yes", true},
        {L"aspect=3p", false},
        {L"aspect=3q", true},
        {L"off=light,bw", false},
        {L"off=light, bw", true},
        {L"off=", true},
        {L"filter=vivid", false},
        {L"filter=Vivid", true},
        {L"lut=look.cube;lutamt=0.5", false},
        {L"lut=../evil.cube", true},
        {L"crop=0.5,0.5,0.8,0.8", false},  // moved into the photo
        {L"crop=0.1,0.1,0.5", true},
        {L"crop=0,0,0.0005,1", true},
        {L"crop=0.1,0.1,0.5,0.5,0.2", true},
        {L"curve_rgb=;0,0;0.5,0.7;1,1", false},
        {L"curve_rgb=0,0;0.5,0.7;1,1;", false},
        {L"curve_r=0.5,0.7x", true},
        {L"curve_r=0.5;0.6,0.7", true},
        {L"curve_r=0.4,nan", true},
        {points17, true},
        {mask, false},
        {mask + L",0.5", true},
        {L"mask=lin,1,2", true},
        {L"mask=rad,0,0,1,1,0,0,x", true},
        {L"mask=rad,0,0,1,1,0,abc,0", true},
        {L"mask=rad,0,0,1,1,0,0,0;0.5,0.9", true},
        {L"mask=rad,20,-20,0.3,0.2,400,3,0,2", false},  // clamped
        {masks33, true},
    };
    for (const Case& c : cases) {
        const ParsedRecipe parsed = ParseRecipeText(c.text);
        EXPECT_EQ(parsed.droppedText, c.dropped) << c.text;
        // The flag adds information only; the recipe must equal ParseRecipe's result for the same
        // text.
        EXPECT_TRUE(parsed.recipe.SameAs(ParseRecipe(c.text))) << c.text;
    }
}

TEST(RecipeText, NumbersHaveFixedBytes) {
    struct Case {
        float value;
        const wchar_t* text;
    } cases[] = {
        {0.0f, L"0"},         {0.5f, L"0.5"},      {-0.25f, L"-0.25"},   {1.0f / 3, L"0.3333"},
        {359.96f, L"360"},    {12346.0f, L"1.235e+04"}, {0.00001f, L"1e-05"}, {-0.000123456f, L"-0.0001235"},
        {100.0f, L"100"},     {0.12f, L"0.12"},
    };
    // FormatParam writes four significant digits with the shortest form, so 1/3 gives 0.3333,
    // 359.96 rounds to 360 and 12346 switches to exponent form.
    for (const Case& c : cases) EXPECT_EQ(FormatParam(c.value), c.text) << c.text;
    LocalMask mask;
    mask.kind = 1;
    mask.geom = {0.123456f, 1.0f / 3, -2.5f, 0, 0, 0};
    // Mask values get five significant digits instead, and all fifteen numbers are written even
    // when zero.
    EXPECT_EQ(MaskToString(mask), L"lin,0.12346,0.33333,-2.5,0,0,0,0,0,0,0,0,0,0,0,0");
    std::wstring text;
    AppendKeyValue(text, L"a", L"1");
    AppendKeyValue(text, L"b", L"");
    // ';' is placed only between items, and an empty value still keeps its '='.
    EXPECT_EQ(text, L"a=1;b=");
}

TEST(RecipeText, DecimalCommaLocaleChangesNothing) {
    // Tries several spellings of a French locale for number formatting; probe shows whether printf
    // then writes a decimal comma. The test runs either way, and the message names which case
    // held.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* french = nullptr;
    for (const char* name : {"French_France.1252", "French", "fr-FR", "fr_FR.UTF-8", "fr_FR"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            french = name;
            break;
        }
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const bool comma = std::string(probe) == "0,5";

    Recipe recipe;
    recipe.sliders[kExp] = 0.5f;
    recipe.sliders[kTintHue] = 123.4f;
    recipe.crop = {0.25f, 0.125f, 0.5f, 0.75f};
    recipe.masks.push_back({});
    recipe.masks[0].kind = 2;
    recipe.masks[0].geom = {0.5f, 0.25f, 0.3f, 0.2f, 15.5f, 0.75f};
    const std::wstring text = RecipeToString(recipe);
    const Recipe back = ParseRecipe(text);
    EXPECT_FALSE(ParseRecipeText(text).droppedText) << text;
    // Restored before the checks below, so that a failing check cannot leave the locale changed
    // for later tests.
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(text, L"exp=0.5;tinthue=123.4;crop=0.25,0.125,0.5,0.75;mask=rad,0.5,0.25,0.3,0.2,15.5,0.75,0,0,0,0,0,0,0,0,0")
        << (french ? french : "no French locale") << (comma ? " with a comma" : " without a comma");
    EXPECT_TRUE(back.SameAs(recipe));
}

TEST(RecipeText, WriteThenReadIsTheSameRecipe) {
    Recipe recipe;
    // Odd sliders get a negative value and even ones a positive value, each clamped to that
    // slider's range first, so every slider is set.
    for (int i = 0; i < kSliderCount; ++i) recipe.sliders[i] = ClampSliderValue(i, i % 2 ? -0.123456f : 0.654321f);
    recipe.sliders[kTintHue] = 200.04f;  // four digits: 200
    recipe.sliders[kBw] = 0.9f;
    recipe.sectionOff[4] = recipe.sectionOff[9] = true;
    recipe.lut = L"LOOK.CUBE";
    recipe.lutamt = 0.33333f;
    recipe.rot = 3;
    recipe.flip = true;
    recipe.straight = 12.3456f;
    recipe.crop = {0.1f, 0.2f, 0.7f, 0.6f};
    recipe.aspect = 5;
    recipe.portrait = true;
    recipe.curves[0].AddPoint(0.25f, 0.2f);
    recipe.curves[2].AddPoint(0.7f, 0.9f);
    recipe.curves[2].AddPoint(0.3f, 0.123456f);
    LocalMask linear;
    linear.kind = 1;
    linear.geom = {-0.5f, 0.25f, 1.5f, 0.75f, 0, 0};
    linear.invert = true;
    linear.amount = {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, 0.8f};
    recipe.masks.push_back(linear);

    const std::wstring text = RecipeToString(recipe);
    const Recipe back = ParseRecipe(text);
    EXPECT_FALSE(ParseRecipeText(text).droppedText) << text;
    Recipe expected = recipe;
    // The writer keeps four significant digits, so 200.04 comes back as 200.
    expected.sliders[kTintHue] = 200.0f;
    EXPECT_TRUE(back.SameAs(expected)) << text;
    // Writing the read-back recipe gives the same text, so a second round changes nothing.
    EXPECT_EQ(RecipeToString(back), text);
}

}  // namespace
