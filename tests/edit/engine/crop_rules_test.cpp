/*
 * Tests the crop geometry. DragCropRect turns one pointer move on a handle into a new pixel box.
 * SetCropFromPixels and the aspect functions store and reshape the crop a Recipe holds as
 * fractions (x, y, w, h) of the photo. RotateCropLeft and FlipCrop turn the crop with the photo.
 * The straighten, zoom, fit and hit-test helpers drive the ruler, wheel zoom and handle picking.
 * PixelBox holds left, top, right and bottom in pixels. As the cases show, handles are numbered:
 * 1–4 are the corners clockwise from top-left, 5–8 the top, right, bottom and left edges, 9 a
 * move, and 0 none.
 */
#include "edit/engine/crop_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The crop is stored in floats, so it is matched to 1e-5. Pixel boxes are matched to 1e-9.
void ExpectCrop(const Recipe& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.crop[0], x, 1e-5) << what;
    EXPECT_NEAR(r.crop[1], y, 1e-5) << what;
    EXPECT_NEAR(r.crop[2], w, 1e-5) << what;
    EXPECT_NEAR(r.crop[3], h, 1e-5) << what;
}

void ExpectBox(const PixelBox& b, double l, double t, double r, double bottom, const char* what) {
    EXPECT_NEAR(b.left, l, 1e-9) << what;
    EXPECT_NEAR(b.top, t, 1e-9) << what;
    EXPECT_NEAR(b.right, r, 1e-9) << what;
    EXPECT_NEAR(b.bottom, bottom, 1e-9) << what;
}

// One pointer move from the press crop 1000..2000 x 1000..2000 of a 4000 x 3000 photo.
struct DragCase {
    // px and py are the pointer in photo pixels for corner and edge handles. moveX and moveY are
    // the offset for a move. ratio 0 means free.
    int handle;
    double px, py, moveX, moveY, minSize, ratio;
    PixelBox expected;
    const char* what;
};

TEST(CropRules, CornersEdgesAndMoves) {
    // Traces: a pointer at (500, 400) is 500 left of and 600 above the anchor (1000, 1000);
    // mirrored, that gives right 1500 and bottom 1600. At 3:2, (3800, 2200) spans 2800 × 1200, and
    // the shorter side 1200 sets the width to 1800. With a square ratio, the 2000 pixels below the
    // crop limit both sides. At ratio 4 a bottom of 3000 asks for 8000 wide; about centre 1500
    // only 3000 fits, so the height becomes 750.
    const DragCase cases[] = {
        {3, 1500, 1800, 0, 0, 8, 0, {1000, 1000, 1500, 1800}, "bottom-right inwards"},
        {3, 500, 400, 0, 0, 8, 0, {1000, 1000, 1500, 1600}, "bottom-right past the anchor: mirrored distance, same side"},
        {3, 1002, 1001, 0, 0, 8, 0, {1000, 1000, 1008, 1008}, "onto the anchor: 8 pixels at least"},
        {3, 1002, 1001, 0, 0, 240, 0, {1000, 1000, 1240, 1240}, "48 DIP at a scale of 0.2 is 240 pixels"},
        {1, 2500, 2600, 0, 0, 8, 0, {1500, 1400, 2000, 2000}, "top-left past the anchor"},
        {2, 900, 2100, 0, 0, 8, 0, {1000, 1900, 1100, 2000}, "top-right past the anchor"},
        {4, -50, 5000, 0, 0, 8, 0, {0, 1000, 2000, 3000}, "bottom-left: the pointer is cut to the photo"},
        {3, 3800, 2200, 0, 0, 8, 1.5, {1000, 1000, 2800, 2200}, "3:2 follows the shorter side"},
        {3, 4000, 3000, 0, 0, 8, 1.0, {1000, 1000, 3000, 3000}, "square: the room below limits both sides"},
        {5, 0, 500, 0, 0, 8, 0, {1000, 500, 2000, 2000}, "top edge up"},
        {5, 0, 2500, 0, 0, 8, 0, {1000, 1992, 2000, 2000}, "top edge past the bottom stops 8 pixels short"},
        {6, 3000, 0, 0, 0, 8, 0, {1000, 1000, 3000, 2000}, "right edge"},
        {8, -100, 0, 0, 0, 8, 0, {0, 1000, 2000, 2000}, "left edge cut to the photo"},
        {7, 0, 2500, 0, 0, 8, 1, {750, 1000, 2250, 2500}, "bottom edge with a square: the width follows about the centre"},
        {7, 0, 3000, 0, 0, 8, 4, {0, 1000, 3000, 1750}, "a too wide result stops at the photo and moves the edge back"},
        {9, 0, 0, 500, -300, 8, 0, {500, 1300, 1500, 2300}, "a move takes the crop against the pointer"},
        {9, 0, 0, -5000, 5000, 8, 0, {3000, 0, 4000, 1000}, "a move stops at the photo's edges"},
    };
    for (const DragCase& c : cases) {
        CropDrag d;
        d.handle = c.handle;
        d.atPress = {1000, 1000, 2000, 2000};
        d.px = c.px;
        d.py = c.py;
        d.moveX = c.moveX;
        d.moveY = c.moveY;
        d.minSize = c.minSize;
        d.ratio = c.ratio;
        // Every drag starts from 1000..2000 on both axes of a 4000 × 3000 photo.
        ExpectBox(DragCropRect(d, 4000, 3000), c.expected.left, c.expected.top, c.expected.right, c.expected.bottom,
                  c.what);
    }
}

TEST(CropRules, SetCropFromPixelsKeepsOnePixelInsideThePhoto) {
    Recipe r;
    // Left −10 is cut to 0 and right 5000 to 4000, so w is 1. The bottom above the top leaves one
    // pixel of height, 1/2000, at top 100/2000 = 0.05.
    SetCropFromPixels(r, -10, 100, 5000, 50, 4000, 2000);
    ExpectCrop(r, 0, 0.05, 1, 1 / 2000.0, "right beyond, bottom above top");
}

TEST(CropRules, AspectPresetsFollowTheCropsShapeButSquareIsNeverPortrait) {
    Recipe tall;
    tall.crop = {0.3f, 0.0f, 0.4f, 1.0f};  // 1600 x 3000 of 4000 x 3000
    Recipe square = tall;
    // Preset 2 is square. The 1600 × 3000 crop becomes 1600 × 1600, centred, with top (3000 −
    // 1600) / 2 = 700 pixels, that is 0.7/3.
    ChooseCropAspect(square, 2, 4000, 3000);
    EXPECT_FALSE(square.portrait);
    ExpectCrop(square, 0.3, 0.7 / 3, 0.4, 1.6 / 3, "square about the centre");
    Recipe wide = tall;
    // Preset 3 follows the tall crop's shape and turns portrait, so height over width is 16:9.
    ChooseCropAspect(wide, 3, 4000, 3000);
    EXPECT_TRUE(wide.portrait);
    EXPECT_NEAR(wide.crop[3] * 3000 / (wide.crop[2] * 4000), 16.0 / 9, 1e-3);
    ChooseCropOrientation(wide, false, 4000, 3000);  // only ever shrinks
    EXPECT_NEAR(wide.crop[2] * 4000 / (wide.crop[3] * 3000), 16.0 / 9, 1e-3);
    Recipe original;
    // Aspect 1 takes the photo's own sides, longer over shorter, giving 4/3 for 3000 × 4000 unless
    // portrait.
    original.aspect = 1;
    EXPECT_NEAR(CropAspectRatio(original, 3000, 4000), 4.0 / 3, 1e-12);  // landscape unless portrait
    original.portrait = true;
    EXPECT_NEAR(CropAspectRatio(original, 3000, 4000), 0.75, 1e-12);
    // A default recipe is free. Its ratio is 0 and applying it leaves the crop alone.
    Recipe free;
    EXPECT_EQ(CropAspectRatio(free, 3000, 4000), 0);
    free.crop = {0.1f, 0.1f, 0.5f, 0.5f};
    ApplyCropAspect(free, 3000, 4000);
    ExpectCrop(free, 0.1, 0.1, 0.5, 0.5, "free leaves the crop");
}

TEST(CropRules, RotateLeftTurnsTheCropWithThePhotoAndSwapsTheOrientation) {
    Recipe r;
    r.aspect = 3;
    r.crop = {0.1f, 0.2f, 0.7f, 0.5f};
    RotateCropLeft(r);
    ExpectCrop(r, 0.2, 1 - 0.8, 0.5, 0.7, "(x, y, w, h) -> (y, 1 - (x + w), h, w)");
    EXPECT_EQ(r.rot, 1);
    EXPECT_TRUE(r.portrait);
    // A whole 16:9 photo becomes an upright 9:16 one.
    EXPECT_NEAR(CropAspectRatio(r, 900, 1600), 9.0 / 16, 1e-12);
    RotateCropLeft(r);
    EXPECT_EQ(r.rot, 2);
    EXPECT_FALSE(r.portrait);
    // The mapping applied twice: (0.2, 0.2, 0.5, 0.7) becomes (0.2, 1 − 0.7, 0.7, 0.5).
    ExpectCrop(r, 0.2, 0.3, 0.7, 0.5, "half a turn");
    Recipe square;
    square.aspect = 2;
    RotateCropLeft(square);
    // A square never turns portrait.
    EXPECT_FALSE(square.portrait);
}

TEST(CropRules, FlipMirrorsTheCropTurnAndAngle) {
    Recipe r;
    r.crop = {0.1f, 0.2f, 0.3f, 0.4f};
    r.straight = 12.5f;
    r.rot = 1;
    FlipCrop(r);
    // x becomes 1 − (0.1 + 0.3) = 0.6, rot 1 becomes 3, and the straighten angle changes sign.
    ExpectCrop(r, 0.6, 0.2, 0.3, 0.4, "mirrored");
    EXPECT_FLOAT_EQ(r.straight, -12.5f);
    EXPECT_EQ(r.rot, 3);
    EXPECT_TRUE(r.flip);
}

TEST(CropRules, TheRulerAndItsReadout) {
    // A drag of 60 pixels upwards at 6 pixels per degree is 10°.
    EXPECT_FLOAT_EQ(StraightenFromDrag(0, -60, 6), 10.0f);  // 6 pixels per degree, left turns up
    EXPECT_FLOAT_EQ(StraightenFromDrag(2, 1, 6), 1.8f);     // rounded to 0.1
    // The result is clamped to ±45°.
    EXPECT_FLOAT_EQ(StraightenFromDrag(40, -600, 6), 45.0f);
    EXPECT_FLOAT_EQ(StraightenFromDrag(-40, 600, 6), -45.0f);
    const struct {
        float angle;
        const wchar_t* text;
    } readouts[] = {{0, L"0.0°"}, {0.04f, L"0.0°"}, {-0.04f, L"0.0°"}, {-0.1f, L"-0.1°"}, {12.5f, L"12.5°"},
                    {-45, L"-45.0°"}};
    // One decimal with a degree sign. ±0.04 rounds to 0.0 without a minus sign.
    for (const auto& r : readouts) EXPECT_EQ(StraightenReadout(r.angle), r.text) << r.angle;
}

TEST(CropRules, OneNotchAtTheCentreAndTheZoomLimits) {
    // One notch of 1.1 at the centre shrinks both sides to 1/1.1 ≈ 0.909 and keeps the centre.
    const CropBox one = CropZoomStep({0, 0, 1, 1}, 0.5, 0.5, 1.1, 6000, 4000, 0);
    EXPECT_NEAR(one.w, 1 / 1.1, 1e-12);
    EXPECT_NEAR(one.h, 1 / 1.1, 1e-12);
    EXPECT_NEAR(one.x + one.w / 2, 0.5, 1e-12);
    EXPECT_NEAR(one.y + one.h / 2, 0.5, 1e-12);
    struct Case {
        double width, height, degrees, w, h;
        const char* what;
    };
    // For 1000 × 800, 64 pixels of the 800 side is 0.08, and the other side takes the same
    // fraction. At 10° the floor grows by cos + sin times 6000/4000 = 1.5. A 40 × 30 photo is
    // smaller than 64 pixels, so the whole photo is the least.
    const Case smallest[] = {
        {6000, 4000, 0, 0.05, 0.05, "5 % of a large photo"},
        {1000, 800, 0, 0.08, 0.08, "64 pixels of the short side, the other side in step"},
        {6000, 4000, 10, 0.05 * (std::cos(0.174532925) + std::sin(0.174532925) * 1.5),
         0.05 * (std::cos(0.174532925) + std::sin(0.174532925) * 1.5), "times the straighten factor"},
        {40, 30, 0, 1, 1, "a tiny photo cannot be zoomed"},
    };
    for (const Case& c : smallest) {
        // A factor of 1e12 drives the box straight to its smallest size.
        const CropBox z = CropZoomStep({0, 0, 1, 1}, 0.3, 0.6, 1e12, c.width, c.height, c.degrees);
        EXPECT_NEAR(z.w, c.w, 1e-7) << c.what;
        EXPECT_NEAR(z.h, c.h, 1e-7) << c.what;
    }
    // A factor near 0 zooms out to the whole width, with x cut back to 0.
    const CropBox out = CropZoomStep({0.7, 0.1, 0.3, 0.2}, 0.9, 0.2, 1e-6, 6000, 4000, 0);
    EXPECT_NEAR(out.w, 1, 1e-12);
    EXPECT_NEAR(out.x, 0, 1e-12);
    // Zero, negative, infinite and NaN factors return the box unchanged.
    const double bads[] = {0.0, -1.0, INFINITY, NAN};
    for (const double bad : bads) {
        const CropBox same = CropZoomStep({0.1, 0.2, 0.3, 0.4}, 0.5, 0.5, bad, 6000, 4000, 0);
        EXPECT_EQ(same.x, 0.1);
        EXPECT_EQ(same.w, 0.3);
    }
}

TEST(CropRules, CoverScaleIsTheGeometrysEnlargement) {
    EXPECT_DOUBLE_EQ(StraightenCoverScale(6000, 4000, 0), 1);
    // At 45° on 10000 × 500 the scale is cos 45° + sin 45° · 10000/500 = √0.5 · 21.
    EXPECT_NEAR(StraightenCoverScale(10000, 500, 45), std::sqrt(0.5) * 21, 1e-12);
    // Swapping the sides and negating the angle gives the same scale.
    EXPECT_DOUBLE_EQ(StraightenCoverScale(4000, 6000, -10), StraightenCoverScale(6000, 4000, 10));
}

TEST(CropRules, CentreAndFitAndTheViewThatPutsACropOnAFrame) {
    // The box is 400 × 300 and the content 8:3, so full width gives a height of 150, centred at
    // top 50 + (300 − 150) / 2 = 125.
    const PixelBox f = CentreAndFit({100, 50, 500, 350}, 8000, 3000);  // enlarges or shrinks alike
    ExpectBox(f, 100, 125, 500, 275, "full width, centred");
    // Zero-width content collapses to the box's centre.
    ExpectBox(CentreAndFit({0, 0, 10, 10}, 0, 5), 5, 5, 5, 5, "nothing to fit");
    // The crop is 0.5 · 4000 = 2000 by 0.25 · 4800 = 1200 pixels, and 400 × 300 fits both at 0.2.
    // The offsets put the crop's corner (1000, 2400) at the frame's corner (100, 100).
    const CropView v = CropViewFor({100, 100, 500, 400}, {0.25, 0.5, 0.5, 0.25}, 4000, 4800);
    EXPECT_NEAR(v.scale, 0.2, 1e-12);
    EXPECT_NEAR(v.offsetX, 100 - 1000 * 0.2, 1e-9);
    EXPECT_NEAR(v.offsetY, 100 - 2400 * 0.2, 1e-9);
}

TEST(CropRules, FrameZonesAndTheirOrder) {
    const PixelBox frame{100, 100, 400, 300};
    const struct {
        double x, y;
        int handle;
        const char* what;
    } cases[] = {
        {84, 84, 1, "the corner zone reaches outside"},   {83, 84, 0, "17 pixels off is outside it"},
        {416, 84, 2, "top right"},                       {416, 316, 3, "bottom right"},
        {84, 316, 4, "bottom left"},                      {115, 105, 1, "a corner wins over the edge"},
        {200, 91, 5, "top edge band"},                    {200, 89, 0, "beyond the band"},
        {409, 200, 6, "right edge"},                      {200, 309, 7, "bottom edge"},
        {91, 200, 8, "left edge"},                        {200, 200, 9, "inside"},
        {500, 500, 0, "far away"},
    };
    // Corner zones reach 16 pixels beyond each corner, so 84 hits and 83 misses. Edge bands reach
    // 10, so 9 off hits and 11 off misses. Corners are tried before edges, and edges before the
    // inside.
    for (const auto& c : cases) EXPECT_EQ(HitTestCropRect(frame, c.x, c.y, 16, 10), c.handle) << c.what;
    // A frame smaller than its corners: the rules' order decides.
    const PixelBox tiny{100, 100, 120, 110};
    // The 20 × 10 frame is smaller than its corner zones, so the order of the rules picks the
    // handle.
    EXPECT_EQ(HitTestCropRect(tiny, 110, 105, 16, 10), 1);
    EXPECT_EQ(HitTestCropRect(tiny, 118, 109, 16, 10), 2);  // the top wins on the right
    EXPECT_EQ(HitTestCropRect(tiny, 103, 126, 16, 10), 4);
}

}  // namespace
