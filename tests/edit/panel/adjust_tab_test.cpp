// The adjust tab painted off screen: which sections register which regions,
// the track span a slider region carries, the clipping of a fold under way,
// the section switch drawn and pressed, and the value texts and label column.
#include <gtest/gtest.h>
#include <wincodec.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "ui/draw.h"
#include "base/clock.h"
#include "base/easing.h"
#include "base/scoped_win.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/panel/adjust_tab.h"
#include "edit/panel/edit_panel.h"
#include "edit/panel/edit_tools.h"
#include "photo/image.h"
#include "tests/edit/panel/tab_paint_fixture.h"
#include "support/offscreen_suite.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

namespace {

constexpr float kLeft = 920, kRight = 1180, kTop = 100;

class AdjustTab : public OffscreenSuite<1200, 1400> {
protected:
    void SetUp() override {
        if (!RedirectToScreen()) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
        EditSession& s = TheEditSession();
        s = EditSession{};
        s.editing = true;
        s.animStart = NowMs() - 10000;
        SetEditExpandedMask(1);
    }
    void TearDown() override {
        RedirectUiSurface(nullptr);
        TheEditSession() = EditSession{};
        App().shown.Reset();
    }

    static float Paint() {
        const float height = PaintTabContent(screen_, [] { return DrawAdjustTab(kLeft, kRight, kTop, 1); });
        EXPECT_GE(height, 0);
        return height;
    }
    static std::optional<HitRegion> RegionOf(int code) { return PanelRegionOf(code); }
    static std::vector<int> CodesIn(int from, int to) {
        std::vector<int> codes;
        for (const HitRegion& region : TheEditSession().regions)
            if (region.code >= from && region.code < to) codes.push_back(region.code);
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    static bool BlueAt(float x, float y) {
        const OffscreenPixel p = screen_.Pixel(static_cast<UINT>(x), static_cast<UINT>(y));
        return p.b > 200 && p.r < 80;
    }

    ScopedUiLanguage language_{kUiSimplified};
};

TEST_F(AdjustTab, SectionsRegisterHeadersSwitchesAutoAndTheRowsTheyShow) {
    const float height = Paint();
    // Headers for every section with further sliders and for the curve; not sharp (5).
    EXPECT_EQ(CodesIn(100, 120), (std::vector<int>{100, 101, 102, 103, 104, 106, 107, 108, 109}));
    EXPECT_EQ(CodesIn(120, 140), (std::vector<int>{120, 121, 122, 123, 124}));
    EXPECT_EQ(CodesIn(140, 160), (std::vector<int>{140, 141, 142, 143, 144}));
    // Only light is expanded: its further rows plus every section's main row.
    std::vector<int> sliders;
    for (int i = 0; i < kSectionCount; ++i)
        if (SectionMainSlider(i) >= 0) sliders.push_back(200 + SectionMainSlider(i));
    for (int k : SectionSliders(0)) sliders.push_back(200 + k);
    std::sort(sliders.begin(), sliders.end());
    EXPECT_EQ(CodesIn(200, 236), sliders);
    for (const HitRegion& region : TheEditSession().regions) EXPECT_TRUE(region.clipped) << region.code;

    // Main rows of light, color and bw carry no label; the others share the label column.
    const HitRegion light = *RegionOf(200);
    EXPECT_FLOAT_EQ(light.rect.left, kLeft + Dp(4));
    EXPECT_FLOAT_EQ(light.aux.left, kLeft + Dp(4) + Dp(2));
    EXPECT_FLOAT_EQ(light.aux.right, kRight - Dp(34) - Dp(8));
    const HitRegion exposure = *RegionOf(201);
    EXPECT_FLOAT_EQ(exposure.aux.left, kLeft + Dp(4) + SliderLabelColumnWidth());
    EXPECT_FLOAT_EQ(exposure.rect.bottom - exposure.rect.top, Dp(24));
    EXPECT_FLOAT_EQ(RegionOf(214)->aux.left, kLeft + Dp(4) + SliderLabelColumnWidth());

    // Header, switch and Auto of light at the top.
    const HitRegion header = *RegionOf(100), chip = *RegionOf(120), autoButton = *RegionOf(140);
    EXPECT_FLOAT_EQ(header.rect.left, kLeft + Dp(18));
    EXPECT_FLOAT_EQ(header.rect.right, autoButton.rect.left - Dp(4));
    EXPECT_FLOAT_EQ(autoButton.rect.right, kRight);
    EXPECT_FLOAT_EQ(chip.rect.left, kLeft - Dp(4));
    EXPECT_FLOAT_EQ(chip.rect.right, kLeft + Dp(18));

    // Ten headers of 28, light's 8 rows and 8 more main rows of 24, 10 x 6, 9 separators of 7, and 16.
    EXPECT_FLOAT_EQ(height, Dp(28) * 10 + Dp(24) * 16 + Dp(6) * 10 + Dp(7) * 9 + Dp(16));
}

TEST_F(AdjustTab, AngleSlidersHaveTheWiderValueColumn) {
    SetEditExpandedMask(1 << 1);
    Paint();
    EXPECT_FLOAT_EQ(RegionOf(220)->aux.right, kRight - Dp(44) - Dp(8));  // hue
    EXPECT_FLOAT_EQ(RegionOf(208)->aux.right, kRight - Dp(34) - Dp(8));  // saturation
    EXPECT_FALSE(RegionOf(201));  // light folded: only its main row
    EXPECT_TRUE(RegionOf(200));
}

TEST_F(AdjustTab, AFoldUnderWayTrimsTheRowsItCutsAndDropsThoseBelow) {
    EditSession& s = TheEditSession();
    SetEditExpandedMask(0);
    s.sectionExpanded[1] = true;
    s.sectionOpen[1] = 0.4;  // eased 0.256 of six rows: the first whole, the second cut
    Paint();
    const HitRegion main = *RegionOf(207);
    const float clipBottom = main.rect.bottom + Dp(24) * 6 * static_cast<float>(EaseInOutCubic(0.4));
    const HitRegion first = *RegionOf(208), cut = *RegionOf(209);
    EXPECT_FLOAT_EQ(first.rect.bottom, main.rect.bottom + Dp(24));
    EXPECT_FLOAT_EQ(cut.rect.top, main.rect.bottom + Dp(24));
    EXPECT_FLOAT_EQ(cut.rect.bottom, clipBottom);
    for (int k : {210, 220, 221, 222}) EXPECT_FALSE(RegionOf(k)) << k;
    // The next section's header follows the part shown.
    EXPECT_FLOAT_EQ(RegionOf(102)->rect.top, clipBottom + Dp(6) + Dp(7));
}

TEST(AdjustTabText, TrimmingKeepsEarlierRegionsAndCutsOnlyTheNewOnes) {
    std::vector<HitRegion> regions(4);
    const float tops[] = {0, 10, 30, 50};
    for (size_t i = 0; i < regions.size(); ++i) {
        regions[i].code = static_cast<int>(i);
        regions[i].rect = D2D1::RectF(0, tops[i], 10, tops[i] + 20);
        regions[i].aux = regions[i].rect;
    }
    TrimRegionsToClip(regions, 1, 30);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_FLOAT_EQ(regions[0].rect.bottom, 20);  // before the fold: untouched
    EXPECT_FLOAT_EQ(regions[1].rect.bottom, 30);
    EXPECT_FLOAT_EQ(regions[1].aux.bottom, 30);
}

TEST_F(AdjustTab, AnOffSectionShowsItsSwitchClearButKeepsItsRowsDraggable) {
    EditSession& s = TheEditSession();
    s.working = ParseRecipe(L"exp=1");
    Paint();
    const HitRegion chip = *RegionOf(120);
    // Inside the chip above its tick mark.
    const float cx = (chip.rect.left + chip.rect.right) / 2, cy = chip.rect.top + Dp(4) + Dp(3);
    EXPECT_TRUE(BlueAt(cx, cy));
    s.working.sectionOff[0] = true;
    Paint();
    EXPECT_FALSE(BlueAt(cx, cy));
    const HitRegion exposure = *RegionOf(201);
    // A drag on the dimmed row switches the section on again.
    s.fineDrag = false;
    SetSliderFromDrag(exposure, 1, static_cast<int>(exposure.aux.right));
    EXPECT_FLOAT_EQ(s.working.sliders[1], 2.0f);
    EXPECT_FALSE(s.working.sectionOff[0]);
}

TEST_F(AdjustTab, TheSwitchTogglesEditsSetsBlackAndWhiteOrRunsAuto) {
    EditSession& s = TheEditSession();
    SectionSwitchPress(2);
    EXPECT_FLOAT_EQ(s.working.sliders[11], 1.0f);
    EXPECT_FALSE(s.working.sectionOff[2]);
    SectionSwitchPress(2);
    EXPECT_TRUE(s.working.sectionOff[2]);
    EXPECT_FLOAT_EQ(s.working.sliders[11], 1.0f);  // its values stay
    EXPECT_EQ(s.undoStack.size(), 2u);

    // Light without edits runs Auto on the photo: a dark one is brightened.
    auto image = std::make_shared<Image>();
    image->ok = true;
    image->width = image->fullWidth = 64;
    image->height = image->fullHeight = 48;
    image->pixels.assign(64 * 48 * 4, 0);
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        const uint8_t v = static_cast<uint8_t>(10 + (i / 4) % 40);
        image->pixels[i] = image->pixels[i + 1] = image->pixels[i + 2] = v;
        image->pixels[i + 3] = 255;
    }
    App().shown.image = image;
    SectionSwitchPress(0);
    EXPECT_TRUE(SectionHasEdits(s.working, 0));
    EXPECT_GT(s.working.sliders[1], 0.0f);
    EXPECT_FALSE(s.working.sectionOff[0]);
    UndoEdit();
    EXPECT_FALSE(SectionHasEdits(s.working, 0));

    // Auto is one undo step that Ctrl+Z takes back whole.
    const Recipe before = s.working;
    AutoPress(0);
    EXPECT_FALSE(s.working.SameAs(before));
    UndoEdit();
    EXPECT_TRUE(s.working.SameAs(before));
}

TEST_F(AdjustTab, AutoWithoutAPhotoChangesNothing) {
    EditSession& s = TheEditSession();
    AutoPress(0);
    AutoPress(kCurveSection);  // no histogram delivered yet
    EXPECT_TRUE(s.working.IsIdentity());
    EXPECT_TRUE(s.undoStack.empty());
}

TEST(AdjustTabText, ValueTextsAndTheirDimming) {
    struct Case {
        int slider;
        float value;
        const wchar_t* text;
        bool dim;
    } cases[] = {
        {1, -0.004f, L"0.00", true},  {1, -0.006f, L"-0.01", false}, {1, 1.234f, L"1.23", false},
        {20, 35.0f, L"35\u00B0", false}, {33, 0.0f, L"0\u00B0", true},  {kLutAmountSlider, 0.8f, L"80%", false},
        {kLutAmountSlider, 1.0f, L"100%", false},
    };
    for (const Case& c : cases) {
        const SliderValueLabel label = SliderValueText(c.slider, c.value);
        EXPECT_EQ(label.text, c.text) << c.slider << " " << c.value;
        EXPECT_EQ(label.dim, c.dim) << c.slider << " " << c.value;
    }
}

TEST(AdjustTabText, TheLabelColumnIsTheWidestLabelPlusSixAtLeast38) {
    EXPECT_FLOAT_EQ(LabelColumnFor(10, 1), 38);
    EXPECT_FLOAT_EQ(LabelColumnFor(40, 1), 46);
    EXPECT_FLOAT_EQ(LabelColumnFor(40, 2), 76);
    EXPECT_FLOAT_EQ(LabelColumnFor(80, 2), 92);
}

}  // namespace
