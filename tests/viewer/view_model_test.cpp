/*
 * Tests the geometry of the photo view: pane sizes in compare mode, the displayed size and fit
 * scale, pan clamping, anchored zoom steps and their animation, carrying zoom across a flip to
 * another photo, and when a full-resolution decode is wanted. A ViewFrame holds the view size,
 * whether a photo is shown and the photo's size. A ViewState holds fit or a zoom with a centre in
 * image pixels, and animT moves it from the recorded start transform to that target.
 */
#include "viewer/view_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ViewFrame Frame(double vw, double vh, double iw, double ih) { return {{vw, vh}, true, {iw, ih}}; }

// The image point shown under a view point at this moment of the animation.
void ImagePointUnder(const ViewState& s, const ViewFrame& f, double x, double y, double& ux, double& uy) {
    ViewTransform t = AnimatedTransformOf(s, f);
    // Inverts the transform: the view point's offset from the view centre is divided by the zoom
    // and added to the centre.
    ux = (x - f.view.width / 2) / t.zoom + t.centerX;
    uy = (y - f.view.height / 2) / t.zoom + t.centerY;
}

TEST(ViewGeometry, PanesOfCompareMode) {
    ViewSize whole = ViewportSizeFor(1000, 600, false, 2);
    EXPECT_EQ(whole.width, 1000);
    EXPECT_EQ(whole.height, 600);
    ViewSize pane = ViewportSizeFor(1000, 600, true, 2);
    // With the last argument 2, each pane is (1000 - 2) / 2 = 499 wide and the right pane begins
    // at 499 + 2 = 501, so x = 600 lies 99 inside it.
    EXPECT_EQ(pane.width, 499);
    EXPECT_EQ(pane.height, 600);
    EXPECT_EQ(RightPaneLeftFor(1000, true, 2), 501);
    EXPECT_EQ(RightPaneLeftFor(1000, false, 2), 0);
    EXPECT_EQ(PaneLocalXFor(600, 1000, true, 2), 99);
    EXPECT_EQ(PaneLocalXFor(400, 1000, true, 2), 400);   // left half: unchanged
    EXPECT_EQ(PaneLocalXFor(600, 1000, false, 2), 600);
    EXPECT_EQ(ViewportSizeFor(1, 1, true, 2).width, 1);  // never below one pixel
}

TEST(ViewGeometry, DisplayedSizeFollowsTheBitmapAspect) {
    ViewSize s;
    ASSERT_TRUE(DisplayedSizeOf(true, true, 6000, 4000, 2560, 1707, s));
    EXPECT_DOUBLE_EQ(s.width, 6000);
    // The height follows the bitmap's aspect rather than the 4000 given, and falls back to 4000
    // when the bitmap size is 0 by 0.
    EXPECT_DOUBLE_EQ(s.height, 6000.0 * 1707 / 2560);
    ASSERT_TRUE(DisplayedSizeOf(true, true, 6000, 4000, 0, 0, s));
    EXPECT_DOUBLE_EQ(s.height, 4000);
    EXPECT_FALSE(DisplayedSizeOf(true, false, 6000, 4000, 2560, 1707, s));
    EXPECT_FALSE(DisplayedSizeOf(false, true, 6000, 4000, 2560, 1707, s));
    EXPECT_FALSE(DisplayedSizeOf(true, true, 0, 4000, 2560, 1707, s));
}

TEST(FitScale, NeverEnlargesAndFitsTheTighterSide) {
    EXPECT_DOUBLE_EQ(FitScaleOf(Frame(1920, 1080, 400, 300)), 1.0);
    // min(1920 / 6000, 1080 / 4000) = min(0.32, 0.27); a small photo would give more than 1 and is
    // held at 1.
    EXPECT_DOUBLE_EQ(FitScaleOf(Frame(1920, 1080, 6000, 4000)), 0.27);
    EXPECT_DOUBLE_EQ(FitScaleOf(Frame(1920, 1080, 3840, 1080)), 0.5);
    EXPECT_DOUBLE_EQ(FitScaleOf(ViewFrame{{1920, 1080}, false, {}}), 1.0);  // nothing shown
}

TEST(ClampPan, KeepsTheViewInsideThePhoto) {
    const ViewFrame f = Frame(1000, 500, 4000, 400);  // at zoom 1: wider than the view, lower than it
    struct Case {
        double x, y, wantX, wantY;
    };
    // The centre can move in x only within [500, 3500], half a view from each edge; the 400-pixel
    // height is below the view's 500, so y is centred at 200.
    const Case kCases[] = {
        {2000, 0, 2000, 200},   // the lower axis is centred
        {100, 300, 500, 200},   // left edge
        {3900, 300, 3500, 200}, // right edge
    };
    for (const Case& c : kCases) {
        ViewState s;
        s.fit = false;
        s.zoom = 1;
        s.centerX = c.x;
        s.centerY = c.y;
        ClampPanOf(s, f);
        EXPECT_DOUBLE_EQ(s.centerX, c.wantX);
        EXPECT_DOUBLE_EQ(s.centerY, c.wantY);
    }
    ViewState s;  // nothing happens without a photo
    s.centerX = -7;
    ClampPanOf(s, ViewFrame{{1000, 500}, false, {}});
    EXPECT_EQ(s.centerX, -7);
}

TEST(SetZoom, KeepsThePointUnderTheAnchorThroughoutTheAnimation) {
    const ViewFrame f = Frame(1000, 750, 4000, 3000);  // fit scale 0.25
    ViewState s;
    // At fit scale 0.25, view point (100, 100) shows image point ((100 - 500) / 0.25 + 2000, (100
    // - 375) / 0.25 + 1500) = (400, 400). Keeping that point there at zoom 1 needs centre (400 +
    // 400, 400 + 275) = (800, 675).
    ASSERT_TRUE(SetZoomOf(s, f, 1.0, 100, 100));
    EXPECT_FALSE(s.fit);
    EXPECT_DOUBLE_EQ(s.zoom, 1.0);
    EXPECT_TRUE(s.animAnchored);
    EXPECT_DOUBLE_EQ(s.centerX, 800);
    EXPECT_DOUBLE_EQ(s.centerY, 675);
    for (double t : {0.0, 0.3, 0.5, 0.8, 1.0}) {
        SCOPED_TRACE(t);
        s.animT = t;
        double ux, uy;
        ImagePointUnder(s, f, 100, 100, ux, uy);
        EXPECT_NEAR(ux, 400, 1e-9);
        EXPECT_NEAR(uy, 400, 1e-9);
    }
}

TEST(SetZoom, ClampedCentreGlidesInsteadOfAnchoring) {
    const ViewFrame f = Frame(1000, 750, 4000, 3000);
    ViewState s;
    s.fit = false;
    s.zoom = 2;
    s.centerX = 250;  // top-left corner of the photo in view
    s.centerY = 187.5;
    // At zoom 1, anchoring the image point (500, 375) under the view's corner would need centre
    // (0, 0), which is outside the allowed range. The centre is clamped to (500, 375) and the
    // animation glides without an anchor.
    ASSERT_TRUE(SetZoomOf(s, f, 1.0, 1000, 750));
    EXPECT_FALSE(s.animAnchored);
    EXPECT_DOUBLE_EQ(s.centerX, 500);
    EXPECT_DOUBLE_EQ(s.centerY, 375);
}

TEST(SetZoom, LimitsAndReturnToFit) {
    const ViewFrame f = Frame(1000, 750, 4000, 3000);  // fit scale 0.25
    struct Case {
        const char* name;
        double z;
        bool fit;
        double zoom;  // when not fit
    };
    // The fit scale is 0.25, so the fit band reaches 0.25 * 1.0001 = 0.250025, and 32 is the upper
    // limit.
    const Case kCases[] = {
        {"past 3200 % stops at 3200 %", 100, false, 32},
        {"exactly the limit", 32, false, 32},
        {"below fit returns to fit", 0.1, true, 0},
        {"within 1.0001 of fit counts as fit", 0.250024, true, 0},
        {"just above fit zooms", 0.2502, false, 0.2502},
        {"negative returns to fit", -3, true, 0},
        {"infinite stops at the limit", std::numeric_limits<double>::infinity(), false, 32},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ViewState s;
        ASSERT_TRUE(SetZoomOf(s, f, c.z, 500, 375));
        EXPECT_EQ(s.fit, c.fit);
        if (!c.fit) {
            EXPECT_DOUBLE_EQ(s.zoom, c.zoom);
        }
        EXPECT_EQ(s.animT, 0);  // every change animates
    }
}

TEST(SetZoom, RefusesWithoutAPhotoOrANumber) {
    ViewState s;
    s.animT = 1;
    EXPECT_FALSE(SetZoomOf(s, ViewFrame{{1000, 750}, false, {}}, 2, 0, 0));
    // Neither refusal changes the state: it stays fitted and animT keeps its value.
    EXPECT_FALSE(SetZoomOf(s, Frame(1000, 750, 4000, 3000), std::nan(""), 0, 0));
    EXPECT_TRUE(s.fit);
    EXPECT_EQ(s.animT, 1);
}

TEST(SetZoom, SmallPhotoStaysAtOneToOne) {
    const ViewFrame f = Frame(1920, 1080, 400, 300);
    ViewState s;
    // The fit scale of a 400 by 300 photo in 1920 by 1080 is capped at 1, so fit already shows 1:1
    // and zoom 1 stays fit.
    EXPECT_FALSE(ToggleGoesToActualPixels(s, f));  // "1:1" toggles back to fit, which is 100 %
    ASSERT_TRUE(SetZoomOf(s, f, 1.0, 960, 540));
    EXPECT_TRUE(s.fit);
    EXPECT_DOUBLE_EQ(ShownZoomOf(s, f), 1.0);
    EXPECT_TRUE(ToggleGoesToActualPixels(s, Frame(1920, 1080, 4000, 3000)));
}

TEST(ViewAnimation, EndpointsAndLogarithmicZoom) {
    const ViewFrame f = Frame(1000, 750, 4000, 3000);
    ViewState s;
    s.fit = false;
    s.zoom = 4;
    s.centerX = 1000;
    s.centerY = 900;
    s.animFromZoom = 1;
    s.animFromX = 2000;
    s.animFromY = 1500;
    s.animT = 0;
    ViewTransform start = AnimatedTransformOf(s, f);
    EXPECT_DOUBLE_EQ(start.zoom, 1);
    EXPECT_DOUBLE_EQ(start.centerX, 2000);
    // The zoom moves on a log scale, so halfway from 1 to 4 is 2. The centres move linearly: (2000
    // + 1000) / 2 = 1500 and (1500 + 900) / 2 = 1200.
    s.animT = 0.5;  // eased to one half: half way on the log scale
    ViewTransform mid = AnimatedTransformOf(s, f);
    EXPECT_NEAR(mid.zoom, 2, 1e-12);
    EXPECT_NEAR(mid.centerX, 1500, 1e-9);
    EXPECT_NEAR(mid.centerY, 1200, 1e-9);
    s.animT = 1;
    ViewTransform end = AnimatedTransformOf(s, f);
    EXPECT_DOUBLE_EQ(end.zoom, 4);
    EXPECT_DOUBLE_EQ(end.centerX, 1000);
    EXPECT_DOUBLE_EQ(end.centerY, 900);
    s.fit = true;  // the fit target is the fit scale about the photo's centre
    ViewTransform fitted = AnimatedTransformOf(s, f);
    EXPECT_DOUBLE_EQ(fitted.zoom, 0.25);
    EXPECT_DOUBLE_EQ(fitted.centerX, 2000);
    EXPECT_DOUBLE_EQ(fitted.centerY, 1500);
}

TEST(ViewAnimation, NewStepStartsFromTheAnimatedStateWithoutAJump) {
    const ViewFrame f = Frame(1000, 750, 4000, 3000);
    ViewState s;
    ASSERT_TRUE(SetZoomOf(s, f, 1.0, 100, 100));
    s.animT = 0.4;
    ViewTransform shown = AnimatedTransformOf(s, f);
    // The second step takes the transform shown at 0.4 as its start, so the picture does not jump.
    ASSERT_TRUE(SetZoomOf(s, f, 2.0, 700, 500));
    EXPECT_EQ(s.animT, 0);
    ViewTransform restart = AnimatedTransformOf(s, f);
    EXPECT_NEAR(restart.zoom, shown.zoom, 1e-12);
    EXPECT_NEAR(restart.centerX, shown.centerX, 1e-9);
    EXPECT_NEAR(restart.centerY, shown.centerY, 1e-9);
    // ...and the point that was under the pointer when the step began stays there.
    ASSERT_TRUE(s.animAnchored);
    double startX, startY;
    ImagePointUnder(s, f, 700, 500, startX, startY);
    for (double t : {0.5, 1.0}) {
        s.animT = t;
        double ux, uy;
        ImagePointUnder(s, f, 700, 500, ux, uy);
        EXPECT_NEAR(ux, startX, 1e-9);
        EXPECT_NEAR(uy, startY, 1e-9);
    }
}

TEST(KeepZoom, FlipKeepsZoomAndRelativePosition) {
    ViewState zoomed;
    zoomed.fit = false;
    zoomed.zoom = 3;
    zoomed.centerX = 1000;
    zoomed.centerY = 500;
    // The centre is kept as a fraction of the photo: 1000 / 4000 and 500 / 2000, both 0.25, which
    // on a 6000 by 4000 photo gives (1500, 1000).
    KeepZoomRecord r = KeepZoomFor(zoomed, Frame(1000, 750, 4000, 2000), 7);
    ASSERT_TRUE(r.pending);
    EXPECT_EQ(r.index, 7);

    ViewState next;  // the new photo starts fitted
    // A record applies only to its own index and only once the photo size is known; these refusals
    // keep it pending.
    EXPECT_FALSE(ApplyKeepZoom(r, next, Frame(1000, 750, 6000, 4000), 6));  // another photo
    EXPECT_FALSE(ApplyKeepZoom(r, next, ViewFrame{{1000, 750}, false, {}}, 7));  // size unknown yet
    EXPECT_TRUE(r.pending);
    ASSERT_TRUE(ApplyKeepZoom(r, next, Frame(1000, 750, 6000, 4000), 7));
    EXPECT_FALSE(r.pending);
    EXPECT_FALSE(next.fit);
    EXPECT_DOUBLE_EQ(next.zoom, 3);
    EXPECT_DOUBLE_EQ(next.centerX, 1500);
    EXPECT_DOUBLE_EQ(next.centerY, 1000);
    EXPECT_FALSE(ApplyKeepZoom(r, next, Frame(1000, 750, 6000, 4000), 7));  // once only
}

TEST(KeepZoom, LargerFitScaleWinsButStaysInZoomMode) {
    ViewState zoomed;
    zoomed.fit = false;
    zoomed.zoom = 0.5;
    zoomed.centerX = 2000;
    zoomed.centerY = 1500;
    KeepZoomRecord r = KeepZoomFor(zoomed, Frame(1000, 750, 4000, 3000), 1);
    ViewState next;
    // An 800 by 600 photo fits at 1, capped from 1.25, which beats the recorded 0.5; the centre
    // fraction 0.5 gives 400.
    ASSERT_TRUE(ApplyKeepZoom(r, next, Frame(1000, 750, 800, 600), 1));  // fit scale 1
    EXPECT_FALSE(next.fit);
    EXPECT_DOUBLE_EQ(next.zoom, 1);
    EXPECT_DOUBLE_EQ(next.centerX, 400);
}

// A flip while fitted must not leave an older record behind that would zoom a
// later visit of that photo.
TEST(KeepZoom, FlipWhileFittedLeavesNothingPending) {
    ViewState fitted;
    EXPECT_FALSE(KeepZoomFor(fitted, Frame(1000, 750, 4000, 3000), 3).pending);
    ViewState zoomed;
    zoomed.fit = false;
    EXPECT_FALSE(KeepZoomFor(zoomed, ViewFrame{{1000, 750}, false, {}}, 3).pending);
}

TEST(FullDecodeRequest, AskedWhenZoomPassesTheShownResolution) {
    SharpRequestInputs base;
    base.fit = false;
    base.current = 4;
    base.hasImage = true;
    base.bitmapWidth = 2560;
    base.imageFullWidth = 6000;
    // 2560 / 6000 = 0.4267, times 1.01 is 0.4309, so 0.432 asks for the full bitmap and 0.43 does
    // not.
    base.zoom = 0.432;  // above 2560 / 6000 * 1.01 = 0.4309
    EXPECT_TRUE(WantsFullDecode(base));

    struct Case {
        const char* name;
        void (*change)(SharpRequestInputs&);
    };
    const Case kNo[] = {
        {"within 1 %", [](SharpRequestInputs& in) { in.zoom = 0.43; }},
        {"fitted", [](SharpRequestInputs& in) { in.fit = true; }},
        {"full image shown", [](SharpRequestInputs& in) { in.shownIsFull = true; }},
        {"its full bitmap failed", [](SharpRequestInputs& in) { in.fullFailedIndex = 4; }},
        {"placeholder shown", [](SharpRequestInputs& in) { in.placeholderShown = true; }},
        {"no displayed size", [](SharpRequestInputs& in) { in.hasImage = false; }},
        {"no current photo", [](SharpRequestInputs& in) { in.current = -1; }},
        {"unknown full width", [](SharpRequestInputs& in) { in.imageFullWidth = 0; }},
    };
    // Each row changes one input from the base, which on its own would want the decode.
    for (const Case& c : kNo) {
        SCOPED_TRACE(c.name);
        SharpRequestInputs in = base;
        c.change(in);
        EXPECT_FALSE(WantsFullDecode(in));
    }
}

}  // namespace
