// The local-mask stage of the effect graph through a recording backend: which
// masks join the chain and under which names, the sub-chain of each mask and its
// values, when the weight bitmap is made again, and which failures fail the build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/local_mask_weights.h"
#include "edit/engine/recipe_text.h"
#include "tests/edit/engine/stage_graph_fixture.h"

namespace {

using namespace d2dx;
using Rec = RecordingEffectBackend;
using Graph = StageGraph;

// Each mask has fifteen numbers after its kind. The key check below shows the last eight are the
// amounts, which the cache key writes as zeros.
const wchar_t kLinear[] = L"mask=lin,0.5,0.2,0.5,0.8,0,0.3,0,-1,0,0,0,0,0,0,0";
const wchar_t kRadial[] = L"mask=rad,0.5,0.5,0.25,0.25,0,0.5,0,0,0,0,0,0,0,0.5,0";

// Names lists the stage names and Chain lists the effect kinds in order. Each mask whose amounts
// count adds one Composite, after any main-chain effect such as Exposure and before the final
// Crop.
TEST(LocalMaskStage, EachMaskWithAmountsAddsOneCompositeAndItsName) {
    struct Case {
        std::wstring recipe;
        const char* names;
        const char* chain;
    } cases[] = {
        {std::wstring(kLinear) + L";" + kRadial, "Local(Linear),Local(Radial)", "Composite,Composite,Crop"},
        {std::wstring(L"exp=1;") + kLinear + L";" + kRadial, "Exposure,Local(Linear),Local(Radial)",
         "Exposure,Composite,Composite,Crop"},
        {L"mask=lin,0.5,0.2,0.5,0.8,0,0.3,0,0,0,0,0,0,0,0,0;mask=rad,0.5,0.5,0.2,0.2,0,0,1,0.0004,0,0,0,0,0,0,0", "",
         "Crop"},
        // A mask without length weighs nothing but still joins the chain.
        {L"mask=lin,0.3,0.3,0.3,0.3,0,0,1,0.5,0,0,0,0,0,0,0", "Local(Linear)", "Composite,Crop"},
    };
    // In the third case neither mask counts. The first has all amounts at zero and the second only
    // 0.0004, below the amount threshold the weights test shows, so nothing but Crop remains.
    for (const Case& c : cases) {
        Graph g;
        // The wide recipe is narrowed character by character only to print it when the build
        // fails.
        ASSERT_TRUE(g.Build(c.recipe)) << std::string(c.recipe.begin(), c.recipe.end());
        EXPECT_EQ(g.Names(), c.names);
        EXPECT_EQ(g.Chain(), c.chain);
    }
}

// Composite takes the image so far on input 0. On input 1 it takes an AlphaMask that cuts the
// locally adjusted copy by the weight bitmap, after a 2DAffineTransform stretches that bitmap to
// the image size.
TEST(LocalMaskStage, AdjustedCopyIsMaskedByTheStretchedWeightsAndDrawnOverTheImage) {
    Graph g;
    ASSERT_TRUE(g.Build(L"exp=1;mask=rad,0.5,0.5,0.25,0.25,0,0.5,0,-1,0.5,0.25,-0.75,1,0.5,-0.4,1"));
    auto composite = g.Find("Composite");
    ASSERT_TRUE(composite);
    EXPECT_EQ(Graph::InputLabel(*composite, 0), "Exposure");  // the image so far
    auto alpha = Graph::InputEffect(*composite, 1);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->name, "AlphaMask");
    auto scaling = Graph::InputEffect(*alpha, 1);
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->name, "2DAffineTransform");
    EXPECT_EQ(Graph::InputLabel(*scaling, 0), "image");
    // 4000/512 and 3000/384 both come to 7.8125, so the 512x384 bitmap covers the whole 4000x3000
    // image.
    EXPECT_EQ(scaling->Floats(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX),
              (std::vector<float>{4000.0f / 512, 0, 0, 3000.0f / 384, 0, 0}));
    EXPECT_EQ(scaling->Uint(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE),
              uint32_t{D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_LINEAR});

    // The local effects in their order, from the image so far to the alpha mask.
    std::string order;
    // Walks back from the AlphaMask through seven effects, prepending each name so the string
    // reads from input to output. The step is skipped after the seventh effect, so e stays on
    // Border, whose own input must be the main chain's Exposure.
    auto e = Graph::InputEffect(*alpha, 0);
    for (int k = 0; k < 7 && e; ++k) {
        order = e->name + (order.empty() ? "" : ",") + order;
        if (k < 6) e = Graph::InputEffect(*e, 0);
    }
    EXPECT_EQ(order, "Border,Exposure,HighlightsShadows,Contrast,TemperatureTint,ColorMatrix,Sharpen");
    ASSERT_TRUE(e);
    EXPECT_EQ(Graph::InputEffect(*e, 0), g.Find("Exposure"));  // the main chain's
    auto local = Graph::InputEffect(*alpha, 0);  // Sharpen
    ASSERT_TRUE(local);
    // These values come from the amounts through LocalAdjustmentsOf, e.g. sharpen 1 becomes
    // sharpness 6, as the weights test checks.
    EXPECT_FLOAT_EQ(local->Float(kSharpenSharpness), 6.0f);
    local = Graph::InputEffect(*local, 0);  // ColorMatrix: saturation 0.6
    ASSERT_EQ(local->name, "ColorMatrix");
    const std::vector<float> m = local->Floats(D2D1_COLORMATRIX_PROP_COLOR_MATRIX);
    ASSERT_EQ(m.size(), 20u);
    // The saturation matrix mixes each channel with luma. With scale 0.6 the diagonal entry is
    // 0.4·0.2126 + 0.6, the entry beside it only 0.4·0.2126, and alpha passes through with 1.
    EXPECT_NEAR(m[0], 0.4f * 0.2126f + 0.6f, 1e-6);
    EXPECT_NEAR(m[1], 0.4f * 0.2126f, 1e-6);
    EXPECT_EQ(m[15], 1.0f);
    local = Graph::InputEffect(*local, 0);
    EXPECT_FLOAT_EQ(local->Float(kTemperatureTintTemperature), 0.6f);
    EXPECT_FLOAT_EQ(local->Float(kTemperatureTintTint), -0.3f);
    local = Graph::InputEffect(*local, 0);
    EXPECT_FLOAT_EQ(local->Float(kContrastContrast), 0.5f);
    local = Graph::InputEffect(*local, 0);
    EXPECT_FLOAT_EQ(local->Float(kHighlightsShadowsHighlights), 0.25f);
    EXPECT_FLOAT_EQ(local->Float(kHighlightsShadowsShadows), -0.75f);
    EXPECT_EQ(local->Uint(kHighlightsShadowsInputGamma), uint32_t{kInputGammaSrgb});
    local = Graph::InputEffect(*local, 0);
    EXPECT_FLOAT_EQ(local->Float(kExposureValue), -2.0f / 2.2f);
}

// The cache key is the shape with its amounts written as zeros, plus the bitmap size. So a change
// of amounts alone reuses both the bitmap and every created effect.
TEST(LocalMaskStage, WeightBitmapIsMadeAgainOnlyWhenTheShapeOrSizeChanges) {
    Graph g;
    ASSERT_TRUE(g.Build(kLinear));
    EXPECT_EQ(g.backend.imagesMade, 1);
    ASSERT_EQ(g.cache.masks.size(), 1u);
    EXPECT_EQ(g.cache.masks[0].maskKey, L"lin,0.5,0.2,0.5,0.8,0,0.3,0,0,0,0,0,0,0,0,0|512x384");
    const int effects = static_cast<int>(g.backend.created.size());

    ASSERT_TRUE(g.Build(L"mask=lin,0.5,0.2,0.5,0.8,0,0.3,0,0.7,0,0,0,0,0,0,0"));  // only the exposure moved
    EXPECT_EQ(g.backend.imagesMade, 1);
    EXPECT_EQ(static_cast<int>(g.backend.created.size()), effects);
    // Moving geom[1] from 0.2 to 0.25 changes the key and makes one new bitmap. The turned
    // 3000x4000 photo then flips the size part of the key to 384x512.
    ASSERT_TRUE(g.Build(L"mask=lin,0.5,0.25,0.5,0.8,0,0.3,0,0.7,0,0,0,0,0,0,0"));  // moved
    EXPECT_EQ(g.backend.imagesMade, 2);
    ASSERT_TRUE(g.Build(L"mask=lin,0.5,0.25,0.5,0.8,0,0.3,0,0.7,0,0,0,0,0,0,0", 3000, 4000));  // turned photo
    EXPECT_EQ(g.backend.imagesMade, 3);
    EXPECT_EQ(g.cache.masks[0].maskKey, L"lin,0.5,0.25,0.5,0.8,0,0.3,0,0,0,0,0,0,0,0,0|384x512");

    // A skipped mask keeps its entry; the list never shrinks.
    ASSERT_TRUE(g.Build(L"mask=rad,0.5,0.5,0.2,0.2,0,0,0,0,0,0,0,0,0,0,0;mask=rad,0.5,0.5,0.2,0.2,0,0,0,1,0,0,0,0,0,0,0"));
    ASSERT_EQ(g.cache.masks.size(), 2u);
    EXPECT_EQ(g.cache.masks[0].maskKey, L"lin,0.5,0.25,0.5,0.8,0,0.3,0,0,0,0,0,0,0,0,0|384x512");
    ASSERT_TRUE(g.Build(kLinear));
    EXPECT_EQ(g.cache.masks.size(), 2u);
}

// With Exposure failing, the mask is still built from the remaining Contrast, whose output goes
// straight into the AlphaMask.
TEST(LocalMaskStage, ALocalEffectMayFailButTheMaskingStepsMayNot) {
    {
        Graph g;
        g.backend.failingClasses = {CLSID_D2D1Exposure};
        ASSERT_TRUE(g.Build(L"mask=lin,0.5,0.2,0.5,0.8,0,0.3,0,-1,0.5,0,0,0,0,0,0"));
        EXPECT_EQ(g.Names(), "Local(Linear)");
        auto alpha = Graph::InputEffect(*g.Find("Composite"), 1);
        ASSERT_TRUE(alpha);
        EXPECT_EQ(Graph::InputLabel(*alpha, 0), "Contrast");
    }
    // If any masking effect or the bitmap fails, the whole build fails and leaves no result image.
    // The same graph still builds a recipe with no mask.
    for (const GUID* failing : {&CLSID_D2D1AlphaMask, &CLSID_D2D1Composite, &CLSID_D2D12DAffineTransform}) {
        Graph g;
        g.backend.failingClasses = {*failing};
        EXPECT_FALSE(g.Build(kLinear));
        EXPECT_FALSE(g.result.image);
        EXPECT_TRUE(g.Build(L"exp=1"));  // no mask, no need for them
    }
    Graph g;
    g.backend.failImages = true;
    EXPECT_FALSE(g.Build(kLinear));
    EXPECT_FALSE(g.result.image);
}

}  // namespace
