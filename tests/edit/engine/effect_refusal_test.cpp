// A property write the backend refuses: the stage is left out rather than drawn
// with the effect's defaults, the rest of the chain stays as it was, and the
// shell hears of it; a refused geometry or Crop fails the build.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "edit/engine/d2d_declarations.h"
#include "edit/engine/edit_hooks.h"
#include "tests/edit/engine/stage_graph_fixture.h"

namespace {

using namespace d2dx;

std::vector<std::pair<EffectEvent, int>> g_events;

// Collects the engine's effect events for one test and puts the default back after it.
class EffectRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        saved_ = TheEditHooks().effectEvent;
        TheEditHooks().effectEvent = [](EffectEvent event, int value) { g_events.emplace_back(event, value); };
    }
    void TearDown() override { TheEditHooks().effectEvent = saved_; }

    static std::vector<std::pair<EffectEvent, int>> Refused(int slot) {
        return {{EffectEvent::kPropertyRefused, slot}};
    }

private:
    void (*saved_)(EffectEvent, int) = nullptr;
};

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST_F(EffectRefusal, ARefusedWriteLeavesOnlyItsStageOut) {
    struct Case {
        const wchar_t* recipe;
        GUID effect;
        uint32_t property;
        const char* names;  // with the refusal
        const char* chain;
        int slot;
    };
    const Case cases[] = {
        {L"exp=1;con=0.3", CLSID_D2D1Exposure, kExposureValue, "Contrast", "Contrast,Crop", kSlotExposure},
        {L"hi=0.3;con=0.3", CLSID_D2D1HighlightsShadows, kHighlightsShadowsInputGamma, "Contrast",
         "Border,Contrast,Crop", kSlotHighlightsShadows},
        {L"bri=0.3;exp=1", CLSID_D2D1Brightness, kBrightnessBlackPoint, "Exposure", "Exposure,Crop", kSlotBrightness},
        {L"con=0.3;exp=1", CLSID_D2D1Contrast, kContrastContrast, "Exposure", "Exposure,Crop", kSlotContrast},
        {L"temp=0.3;exp=1", CLSID_D2D1TemperatureTint, kTemperatureTintTint, "Exposure", "Exposure,Crop",
         kSlotTemperatureTint},
        {L"vib=0.5;exp=1", CLSID_D2D1LookupTable3D, kLookupTable3DLut, "Exposure", "Exposure,Crop", kSlotVibrance},
        {L"sat=0.5;exp=1", CLSID_D2D1ColorMatrix, D2D1_COLORMATRIX_PROP_CLAMP_OUTPUT, "Exposure", "Exposure,Crop",
         kSlotColorMatrix},
        {L"bw=0.5;bwtone=0.3;exp=1", CLSID_D2D1Contrast, kContrastContrast, "Exposure,ColorMatrix(BW)",
         "Exposure,ColorMatrix,Crop", kSlotBwTone},
        {L"curve_rgb=0,0;0.5,0.7;1,1;exp=1", CLSID_D2D1TableTransfer, D2D1_TABLETRANSFER_PROP_GREEN_TABLE, "Exposure",
         "Exposure,Crop", kSlotCurves},
        {L"sharp=0.5;exp=1", CLSID_D2D1Sharpen, kSharpenThreshold, "Exposure", "Border,Exposure,Crop", kSlotSharpen},
        {L"sharp=0.5;exp=1", CLSID_D2D1Border, D2D1_BORDER_PROP_EDGE_MODE_Y, "Exposure,Sharpen",
         "Exposure,Sharpen,Crop", kSlotBorder},
        {L"vig=0.5;exp=1", CLSID_D2D1Vignette, kVignetteColor, "Exposure", "Exposure,Crop", kSlotVignette},
    };
    for (const Case& c : cases) {
        const std::string label = Narrow(c.recipe) + " slot " + std::to_string(c.slot);
        g_events.clear();
        StageGraph g;
        g.backend.refusedProperty = std::make_pair(c.effect, c.property);
        ASSERT_TRUE(g.Build(c.recipe, 400, 300)) << label;
        EXPECT_EQ(g.Names(), c.names) << label;
        EXPECT_EQ(g.Chain(), c.chain) << label;
        EXPECT_EQ(g_events, Refused(c.slot)) << label;
        // The same build again is left out the same way and reported again; the shell keeps one line per slot.
        ASSERT_TRUE(g.Build(c.recipe, 400, 300)) << label;
        EXPECT_EQ(g.Chain(), c.chain) << label;
        EXPECT_EQ(g_events.size(), 2u) << label;
    }
}

TEST_F(EffectRefusal, TheOpacityStageIsLeftOutToo) {
    StageGraph g;
    g.backend.refusedProperty = std::make_pair(CLSID_D2D1Opacity, uint32_t(kOpacityOpacity));
    EffectGraphResult result;
    ASSERT_TRUE(BuildEffectGraph(g.backend, g.backend.MakeSource(), 400, 300, ParseRecipe(L"exp=1"), g.cache, result,
                                 0, true, true, 0.5f));
    EXPECT_EQ(RecordingEffectBackend::ChainNames(result.image), "Exposure,Crop");
    EXPECT_EQ(g_events, Refused(kSlotOpacity));
}

// Left out, either would also drop the rotation or the crop: the build fails instead.
TEST_F(EffectRefusal, ARefusedGeometryOrCropFailsTheBuild) {
    const std::pair<GUID, uint32_t> refusals[] = {
        {CLSID_D2D12DAffineTransform, D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX},
        {CLSID_D2D1Crop, D2D1_CROP_PROP_RECT},
    };
    const int slots[] = {kSlotGeometry, kSlotCrop};
    for (int i = 0; i < 2; ++i) {
        g_events.clear();
        StageGraph g;
        g.backend.refusedProperty = refusals[i];
        EXPECT_FALSE(g.Build(L"rot=1;crop=0.1,0.1,0.5,0.5;exp=1", 400, 300)) << slots[i];
        EXPECT_EQ(g.result.image, nullptr) << slots[i];
        EXPECT_EQ(g_events, Refused(slots[i])) << slots[i];
    }
}

TEST_F(EffectRefusal, AMaskKeepsItsOtherAdjustmentsWhenOneIsRefused) {
    // Exposure 0.5 and contrast 0.3 inside a linear mask.
    const wchar_t* recipe = L"mask=lin,0.5,0.2,0.5,0.8,0,0.3,0,0.5,0.3";
    StageGraph plain;
    ASSERT_TRUE(plain.Build(recipe, 400, 300));
    auto composite = plain.Find("Composite");
    ASSERT_NE(composite, nullptr);
    auto alpha = StageGraph::InputEffect(*composite, 1);
    ASSERT_NE(alpha, nullptr);
    auto adjusted = StageGraph::InputEffect(*alpha, 0);
    ASSERT_NE(adjusted, nullptr);
    EXPECT_EQ(adjusted->name, "Contrast");
    EXPECT_EQ(StageGraph::InputEffect(*adjusted, 0)->name, "Exposure");
    EXPECT_TRUE(g_events.empty());

    StageGraph g;
    g.backend.refusedProperty = std::make_pair(CLSID_D2D1Exposure, uint32_t(kExposureValue));
    ASSERT_TRUE(g.Build(recipe, 400, 300));
    EXPECT_EQ(g.Names(), "Local(Linear)");
    composite = g.Find("Composite");
    ASSERT_NE(composite, nullptr);
    alpha = StageGraph::InputEffect(*composite, 1);
    ASSERT_NE(alpha, nullptr);
    adjusted = StageGraph::InputEffect(*alpha, 0);
    ASSERT_NE(adjusted, nullptr);
    EXPECT_EQ(adjusted->name, "Contrast");
    EXPECT_EQ(StageGraph::InputLabel(*adjusted, 0), "source");
    EXPECT_EQ(g_events, Refused(kMaskRefusalBase + 1));
}

}  // namespace
