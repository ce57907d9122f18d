// The effect graph's main chain through a recording backend: which stages a
// recipe puts in the chain, in which order, with which property values, the
// output size, and what the cache keeps between builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe_geometry.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/engine/software_effect_backend.h"
#include "tests/edit/engine/cpu_image_fixture.h"
#include "edit/engine/tone_params.h"
#include "tests/edit/engine/recording_effect_backend.h"

namespace {

using namespace d2dx;
using Rec = RecordingEffectBackend;

// Keeps backend, cache and result together, so repeated Build calls on one Graph share the cache;
// the cache test counts on this.
struct Graph {
    Rec backend;
    EffectCache cache;
    EffectGraphResult result;

    bool Build(const Recipe& recipe, float w = 400, float h = 300, int32_t key = 0, bool geometry = true,
               bool crop = true, float opacity = 1) {
        // Cleared first so that an image or names from an earlier build cannot pass a later check;
        // the failing builds in NothingIsBuiltWithoutASourceOrSize depend on this.
        result = EffectGraphResult{};
        return BuildEffectGraph(backend, backend.MakeSource(), w, h, recipe, cache, result, key, geometry, crop,
                                opacity);
    }
    bool Build(const wchar_t* text) { return Build(ParseRecipe(text)); }
    std::string Chain() const { return Rec::ChainNames(result.image); }
    std::shared_ptr<Rec::Effect> Find(const std::string& name, int n = 0) const {
        return Rec::Find(result.image, name, n);
    }
};

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(EffectGraph, StageNamesFollowTheRecipeInChainOrder) {
    struct Case {
        const wchar_t* recipe;
        const char* names;
        const char* chain;
    };
    // effectNames lists named stages only, while the chain lists every effect, so the Border (put
    // ahead of everything when sharpening) and the Crop never appear in names. An empty recipe
    // still gets a Crop, and bwtone without bw or an exposure of 0.0004 adds nothing. The turn's
    // transform sits before the Crop and the vignette after it; the second Contrast in the long
    // chain is the BWTone one.
    const Case cases[] = {
        {L"", "", "Crop"},
        {L"exp=1", "Exposure", "Exposure,Crop"},
        {L"bw=0.3", "ColorMatrix(BW)", "ColorMatrix,Crop"},
        {L"sat=-0.5", "ColorMatrix(Saturation)", "ColorMatrix,Crop"},
        {L"bwtone=0.5", "", "Crop"},
        {L"vib=0.5", "Vibrance(LookupTable3D)", "LookupTable3D,Crop"},
        {L"exp=0.0004", "", "Crop"},
        {L"sharp=0.5", "Sharpen", "Border,Sharpen,Crop"},
        {L"vig=-0.5;rot=2", "2DAffineTransform,Vignette", "2DAffineTransform,Crop,Vignette"},
        {L"exp=0.5;hi=0.3;bri=0.2;con=0.1;temp=0.2;vib=0.3;bw=0.5;bwtone=0.3;sharp=0.5;vig=0.4;rot=1",
         "Exposure,HighlightsShadows,Brightness,Contrast,TemperatureTint,Vibrance(LookupTable3D),ColorMatrix(BW),"
         "Contrast(BWTone),Sharpen,2DAffineTransform,Vignette",
         "Border,Exposure,HighlightsShadows,Brightness,Contrast,TemperatureTint,LookupTable3D,ColorMatrix,Contrast,"
         "Sharpen,2DAffineTransform,Crop,Vignette"},
    };
    for (const Case& c : cases) {
        Graph g;
        ASSERT_TRUE(g.Build(c.recipe)) << Narrow(c.recipe);
        EXPECT_EQ(Narrow(g.result.effectNames), c.names) << Narrow(c.recipe);
        EXPECT_EQ(g.Chain(), c.chain) << Narrow(c.recipe);
        EXPECT_EQ(g.backend.refusedWrites, 0) << Narrow(c.recipe);
    }
}

TEST(EffectGraph, CurvesJoinOnlyWhenMovedAndTheirSectionIsOn) {
    Recipe recipe;
    // A single added point counts as moved. Turning the curve section off removes the stage even
    // so.
    recipe.curves[0].AddPoint(0.5f, 0.7f);
    Graph g;
    ASSERT_TRUE(g.Build(recipe));
    EXPECT_EQ(Narrow(g.result.effectNames), "Curves(TableTransfer)");
    recipe.sectionOff[kCurveSection] = true;
    ASSERT_TRUE(g.Build(recipe));
    EXPECT_EQ(Narrow(g.result.effectNames), "");
    EXPECT_EQ(g.Chain(), "Crop");
}

TEST(EffectGraph, ExposureValueIsTheToneOverTwoPointTwo) {
    Graph g;
    ASSERT_TRUE(g.Build(L"exp=1"));
    // exp=1 gives 1 / 2.2. With exp=2 and light=1 the value is (2 + 0.6) / 2.2.
    EXPECT_NEAR(g.Find("Exposure")->Float(kExposureValue), 1 / 2.2f, 1e-6);
    // The light slider adds 0.6 of itself to the exposure.
    ASSERT_TRUE(g.Build(L"exp=2;light=1"));
    EXPECT_NEAR(g.Find("Exposure")->Float(kExposureValue), 2.6f / 2.2f, 1e-5);
}

TEST(EffectGraph, MainChainPropertiesFollowTheToneNumbers) {
    Graph g;
    // Expected numbers: temp 0.5 and tint 0.5 become 0.3 and -0.3, sharp 0.9 becomes sharpness
    // 5.4, vig 0.5 becomes strength 0.3, and vigr 1 gives a transition of 0.4. Highlights, shadows
    // and contrast pass through unchanged.
    ASSERT_TRUE(g.Build(L"hi=-0.4;sh=0.6;con=-0.3;temp=0.5;tint=0.5;sharp=0.9;vig=0.5;vigr=1"));
    auto border = g.Find("Border");
    // Clamped edges make the Border repeat the edge pixels past the photo, so the sharpener
    // samples those instead of transparency.
    EXPECT_EQ(border->Uint(D2D1_BORDER_PROP_EDGE_MODE_X), uint32_t(D2D1_BORDER_EDGE_MODE_CLAMP));
    EXPECT_EQ(border->Uint(D2D1_BORDER_PROP_EDGE_MODE_Y), uint32_t(D2D1_BORDER_EDGE_MODE_CLAMP));
    auto hs = g.Find("HighlightsShadows");
    EXPECT_FLOAT_EQ(hs->Float(kHighlightsShadowsHighlights), -0.4f);
    EXPECT_FLOAT_EQ(hs->Float(kHighlightsShadowsShadows), 0.6f);
    EXPECT_EQ(hs->Uint(kHighlightsShadowsInputGamma), kInputGammaSrgb);
    // Only the sRGB input gamma is written; the clarity property is never set.
    EXPECT_FALSE(hs->Has(kHighlightsShadowsClarity));
    EXPECT_FLOAT_EQ(g.Find("Contrast")->Float(kContrastContrast), -0.3f);
    auto tt = g.Find("TemperatureTint");
    EXPECT_FLOAT_EQ(tt->Float(kTemperatureTintTemperature), 0.3f);
    EXPECT_FLOAT_EQ(tt->Float(kTemperatureTintTint), -0.3f);  // the effect's tint runs the other way
    auto sharpen = g.Find("Sharpen");
    EXPECT_FLOAT_EQ(sharpen->Float(kSharpenSharpness), 5.4f);
    EXPECT_FLOAT_EQ(sharpen->Float(kSharpenThreshold), 0.0f);
    auto vignette = g.Find("Vignette");
    EXPECT_EQ(vignette->Floats(kVignetteColor), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(vignette->Float(kVignetteStrength), 0.3f);
    EXPECT_FLOAT_EQ(vignette->Float(kVignetteTransitionSize), 0.4f);
    auto crop = g.Find("Crop");
    // With no crop in the recipe, the Crop covers the full 400 by 300 with hard edges.
    EXPECT_EQ(crop->Floats(D2D1_CROP_PROP_RECT), (std::vector<float>{0, 0, 400, 300}));
    EXPECT_EQ(crop->Uint(D2D1_CROP_PROP_BORDER_MODE), uint32_t(D2D1_BORDER_MODE_HARD));
    EXPECT_EQ(g.backend.refusedWrites, 0);

    // A lightening vignette is white; the radius slider's far end stops the transition at 0.2.
    ASSERT_TRUE(g.Build(L"vig=-1;vigr=-1"));
    vignette = g.Find("Vignette");
    EXPECT_EQ(vignette->Floats(kVignetteColor), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(vignette->Float(kVignetteStrength), 0.6f);
    EXPECT_FLOAT_EQ(vignette->Float(kVignetteTransitionSize), 1.0f);
}

TEST(EffectGraph, BrightnessMovesTheWhitePointAndBlacksTheBlackPoint) {
    struct Case {
        const wchar_t* recipe;
        std::vector<float> white, black;
    };
    // Points are (x, y) pairs. bri=0.5 moves the white point's x in by 0.45 × 0.5 = 0.225, and
    // blk=0.5 moves the black point's x out by 0.3 × 0.5 = 0.15. Negative values move the y
    // instead.
    const Case cases[] = {
        {L"bri=0.5;blk=0.5", {1 - 0.225f, 1}, {0.15f, 0}},
        {L"bri=-0.5;blk=-0.5", {1, 1 - 0.225f}, {0, 0.15f}},
    };
    for (const Case& c : cases) {
        Graph g;
        ASSERT_TRUE(g.Build(c.recipe));
        auto e = g.Find("Brightness");
        ASSERT_TRUE(e) << Narrow(c.recipe);
        auto white = e->Floats(kBrightnessWhitePoint), black = e->Floats(kBrightnessBlackPoint);
        ASSERT_EQ(white.size(), 2u);
        ASSERT_EQ(black.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(white[i], c.white[i], 1e-6) << Narrow(c.recipe);
            EXPECT_NEAR(black[i], c.black[i], 1e-6) << Narrow(c.recipe);
        }
    }
}

// The colour part written out as the product of the saturation matrix and the grey projection.
void ExpectColorMatrix(const wchar_t* text) {
    // s is 1 + saturation, never below 0; b is the black-and-white mix; n is a grey gain from the
    // neutral slider, between 0.65 and 1.35; w is the warmth. S makes each output (1 - s)·Y +
    // s·input, with Y the luma from weights L, and G sends n·Y to every channel.
    const ToneParams t = EffectiveTone(ParseRecipe(text));
    const float L[3] = {0.2126f, 0.7152f, 0.0722f};
    const float s = std::max(0.0f, 1 + t.saturation), b = std::clamp(t.bw, 0.0f, 1.0f);
    const float n = 1 + 0.35f * std::clamp(t.bwNeutral, -1.0f, 1.0f), w = std::clamp(t.bwWarmth, -1.0f, 1.0f);
    float S[3][3], G[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            S[i][j] = (1 - s) * L[i] + (i == j ? s : 0);
            G[i][j] = n * L[i];
        }
    Graph g;
    ASSERT_TRUE(g.Build(text));
    auto e = g.Find("ColorMatrix");
    ASSERT_TRUE(e) << Narrow(text);
    const std::vector<float> m = e->Floats(D2D1_COLORMATRIX_PROP_COLOR_MATRIX);
    ASSERT_EQ(m.size(), 20u);
    // Input i feeds output j through m[i*4+j]. The expected matrix is (1 - b)·S + b·(S·G),
    // saturation first and then grey. For sat=0.4: s = 1.4, b = 0, and m[0] = -0.4 × 0.2126 + 1.4
    // = 1.31496.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sg = 0;
            for (int k = 0; k < 3; ++k) sg += S[i][k] * G[k][j];
            EXPECT_NEAR(m[i * 4 + j], (1 - b) * S[i][j] + b * sg, 1e-5) << Narrow(text) << " " << i << j;
        }
        // Colours never feed alpha, and alpha passes through unchanged.
        EXPECT_EQ(m[i * 4 + 3], 0.0f);
    }
    EXPECT_EQ((std::vector<float>(m.begin() + 12, m.begin() + 16)), (std::vector<float>{0, 0, 0, 1}));
    // The offset row adds a cast scaled by b·w: red +0.05, green +0.01 and blue -0.05 per unit.
    EXPECT_NEAR(m[16], 0.05f * b * w, 1e-6);
    EXPECT_NEAR(m[17], 0.01f * b * w, 1e-6);
    EXPECT_NEAR(m[18], -0.05f * b * w, 1e-6);
    EXPECT_EQ(m[19], 0.0f);
    EXPECT_EQ(e->Uint(D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT), 1u);
    EXPECT_EQ(g.backend.refusedWrites, 0);
}

TEST(EffectGraph, ColorMatrixBlendsSaturationTowardsAScaledGrey) {
    ExpectColorMatrix(L"sat=0.4");
    ExpectColorMatrix(L"bw=0.3;bwneu=0.5;sat=0.2");
    ExpectColorMatrix(L"filter=silvertone;bwneu=-0.4");  // black and white with a warm cast
}

TEST(EffectGraph, BlackAndWhiteToneIsAContrastAfterTheMatrix) {
    Graph g;
    ASSERT_TRUE(g.Build(L"bw=0.5;bwtone=-0.5"));
    EXPECT_EQ(g.Chain(), "ColorMatrix,Contrast,Crop");
    // bwtone=-0.5 becomes a contrast of -0.3, placed after the matrix.
    EXPECT_FLOAT_EQ(g.Find("Contrast")->Float(kContrastContrast), -0.3f);
}

TEST(EffectGraph, CurveTablesApplyTheChannelCurveToTheMaster) {
    Recipe recipe;
    recipe.curves[0].AddPoint(0.5f, 0.7f);  // master
    recipe.curves[2].AddPoint(0.4f, 0.2f);  // green
    Graph g;
    ASSERT_TRUE(g.Build(recipe));
    auto e = g.Find("TableTransfer");
    ASSERT_TRUE(e);
    // The master is sampled in 256 steps. Green's entries are the green curve evaluated at the
    // master's outputs, green(master(x)), while red and blue, having flat curves, equal the
    // master.
    float master[256];
    recipe.curves[0].Sample(master, 256);
    float tangents[kMaxCurvePoints];
    recipe.curves[2].Slopes(tangents);
    const auto red = e->Floats(D2D1_TABLETRANSFER_PROP_RED_TABLE);
    const auto green = e->Floats(D2D1_TABLETRANSFER_PROP_GREEN_TABLE);
    const auto blue = e->Floats(D2D1_TABLETRANSFER_PROP_BLUE_TABLE);
    ASSERT_EQ(red.size(), 256u);
    ASSERT_EQ(green.size(), 256u);
    ASSERT_EQ(blue.size(), 256u);
    // Steps of 17 check 16 entries, including both ends, since 255 = 15 × 17.
    for (int k = 0; k < 256; k += 17) {
        EXPECT_FLOAT_EQ(red[k], master[k]);
        EXPECT_FLOAT_EQ(blue[k], master[k]);
        EXPECT_FLOAT_EQ(green[k], recipe.curves[2].Interpolate(tangents, master[k]));
    }
    EXPECT_GT(red[128], 0.65f);   // the master lifts the middle
    EXPECT_LT(green[128], red[128]);  // green then pulls it down
    EXPECT_EQ(e->Uint(D2D1_TABLETRANSFER_PROP_RED_DISABLE), 0u);
    EXPECT_EQ(e->Uint(D2D1_TABLETRANSFER_PROP_GREEN_DISABLE), 0u);
    EXPECT_EQ(e->Uint(D2D1_TABLETRANSFER_PROP_BLUE_DISABLE), 0u);
    // Only alpha is disabled, so the curves never touch transparency.
    EXPECT_EQ(e->Uint(D2D1_TABLETRANSFER_PROP_ALPHA_DISABLE), 1u);
    EXPECT_EQ(e->Uint(D2D1_TABLETRANSFER_PROP_CLAMP_OUTPUT), 1u);
    EXPECT_EQ(g.backend.refusedWrites, 0);
}

TEST(EffectGraph, OutputSizeFollowsTurnsAndCropWhenAsked) {
    struct Case {
        const wchar_t* recipe;
        bool geometry, crop;
        float width, height;
    };
    // From 4000 by 3000, crop's last two numbers are width and height fractions: 0.5 and 0.25 give
    // 2000 by 750. Crop off keeps the full size. Geometry off ignores the crop as well and adds no
    // transform. rot=1 swaps the sides to 3000 by 4000.
    const Case cases[] = {
        {L"crop=0,0,0.5,0.25", true, true, 2000, 750},
        {L"crop=0,0,0.5,0.25", true, false, 4000, 3000},
        {L"crop=0,0,0.5,0.25", false, true, 4000, 3000},
        {L"rot=1;crop=0,0,0.5,0.25", true, false, 3000, 4000},
        {L"rot=1", false, true, 4000, 3000},
    };
    for (const Case& c : cases) {
        Graph g;
        ASSERT_TRUE(g.Build(ParseRecipe(c.recipe), 4000, 3000, 0, c.geometry, c.crop));
        EXPECT_FLOAT_EQ(g.result.width, c.width) << Narrow(c.recipe) << c.geometry << c.crop;
        EXPECT_FLOAT_EQ(g.result.height, c.height) << Narrow(c.recipe) << c.geometry << c.crop;
        // Whatever the flags, the Crop rect matches the reported output size.
        EXPECT_EQ(g.Find("Crop")->Floats(D2D1_CROP_PROP_RECT), (std::vector<float>{0, 0, c.width, c.height}));
        EXPECT_EQ(g.Find("2DAffineTransform") != nullptr, c.geometry) << Narrow(c.recipe);
    }
}

TEST(EffectGraph, GeometryStageCarriesTheRecipeTransform) {
    const Recipe recipe = ParseRecipe(L"rot=1;crop=0.1,0.1,0.5,0.5");
    Graph g;
    ASSERT_TRUE(g.Build(recipe, 4000, 3000));
    auto e = g.Find("2DAffineTransform");
    ASSERT_TRUE(e);
    // The expected matrix is recomputed with ComputeGeometry for the same size and recipe, then
    // compared in the effect's order m11, m12, m21, m22, dx, dy.
    const Matrix3x2 m = ComputeGeometry(4000, 3000, recipe, true);
    EXPECT_EQ(e->Floats(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX),
              (std::vector<float>{m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}));
    EXPECT_EQ(e->Uint(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE),
              uint32_t(D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC));
    EXPECT_EQ(e->Uint(D2D1_2DAFFINETRANSFORM_PROP_BORDER_MODE), uint32_t(D2D1_BORDER_MODE_HARD));
    EXPECT_EQ(g.backend.refusedWrites, 0);
}

TEST(EffectGraph, OpacityStageOnlyBelowOpaqueAndNeverNegative) {
    struct Case {
        float opacity;
        float set;  // < 0: no stage
    };
    // Opacity 1 adds no stage, 0.5 is written as given, and -1 is raised to 0.
    for (const Case& c : {Case{1, -1}, Case{0.5f, 0.5f}, Case{-1, 0}}) {
        Graph g;
        ASSERT_TRUE(g.Build(ParseRecipe(L"exp=1"), 400, 300, 0, true, true, c.opacity));
        auto e = g.Find("Opacity");
        EXPECT_EQ(e != nullptr, c.set >= 0) << c.opacity;
        if (e) {
            EXPECT_FLOAT_EQ(e->Float(kOpacityOpacity), c.set);
        }
        EXPECT_EQ(Narrow(g.result.effectNames), "Exposure");  // the caller's opacity has no stage name
    }
}

TEST(EffectGraph, CacheKeepsEffectsUntilTheKeyOrContextChanges) {
    const Recipe recipe = ParseRecipe(L"exp=0.5;con=0.2;sat=0.3;rot=1");
    Graph g;
    ASSERT_TRUE(g.Build(recipe));
    const size_t first = g.backend.created.size();
    // The five effects are Exposure, Contrast, the saturation ColorMatrix, the 2DAffineTransform
    // and the Crop.
    EXPECT_EQ(first, 5u);
    ASSERT_TRUE(g.Build(recipe));
    EXPECT_EQ(g.backend.created.size(), first);
    // New values and fewer stages still reuse the cached effects.
    ASSERT_TRUE(g.Build(ParseRecipe(L"exp=-0.5;con=0.4")));  // re-wired, still nothing new
    EXPECT_EQ(g.backend.created.size(), first);
    // Key 1 makes a whole second set, so each key keeps its own effects.
    ASSERT_TRUE(g.Build(recipe, 400, 300, 1));
    EXPECT_EQ(g.backend.created.size(), 2 * first);
    // Another backend on the same cache is another context: everything is made again.
    Rec other;
    EffectGraphResult result;
    // Although key 1 is already filled in this cache, the new backend has all five effects made
    // again.
    ASSERT_TRUE(BuildEffectGraph(other, other.MakeSource(), 400, 300, recipe, g.cache, result, 1, true, true, 1));
    EXPECT_EQ(other.created.size(), first);
}

TEST(EffectGraph, AnEffectThatCannotBeMadeDropsOnlyItsStage) {
    Graph g;
    // Only the Exposure class fails, so only its stage goes and the build still succeeds.
    g.backend.failingClasses = {CLSID_D2D1Exposure};
    ASSERT_TRUE(g.Build(L"exp=1;con=0.5;vig=0.3"));
    EXPECT_EQ(Narrow(g.result.effectNames), "Contrast,Vignette");
    EXPECT_EQ(g.Chain(), "Contrast,Crop,Vignette");
    // Even the Crop is left out rather than failing the build.
    Graph noCrop;
    noCrop.backend.failingClasses = {CLSID_D2D1Crop};
    ASSERT_TRUE(noCrop.Build(L"exp=1"));
    EXPECT_EQ(noCrop.Chain(), "Exposure");
}

TEST(EffectGraph, VibranceWithoutLookupTablesBecomesSaturation) {
    Graph g;
    // Without table support, vib=0.5 falls back to a saturation matrix with s = 1.25. When tables
    // are supported but making one fails, vibrance is dropped with no fallback.
    g.backend.lookupTables = false;
    ASSERT_TRUE(g.Build(L"vib=0.5"));
    EXPECT_EQ(Narrow(g.result.effectNames), "ColorMatrix(Saturation)");
    const float s = 1.25f;
    EXPECT_NEAR(g.Find("ColorMatrix")->Floats(D2D1_COLORMATRIX_PROP_COLOR_MATRIX)[0], (1 - s) * 0.2126f + s, 1e-6);

    Graph failing;
    failing.backend.failTables = true;
    ASSERT_TRUE(failing.Build(L"vib=0.5"));
    EXPECT_EQ(Narrow(failing.result.effectNames), "");
}

TEST(EffectGraph, VibranceTableIsRemadeOnlyWhenTheStrengthMoves) {
    Graph g;
    // The table is built on a 33-point grid. A strength of 0.50005 reuses it, while 0.6 makes a
    // new one.
    ASSERT_TRUE(g.Build(L"vib=0.5"));
    EXPECT_EQ(g.backend.tablesCreated, 1);
    auto e = g.Find("LookupTable3D");
    ASSERT_TRUE(e && e->table);
    EXPECT_EQ(std::static_pointer_cast<Rec::Table>(e->table)->data, BuildVibranceLut(0.5f, 33));
    ASSERT_TRUE(g.Build(L"vib=0.50005"));
    EXPECT_EQ(g.backend.tablesCreated, 1);
    ASSERT_TRUE(g.Build(L"vib=0.6"));
    EXPECT_EQ(g.backend.tablesCreated, 2);
}

TEST(EffectGraph, VibranceTableLiftsDullColoursAndKeepsGrey) {
    struct Case {
        float strength;
        float r, g, b;
    };
    // Entries are 4 floats at index ((r·33 + g)·33 + b), where grid point 32 is 1.0 and 16 is 0.5.
    // Strength 0.5 pulls g and b down to about 0.484, more saturated. Strength -1 raises them to
    // about 0.574 and lowers r to about 0.724. Grey stays at 0.5 and alpha at 1.
    const size_t redish = ((32 * 33 + 16) * 33 + 16) * 4;  // r = 1, g = b = 0.5
    const size_t grey = ((16 * 33 + 16) * 33 + 16) * 4;
    for (const Case& c : {Case{0.5f, 1, 0.48406f, 0.48406f}, Case{-1, 0.72441f, 0.57441f, 0.57441f}}) {
        const std::vector<float> lut = BuildVibranceLut(c.strength, 33);
        ASSERT_EQ(lut.size(), 33u * 33 * 33 * 4);
        EXPECT_NEAR(lut[redish], c.r, 1e-4) << c.strength;
        EXPECT_NEAR(lut[redish + 1], c.g, 1e-4) << c.strength;
        EXPECT_NEAR(lut[redish + 2], c.b, 1e-4) << c.strength;
        EXPECT_EQ(lut[redish + 3], 1.0f);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(lut[grey + ch], 0.5f, 1e-6);
    }
}

TEST(EffectGraph, NothingIsBuiltWithoutASourceOrSize) {
    Graph g;
    // A null source, zero width or negative height each fail without creating any effect. The
    // device-context overload fails with a null context too.
    EXPECT_FALSE(BuildEffectGraph(g.backend, nullptr, 400, 300, Recipe{}, g.cache, g.result, 0, true, true, 1));
    EXPECT_FALSE(g.Build(Recipe{}, 0, 300));
    EXPECT_FALSE(g.Build(Recipe{}, 400, -1));
    EXPECT_FALSE(g.result.image);
    EXPECT_TRUE(g.backend.created.empty());
    EXPECT_FALSE(BuildEffectGraph(static_cast<ID2D1DeviceContext*>(nullptr), nullptr, 400, 300, Recipe{}, g.cache,
                                  g.result, 0, true, true, 1));
}

TEST(EffectGraph, SharedCropAndCrossFadeStepsWorkOnTheCurrentImage) {
    Rec backend;
    EffectCache cache;
    std::wstring names;
    const Recipe recipe;
    // Each Append step below replaces build.current with its own output.
    EffectGraphBuild build{backend, cache, recipe, 400, 300, backend.MakeSource(), names};
    // Slot 3 holds the crop effect in cache.extra[3], and the step cuts the current image to 0, 0,
    // 120, 80.
    ASSERT_TRUE(AppendCropStage(build, 3, 120, 80));
    auto crop = Rec::Find(build.current, "Crop");
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->Floats(D2D1_CROP_PROP_RECT), (std::vector<float>{0, 0, 120, 80}));
    EXPECT_EQ(cache.extra[3], crop);

    EffectRef stage;
    ASSERT_EQ(backend.CreateEffect(CLSID_D2D1Invert, &stage), S_OK);
    const EffectImageRef beforeFade = build.current;
    // The weight 1.7 is clamped to 1. Input 1 is the image from before the step, and input 0 is
    // the given stage's output.
    ASSERT_TRUE(AppendCrossFadeStage(build, 4, stage, 1.7f));
    auto fade = Rec::Find(build.current, "CrossFade");
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(fade->Float(kCrossFadeWeight), 1.0f);
    EXPECT_EQ(fade->inputs.at(1), beforeFade);
    EXPECT_EQ(fade->inputs.at(0)->producer, stage);

    // With Crop failing on a fresh cache the step returns false. AppendStageName joins names with
    // commas and adds none before the first.
    backend.failingClasses = {CLSID_D2D1Crop};
    EffectCache fresh;
    EffectGraphBuild other{backend, fresh, recipe, 400, 300, backend.MakeSource(), names};
    EXPECT_FALSE(AppendCropStage(other, 0, 10, 10));
    AppendStageName(names, L"A");
    AppendStageName(names, L"B");
    EXPECT_EQ(names, L"A,B");
}

// The same graph drawn by the software renderer: the toned photo comes out grey
// and brighter, the turned and cropped one at its edited size.
TEST(EffectGraph, SoftwareRendererDrawsTheChain) {
    // Blue ramps with x and green with y, while red is fixed at 150. After exp=1 with sat=-1,
    // every 37th pixel is checked: it must be grey within 1 and have more green than the source.
    auto photo = MakeCpuImage(40, 30, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(40 + x);  // blue
        p[1] = static_cast<uint8_t>(90 + y);  // green
        p[2] = 150;                           // red
        p[3] = 255;
    });
    SoftwareEffectBackend backend(nullptr);
    EffectImageRef source;
    ASSERT_EQ(backend.SourcePixels(photo, &source), S_OK);
    EffectCache cache;
    EffectGraphResult result;
    ASSERT_TRUE(BuildEffectGraph(backend, source, 40, 30, ParseRecipe(L"exp=1;sat=-1"), cache, result, 0, true, true, 1));
    std::shared_ptr<const CpuImage> out;
    ASSERT_EQ(backend.RealizePixels(result.image, &out), S_OK);
    ASSERT_EQ(out->width, 40);
    ASSERT_EQ(out->height, 30);
    for (size_t i = 0; i < out->bgra.size(); i += 4 * 37) {
        const uint8_t* p = &out->bgra[i];
        EXPECT_LE(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}), 1) << i;
        EXPECT_GT(p[1], photo->bgra[i + 1]) << i;
    }

    // The same backend and cache are reused. 40 by 30 turned becomes 30 by 40, and the half-size
    // crop leaves 15 by 20.
    ASSERT_TRUE(BuildEffectGraph(backend, source, 40, 30, ParseRecipe(L"rot=1;crop=0.1,0.1,0.5,0.5"), cache, result, 0,
                                 true, true, 1));
    ASSERT_EQ(backend.RealizePixels(result.image, &out), S_OK);
    EXPECT_EQ(out->width, 15);
    EXPECT_EQ(out->height, 20);
}

}  // namespace
