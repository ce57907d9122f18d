// The lens, colour, blur and style stages of the effect graph through a
// recording backend: names in chain order, the values set on each effect, the
// lens map's reuse, and that every failure fails the whole build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/effect_graph.h"
#include "edit/engine/recipe_text.h"
#include "tests/edit/engine/stage_graph_fixture.h"

namespace {

using namespace d2dx;
using Rec = RecordingEffectBackend;
using Graph = StageGraph;

// Cuts each wide character to one byte. The recipes are ASCII, and the result only labels
// failures.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(LensStyleStages, NamesFollowTheChainOrderAndSwitchedOffSections) {
    struct Case {
        const wchar_t* recipe;
        const char* names;
        const char* chain;
    } cases[] = {
        {L"lensdist=0.5", "LensDistortion(DisplacementMap)", "Border,DisplacementMap,Crop,Crop"},
        {L"lensdist=0.3;off=lens", "", "Crop"},
        {L"persph=0.002", "", "Crop"},
        {L"perspv=-0.5", "Perspective(3DTransform)", "3DTransform,Crop,Crop"},
        {L"invert=0.5", "Invert", "Invert,CrossFade,Crop"},
        {L"tinthue=200;motionangle=30;embossangle=90", "", "Crop"},
        {L"lensdist=-0.2;persph=0.4;exp=0.5;bw=0.5;bwtone=0.4;gamma=0.5;hue=-30;tintamt=0.3;sharp=0.4;blur=0.2;"
         L"motion=0.3;sepia=0.5;invert=0.2;poster=0.5;emboss=0.4;edges=0.6",
         "LensDistortion(DisplacementMap),Perspective(3DTransform),Exposure,ColorMatrix(BW),Contrast(BWTone),"
         "GammaTransfer,HueRotation,Tint,Sharpen,GaussianBlur,DirectionalBlur,Sepia,Invert,Posterize,Emboss,"
         "EdgeDetection",
         "Border,DisplacementMap,Crop,3DTransform,Crop,Border,Exposure,ColorMatrix,Contrast,GammaTransfer,HueRotation,"
         "Tint,Sharpen,GaussianBlur,DirectionalBlur,Sepia,Invert,CrossFade,Posterize,CrossFade,Emboss,CrossFade,"
         "EdgeDetection,CrossFade,Crop"},
    };
    // Names lists each built stage with its effect class in brackets, and Chain lists the effects
    // in order. Here every chain ends in a Crop. A lens adds Border, DisplacementMap and a Crop. A
    // switched-off lens, a 0.002 perspective and angle sliders alone add nothing. Invert,
    // Posterize, Emboss and EdgeDetection are each followed by a CrossFade; Sepia is not.
    for (const Case& c : cases) {
        Graph g;
        ASSERT_TRUE(g.Build(c.recipe)) << Narrow(c.recipe);
        EXPECT_EQ(g.Names(), c.names) << Narrow(c.recipe);
        EXPECT_EQ(g.Chain(), c.chain) << Narrow(c.recipe);
    }
}

TEST(LensStyleStages, LensDistortionDisplacesByTheStretchedMap) {
    Graph g;
    ASSERT_TRUE(g.Build(L"lensdist=1"));
    auto displacement = g.Find("DisplacementMap");
    ASSERT_TRUE(displacement);
    // The scale is 5000, the diagonal of the 4000 x 3000 photo. Red and green carry the x and y
    // displacement.
    EXPECT_FLOAT_EQ(displacement->Float(D2D1_DISPLACEMENTMAP_PROP_SCALE), 5000.0f);
    EXPECT_EQ(displacement->Uint(D2D1_DISPLACEMENTMAP_PROP_X_CHANNEL_SELECT), uint32_t{D2D1_CHANNEL_SELECTOR_R});
    EXPECT_EQ(displacement->Uint(D2D1_DISPLACEMENTMAP_PROP_Y_CHANNEL_SELECT), uint32_t{D2D1_CHANNEL_SELECTOR_G});
    // Input 0 is the image with clamped edges, so samples taken beyond the border repeat the edge
    // pixels.
    auto border = Graph::InputEffect(*displacement, 0);
    ASSERT_TRUE(border);
    EXPECT_EQ(border->name, "Border");
    EXPECT_EQ(border->Uint(D2D1_BORDER_PROP_EDGE_MODE_X), uint32_t{D2D1_BORDER_EDGE_MODE_CLAMP});
    EXPECT_EQ(border->Uint(D2D1_BORDER_PROP_EDGE_MODE_Y), uint32_t{D2D1_BORDER_EDGE_MODE_CLAMP});
    // Input 1 is the 256 x 256 map stretched to photo size by 4000 / 256 and 3000 / 256. The
    // stretch is linear, in 32-bit float, with a hard border.
    auto scale = Graph::InputEffect(*displacement, 1);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->name, "Scale");
    EXPECT_EQ(scale->inputs.at(0)->label, "image");
    EXPECT_EQ(scale->Floats(kScaleScale), (std::vector<float>{4000.0f / 256, 3000.0f / 256}));
    EXPECT_EQ(scale->Uint(kScaleInterpolationMode), uint32_t{kScaleInterpolationLinear});
    EXPECT_EQ(scale->Uint(kScaleBorderMode), uint32_t{D2D1_BORDER_MODE_HARD});
    EXPECT_EQ(scale->Uint(D2D1_PROPERTY_PRECISION), uint32_t{D2D1_BUFFER_PRECISION_32BPC_FLOAT});
    auto crop = g.Find("Crop");
    ASSERT_TRUE(crop);
    // The Crop cuts the output back to the photo's 4000 x 3000 rectangle.
    EXPECT_EQ(crop->Floats(D2D1_CROP_PROP_RECT), (std::vector<float>{0, 0, 4000, 3000}));
}

TEST(LensStyleStages, LensMapIsMadeAgainOnlyForAnotherSizeOrAmount) {
    Graph g;
    ASSERT_TRUE(g.Build(L"lensdist=0.4"));
    // The lens map counts as one made image. The cache records the amount and size it was made
    // for.
    EXPECT_EQ(g.backend.imagesMade, 1);
    EXPECT_FLOAT_EQ(g.cache.lensMapAmount, 0.4f);
    ASSERT_TRUE(g.Build(L"lensdist=0.4;persph=0.5;exp=1"));
    EXPECT_EQ(g.backend.imagesMade, 1);
    ASSERT_TRUE(g.Build(L"lensdist=0.41"));
    // Changing the amount by 0.01 or the height by one pixel makes a new map; other sliders do
    // not.
    EXPECT_EQ(g.backend.imagesMade, 2);
    ASSERT_TRUE(g.Build(L"lensdist=0.41", 4000, 2999));
    EXPECT_EQ(g.backend.imagesMade, 3);
    EXPECT_FLOAT_EQ(g.cache.lensMapHeight, 2999.0f);
}

TEST(LensStyleStages, EffectValuesFollowTheSliders) {
    Graph g;
    ASSERT_TRUE(g.Build(L"persph=1;gamma=1;hue=-30;tintamt=0.5;tinthue=120;blur=1;motion=1;motionangle=-45;"
        L"sepia=0.7;invert=0.3;poster=0.5;emboss=0.6;embossangle=90;edges=0.8"));
    auto perspective = g.Find("3DTransform");
    ASSERT_TRUE(perspective);
    const std::vector<float> m = perspective->Floats(k3DTransformTransformMatrix);
    ASSERT_EQ(m.size(), 16u);
    // persph=1 yields the same entries as PerspectiveMatrix(4000, 3000, 1, 0): 1.5 and 0.000125.
    EXPECT_FLOAT_EQ(m[0], 1.5f);
    EXPECT_FLOAT_EQ(m[3], 0.000125f);
    EXPECT_EQ(perspective->Uint(k3DTransformInterpolationMode), uint32_t{k3DTransformInterpolationCubic});
    EXPECT_EQ(perspective->Uint(k3DTransformBorderMode), uint32_t{D2D1_BORDER_MODE_HARD});

    auto gamma = g.Find("GammaTransfer");
    ASSERT_TRUE(gamma);
    for (uint32_t i : {D2D1_GAMMATRANSFER_PROP_RED_EXPONENT, D2D1_GAMMATRANSFER_PROP_GREEN_EXPONENT,
                       D2D1_GAMMATRANSFER_PROP_BLUE_EXPONENT})
        EXPECT_FLOAT_EQ(gamma->Float(i), 0.5f);
    // gamma=1 gives exponent 0.5 on red, green and blue, and the alpha exponent is not set.
    EXPECT_FALSE(gamma->Has(D2D1_GAMMATRANSFER_PROP_ALPHA_EXPONENT));
    // hue −30 wraps to 330, and tint 0.5 at hue 120 gives (0.5, 1, 0.5, 1), as in the number
    // tests.
    EXPECT_FLOAT_EQ(g.Find("HueRotation")->Float(kHueRotationAngle), 330.0f);
    EXPECT_EQ(g.Find("Tint")->Floats(kTintColor), (std::vector<float>{0.5f, 1, 0.5f, 1}));
    auto blur = g.Find("GaussianBlur");
    // blur=1 and motion=1 give deviations 50 and 80 at 4000 x 3000. The motion angle is passed on
    // as it is.
    EXPECT_FLOAT_EQ(blur->Float(D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION), 50.0f);
    EXPECT_EQ(blur->Uint(D2D1_GAUSSIANBLUR_PROP_BORDER_MODE), uint32_t{D2D1_BORDER_MODE_HARD});
    auto motion = g.Find("DirectionalBlur");
    EXPECT_FLOAT_EQ(motion->Float(D2D1_DIRECTIONALBLUR_PROP_STANDARD_DEVIATION), 80.0f);
    EXPECT_FLOAT_EQ(motion->Float(D2D1_DIRECTIONALBLUR_PROP_ANGLE), -45.0f);
    EXPECT_EQ(motion->Uint(D2D1_DIRECTIONALBLUR_PROP_BORDER_MODE), uint32_t{D2D1_BORDER_MODE_HARD});
    EXPECT_FLOAT_EQ(g.Find("Sepia")->Float(kSepiaIntensity), 0.7f);

    // Each blended style: a CrossFade of the style effect's output over the image before it.
    struct Blend {
        const char* effect;
        float weight;
    } blends[] = {{"Invert", 0.3f}, {"Posterize", 0.5f}, {"Emboss", 0.6f}, {"EdgeDetection", 0.8f}};
    for (int k = 0; k < 4; ++k) {
        auto fade = g.Find("CrossFade", k);
        ASSERT_TRUE(fade);
        EXPECT_FLOAT_EQ(fade->Float(kCrossFadeWeight), blends[k].weight);
        auto style = Graph::InputEffect(*fade, 0);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->name, blends[k].effect);
        // Each fade's first input is the style effect, and its second is the image that effect
        // read. The slider value becomes the fade weight between the two.
        EXPECT_EQ(Graph::InputEffect(*style, 0), Graph::InputEffect(*fade, 1));
    }
    for (uint32_t i : {kPosterizeRedValueCount, kPosterizeGreenValueCount, kPosterizeBlueValueCount})
        EXPECT_EQ(g.Find("Posterize")->Uint(i), 9u);
    EXPECT_FLOAT_EQ(g.Find("Emboss")->Float(kEmbossHeight), 2.5f);
    EXPECT_FLOAT_EQ(g.Find("Emboss")->Float(kEmbossDirection), 90.0f);
    auto edges = g.Find("EdgeDetection");
    // The edge strength stays 1 at edges=0.8; the slider's 0.8 appears as the fade weight instead.
    EXPECT_FLOAT_EQ(edges->Float(kEdgeDetectionStrength), 1.0f);
    EXPECT_FLOAT_EQ(edges->Float(kEdgeDetectionBlurRadius), 2.5f);
    EXPECT_EQ(edges->Uint(kEdgeDetectionOverlayEdges), 0u);
}

TEST(LensStyleStages, EveryFailureFailsTheWholeBuild) {
    struct Case {
        const wchar_t* recipe;
        const GUID* failing;
    } cases[] = {
        {L"lensdist=0.5", &CLSID_D2D1Scale},          {L"lensdist=0.5", &CLSID_D2D1DisplacementMap},
        {L"lensdist=0.5", &CLSID_D2D1Border},         {L"persph=0.5", &CLSID_D2D13DTransform},
        {L"gamma=0.5", &CLSID_D2D1GammaTransfer},     {L"hue=10", &CLSID_D2D1HueRotation},
        {L"tintamt=0.5", &CLSID_D2D1Tint},            {L"blur=0.5", &CLSID_D2D1GaussianBlur},
        {L"motion=0.5", &CLSID_D2D1DirectionalBlur},  {L"sepia=0.5", &CLSID_D2D1Sepia},
        {L"invert=0.5", &CLSID_D2D1Invert},           {L"invert=0.5", &CLSID_D2D1CrossFade},
        {L"poster=0.5", &CLSID_D2D1Posterize},        {L"emboss=0.5", &CLSID_D2D1Emboss},
        {L"edges=0.5", &CLSID_D2D1EdgeDetection},
    };
    for (const Case& c : cases) {
        Graph g;
        g.backend.failingClasses = {*c.failing};
        // One effect class fails to be created, and the build then fails with no result image.
        EXPECT_FALSE(g.Build(c.recipe)) << Narrow(c.recipe);
        EXPECT_FALSE(g.result.image) << Narrow(c.recipe);
    }
    Graph g;
    g.backend.failImages = true;
    // With image making refused, the lens fails, while perspective, which makes no image, still
    // builds.
    EXPECT_FALSE(g.Build(L"lensdist=0.5"));
    EXPECT_TRUE(g.Build(L"persph=0.5"));
}

}  // namespace
