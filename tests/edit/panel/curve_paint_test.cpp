// The curve editor and the histogram box painted off screen: the regions the
// editor registers and where, the curve area it leaves for the mouse, and
// what the histogram box shows before and after the first result.
#include <gtest/gtest.h>

#include "ui/draw.h"
#include "edit/panel/curve_editor.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/histogram_panel.h"
#include "support/offscreen_suite.h"
#include "support/scoped_ui_language.h"
#include "viewer/app_state.h"

namespace {

class CurvePaint : public OffscreenSuite<400, 400> {
protected:
    void SetUp() override {
        if (!RedirectToScreen()) GTEST_SKIP() << "no Direct2D target (needs a display under Wine)";
        TheEditSession() = EditSession{};
        TheEditSession().editing = true;
        savedReduced_ = Viewer().reducedMotion;
        Viewer().reducedMotion = true;
    }
    void TearDown() override {
        RedirectUiSurface(nullptr);
        TheEditSession() = EditSession{};
        Viewer().reducedMotion = savedReduced_;
    }

    static void Paint(void (*draw)()) {
        screen_.target->BeginDraw();
        screen_.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        draw();
        ASSERT_TRUE(SUCCEEDED(screen_.target->EndDraw()));
    }
    static const HitRegion* Region(int code) {
        for (const HitRegion& r : TheEditSession().regions)
            if (r.code == code) return &r;
        return nullptr;
    }

    ScopedUiLanguage language_{kUiSimplified};
    bool savedReduced_ = false;
};

float height = 0;

TEST_F(CurvePaint, TheEditorRegistersItsRowAndAGraphAsWideAsTheSection) {
    Paint([] { height = DrawCurveEditor(40, 296, 20, 1, false); });
    EXPECT_FLOAT_EQ(height, 30 + 256);
    const EditSession& s = TheEditSession();
    EXPECT_FLOAT_EQ(s.curveArea.left, 48);
    EXPECT_FLOAT_EQ(s.curveArea.top, 58);
    EXPECT_FLOAT_EQ(s.curveArea.right, 288);
    EXPECT_FLOAT_EQ(s.curveArea.bottom, 298);
    const HitRegion* graph = Region(700);
    ASSERT_NE(graph, nullptr);
    EXPECT_FLOAT_EQ(graph->rect.left, 36);
    EXPECT_FLOAT_EQ(graph->rect.bottom, 310);
    EXPECT_TRUE(graph->clipped);
    const HitRegion* selector = Region(710);
    ASSERT_NE(selector, nullptr);
    EXPECT_FLOAT_EQ(selector->rect.left, 40);
    EXPECT_GE(selector->rect.right, 40 + 8 + 22);  // margin, label, chevron room
    for (int k = 0; k < 4; ++k) {
        const HitRegion* picker = Region(720 + k);
        ASSERT_NE(picker, nullptr) << k;
        EXPECT_FLOAT_EQ(picker->rect.right, 296 - (3 - k) * 30) << k;
        EXPECT_FLOAT_EQ(picker->rect.right - picker->rect.left, 26) << k;
        EXPECT_FLOAT_EQ(picker->rect.bottom - picker->rect.top, 22) << k;
    }
    // The white end point of the master curve sits on the bottom-left corner of the area.
    const OffscreenPixel corner = screen_.Pixel(48, 297);
    EXPECT_GT(corner.r, 200);
    EXPECT_GT(corner.b, 200);
}

TEST_F(CurvePaint, NoCurveStrokeReachesPastItsEndPointsIntoTheFramesCorners) {
    Paint([] { DrawCurveEditor(40, 296, 20, 1, false); });
    // The area runs from (48, 58) to (288, 298); the end points' discs reach 6
    // pixels around its corners, the graph's frame 8 beyond it.
    struct Probe {
        UINT x, y;
    };
    for (const Probe p : {Probe{295, 51}, Probe{294, 52}, Probe{41, 305}, Probe{42, 304}}) {
        const OffscreenPixel pixel = screen_.Pixel(p.x, p.y);
        EXPECT_LT(pixel.r, 40) << p.x << ", " << p.y;
        EXPECT_LT(pixel.g, 40) << p.x << ", " << p.y;
    }
}

TEST_F(CurvePaint, TheHistogramBoxStaysEmptyUntilTheFirstResult) {
    Paint([] { DrawHistogramPanel(D2D1::RectF(20, 20, 276, 84), 1); });
    const OffscreenPixel empty = screen_.Pixel(148, 70);
    EXPECT_LT(empty.r, 10);
    EXPECT_LT(empty.g, 10);

    HistogramResult result;
    result.source = &height;
    result.final.pixelCount = 100;
    for (int c = 0; c < 3; ++c) result.final.bins[c][128] = 100;
    ASSERT_TRUE(AcceptHistogramResult(result, &height));
    Paint([] { DrawHistogramPanel(D2D1::RectF(20, 20, 276, 84), 1); });
    // Level 128 of the three channels, over each other, near the bottom of the box.
    const float x = 26 + 128 * 244 / 255.0f;
    const OffscreenPixel filled = screen_.Pixel(static_cast<UINT>(x), 76);
    EXPECT_GT(filled.r, 30);  // additive or not: the platform decides
    EXPECT_GT(filled.g, 30);
    EXPECT_GT(filled.b, 30);
    const OffscreenPixel beside = screen_.Pixel(60, 76);
    EXPECT_LT(beside.g, 10);
}

}  // namespace
