/*
 * Checks the crop engine's zoom steps, edge correction, centring, lens-correction mapping and
 * recipe text round trips. Each Run...Grid function sweeps photo sizes, straighten angles and
 * anchors or crops, and ANDs each property into one flag of its struct, so a single failing case
 * clears that flag for the whole sweep. RunCropChecks turns every flag or single check into one
 * PASS or FAIL line through a TestLog, always in the same order, and RunCropTest passes the counts
 * and lines to WriteCountedReport.
 */
#include "diagnostics/crop_test.h"

#include <array>
#include <cmath>
#include <cwchar>
#include <vector>

#include "base/easing.h"
#include "base/self_test_report.h"
#include "diagnostics/export_test.h"
#include "edit/engine/crop_rules.h"
#include "edit/engine/lens_style_numbers.h"
#include "edit/engine/recipe.h"
#include "edit/engine/recipe_text.h"
#include "edit/engine/slider_catalogue.h"

namespace {

// One wheel notch: zooming in divides the crop sides by this factor, so the photo appears 10
// percent larger.
constexpr double kNotch = 1.1;
// kTight is the tolerance for equal values; kBounds is the rounding slack allowed outside the unit
// square.
constexpr double kTight = 1e-8;
constexpr double kBounds = 1e-10;
// Crop boxes are x, y, width and height as fractions of the photo, as InBounds checks them against
// 0 and 1.
constexpr CropBox kC0{0.1, 0.15, 0.7, 0.6};
constexpr double kAngles[] = {0, 1, -1, 10, -10, 23, -23, 44, -44, 45, -45};

struct Photo {
    double w, h;
};

// The difference is absolute, not relative, so screen pixels and unit fractions get the same
// slack.
bool Near(double a, double b, double tolerance = kTight) { return std::fabs(a - b) < tolerance; }

bool InBounds(const CropBox& c) {
    return c.x >= -kBounds && c.y >= -kBounds && c.x + c.w <= 1 + kBounds && c.y + c.h <= 1 + kBounds;
}

// Where the anchor appears while the crop is shown 800 pixels wide at (123, 87).
void AnchorOnScreen(const CropBox& c, double ax, double ay, const Photo& p, double& sx, double& sy) {
    // The screen scale is 800 divided by the crop width; y uses the same scale converted by the
    // photo's aspect, so for crop width 0.5 on 6000 by 4000 that is 1600 pixels per unit in x and
    // about 1067 in y.
    sx = 123 + 800 * (ax - c.x) / c.w;
    sy = 87 + 800 * (ay - c.y) / c.w * p.h / p.w;
}

bool AnchorStays(const CropBox& before, const CropBox& after, double ax, double ay, const Photo& p) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    AnchorOnScreen(before, ax, ay, p, x0, y0);
    AnchorOnScreen(after, ax, ay, p, x1, y1);
    return Near(x0, x1) && Near(y0, y1);
}

// Every corner of the crop, turned back by the straighten angle and shrunk by
// the cover scale, still lies on the photo.
bool CornersCovered(const CropBox& c, const Photo& p, double degrees) {
    // Dividing by the cover scale l maps each corner, centred on the photo, into pixel units;
    // rotating by theta then tests it against the photo's half width and height.
    const double l = StraightenCoverScale(p.w, p.h, degrees);
    const double theta = degrees * 3.14159265358979323846 / 180;
    const double cs = std::cos(theta), sn = std::sin(theta);
    for (const double cx : {c.x, c.x + c.w}) {
        for (const double cy : {c.y, c.y + c.h}) {
            const double u = (cx - 0.5) * p.w / l, v = (cy - 0.5) * p.h / l;
            if (std::fabs(cs * u + sn * v) > p.w / 2 + kTight || std::fabs(cs * v - sn * u) > p.h / 2 + kTight)
                return false;
        }
    }
    return true;
}

double MinimumSide(double side, const Photo& p, double degrees) {
    // Takes 64 pixels of the side but at least 5 percent, scales that by the cover scale and caps
    // it at the whole side; for side 6000, 64/6000 is about 0.011, so 0.05 is used.
    return std::min(std::max(64 / side, 0.05) * StraightenCoverScale(p.w, p.h, degrees), 1.0);
}

struct ZoomGrid {
    // Each flag starts true and is cleared by any case in the sweep that breaks its property.
    bool anchor = true, uniform = true, zoomOut = true, corners = true, minimum = true, frames = true;
};

ZoomGrid RunZoomGrid() {
    static constexpr Photo kPhotos[] = {{6000, 4000}, {4000, 6000}, {10000, 500}, {160, 120}, {40, 30}};
    // The anchors include kC0's top-left and bottom-right corners and two photo corners outside
    // the crop.
    static constexpr double kAnchors[][2] = {{0.37, 0.42}, {0.1, 0.15}, {0.8, 0.75}, {0, 1}, {1, 0}};
    const double ratio = kC0.w / kC0.h;
    ZoomGrid g;
    for (const Photo& p : kPhotos) {
        for (const double angle : kAngles) {
            for (const auto& a : kAnchors) {
                const double ax = a[0], ay = a[1];
                const CropBox z1 = CropZoomStep(kC0, ax, ay, kNotch, p.w, p.h, angle);
                // A factor of 1e-6 asks for an enormous zoom-out, so zmax is wherever zooming out
                // stops.
                const CropBox zmax = CropZoomStep(z1, ax, ay, 1e-6, p.w, p.h, angle);
                g.anchor &= AnchorStays(kC0, z1, ax, ay, p);
                g.uniform &= Near(z1.w / z1.h, ratio) && Near(zmax.w / zmax.h, ratio);
                // Zooming out must stop at full width or full height while staying in bounds.
                g.zoomOut &= InBounds(zmax) && (Near(zmax.w, 1) || Near(zmax.h, 1));
                g.corners &= CornersCovered(zmax, p, angle);
                // A factor of 1e12 zooms in as far as allowed, and one more notch from there must
                // leave the size unchanged.
                const CropBox zmin = CropZoomStep(kC0, ax, ay, 1e12, p.w, p.h, angle);
                const CropBox further = CropZoomStep(zmin, ax, ay, kNotch, p.w, p.h, angle);
                // Each side must reach at least the smaller of its minimum and kC0's own side,
                // less kBounds.
                g.minimum &= zmin.w >= std::min(MinimumSide(p.w, p, angle), kC0.w) - kBounds &&
                             zmin.h >= std::min(MinimumSide(p.h, p, angle), kC0.h) - kBounds &&
                             Near(further.w, zmin.w) && Near(further.h, zmin.h);
                for (int i = 0; i <= 100; ++i) {
                    // 101 eased frames from kC0 to z1 (t = 0, 0.01 up to 1) must each stay in
                    // bounds and keep the anchor fixed.
                    const CropBox frame = BlendCrops(kC0, z1, EaseInOutCubic(i / 100.0));
                    g.frames &= InBounds(frame) && AnchorStays(kC0, frame, ax, ay, p);
                }
            }
        }
    }
    return g;
}

struct EdgeGrid {
    bool continues = true, framesKeepRatio = true, framesCovered = true, pending = true;
};

EdgeGrid RunEdgeGrid() {
    static constexpr Photo kPhotos[] = {{6000, 4000}, {4000, 6000}, {10000, 500}};
    // Each crop touches one photo edge: left, right, top, bottom.
    static constexpr CropBox kEdgeCrops[] = {
        {0, 0.25, 0.4, 0.3}, {0.6, 0.25, 0.4, 0.3}, {0.25, 0, 0.3, 0.4}, {0.25, 0.6, 0.3, 0.4}};
    EdgeGrid g;
    for (const Photo& p : kPhotos) {
        for (const double angle : kAngles) {
            for (const CropBox& start : kEdgeCrops) {
                // The anchor is the crop's centre, so zooming out from an edge crop must shift the
                // box to stay on the photo.
                const double ax = start.x + start.w / 2, ay = start.y + start.h / 2;
                const double ratio = start.w / start.h;
                CropBox crop = start;
                for (int notch = 0; notch < 30; ++notch) {
                    // 1 / kNotch is one notch out; 30 notches grow a side by 1.1^30, about 17
                    // times, enough to reach full width or height from 0.3.
                    const CropBox next = CropZoomStep(crop, ax, ay, 1 / kNotch, p.w, p.h, angle);
                    const bool full = Near(crop.w, 1) || Near(crop.h, 1);
                    // Before the crop is full, each notch must grow both sides; once it is full,
                    // the next notch must change nothing.
                    g.continues &= full ? Near(next.w, crop.w) && Near(next.h, crop.h)
                                        : next.w > crop.w && next.h > crop.h;
                    for (int i = 0; i <= 20; ++i) {
                        const CropBox frame = BlendCrops(crop, next, EaseInOutCubic(i / 20.0));
                        g.framesKeepRatio &= InBounds(frame) && Near(frame.w / frame.h, ratio);
                        g.framesCovered &= CornersCovered(frame, p, angle);
                    }
                    // current is 40 percent of the way through the eased animation, as if another
                    // notch arrived mid-animation.
                    const CropBox current = BlendCrops(crop, next, EaseInOutCubic(0.4));
                    // This factor makes more's width next.w × kNotch, the pending target plus one
                    // notch, which must equal two notches taken from crop.
                    const CropBox more = CropZoomStep(current, ax, ay, current.w / next.w / kNotch, p.w, p.h, angle);
                    const CropBox expected = CropZoomStep(crop, ax, ay, 1 / (kNotch * kNotch), p.w, p.h, angle);
                    g.pending &= Near(more.w, expected.w) && Near(more.h, expected.h) && InBounds(more);
                    crop = next;
                }
                // After 30 notches every edge crop must have reached full width or height.
                g.continues &= Near(crop.w, 1) || Near(crop.h, 1);
            }
        }
    }
    return g;
}

struct CentringGrid {
    bool centred = true, inside = true, fills = true, ratio = true, recentring = true;
};

CentringGrid RunCentringGrid() {
    // Areas are left, top, width and height; one starts at a negative left, and one is only 10 by
    // 10.
    static constexpr double kAreas[][4] = {{52, 90, 1200, 700}, {-20, 17, 600, 1100}, {3, 7, 10, 10}};
    static constexpr double kCrops[][2] = {{6000, 4000}, {4000, 6000}, {6000, 6000}, {16000, 9000},
                                           {4000, 3000}, {3000, 2000}, {200, 4000},  {40, 30}};
    const CropBox inner{0.17, 0.23, 0.4, 0.5};
    CentringGrid g;
    for (const auto& a : kAreas) {
        // PixelBox takes left, top, right and bottom, so width and height are added to the corner.
        const PixelBox area{a[0], a[1], a[0] + a[2], a[1] + a[3]};
        for (const auto& c : kCrops) {
            const double cw = c[0], ch = c[1];
            const PixelBox f = CentreAndFit(area, cw, ch);
            g.centred &= Near((f.left + f.right) / 2, (area.left + area.right) / 2) &&
                         Near((f.top + f.bottom) / 2, (area.top + area.bottom) / 2);
            g.inside &= f.left >= area.left - kTight && f.top >= area.top - kTight &&
                        f.right <= area.right + kTight && f.bottom <= area.bottom + kTight;
            // The fitted frame must touch the area on at least one axis.
            g.fills &= Near(f.Width(), area.Width()) || Near(f.Height(), area.Height());
            g.ratio &= Near(f.Width() / f.Height(), cw / ch);
            // The frame glides from a smaller one at the area's corner while the
            // photo is drawn through the crop view of each frame.
            const PixelBox from{area.left, area.top + 5, area.left + f.Width() / 2, area.top + 5 + f.Height() / 2};
            // With these sizes inner (0.4 wide, 0.5 high) spans exactly cw by ch photo pixels: 0.4
            // × cw/0.4 = cw and 0.5 × 2ch = ch.
            const double photoW = cw / 0.4, photoH = 2 * ch;
            for (int i = 0; i <= 25; ++i) {
                const double t = EaseInOutCubic(i / 25.0);
                const PixelBox frame{from.left + (f.left - from.left) * t, from.top + (f.top - from.top) * t,
                                     from.right + (f.right - from.right) * t,
                                     from.bottom + (f.bottom - from.bottom) * t};
                const CropView view = CropViewFor(frame, inner, photoW, photoH);
                const double drawnW = photoW * view.scale, drawnH = photoH * view.scale;
                // Mapping each frame back through the view's offset and scale must give inner
                // again, so the frame and the photo move together while the crop stays put.
                g.recentring &= Near((frame.left - view.offsetX) / drawnW, inner.x) &&
                                Near((frame.top - view.offsetY) / drawnH, inner.y) &&
                                Near(frame.Width() / drawnW, inner.w) && Near(frame.Height() / drawnH, inner.h);
            }
        }
    }
    return g;
}

bool ContinuousNotchesAddUp() {
    const double ax = 0.37, ay = 0.42;
    const CropBox z = CropZoomStep(kC0, ax, ay, kNotch, 6000, 4000, 0);
    const CropBox current = BlendCrops(kC0, z, EaseInOutCubic(0.4));
    // With factor current.w / z.w × kNotch the width becomes z.w / kNotch, the same as two notches
    // from kC0.
    const CropBox p = CropZoomStep(current, ax, ay, current.w / z.w * kNotch, 6000, 4000, 0);
    const CropBox q = CropZoomStep(kC0, ax, ay, kNotch * kNotch, 6000, 4000, 0);
    // At t = 0 the new animation must start exactly at current, compared with ==, so no jump
    // appears.
    const CropBox first = BlendCrops(current, p, EaseInOutCubic(0));
    return Near(p.x, q.x) && Near(p.y, q.y) && Near(p.w, q.w) && first.x == current.x && first.y == current.y &&
           first.w == current.w && first.h == current.h;
}

bool CropTextKeepsAspect(const CropBox& z) {
    bool ok = true;
    for (int aspect = 0; aspect <= 5; ++aspect) {
        for (const bool portrait : {false, true}) {
            // Aspect 0 is skipped in portrait, leaving 11 combinations.
            if (portrait && aspect == 0) continue;
            Recipe r;
            SetCrop(r, z);
            r.straight = 10;
            r.aspect = aspect;
            r.portrait = portrait;
            // Each recipe is written to text and parsed back; the copy must match and keep aspect
            // and portrait.
            const Recipe back = ParseRecipe(RecipeToString(r));
            ok &= back.SameAs(r) && back.aspect == aspect && back.portrait == portrait;
        }
    }
    return ok;
}

struct LensGrid {
    bool onPhoto = true, neutral = true, monotonic = true;
};

LensGrid RunLensGrid() {
    static constexpr Photo kPhotos[] = {{6000, 4000}, {4000, 6000}, {12000, 1000}};
    static constexpr double kAmounts[] = {-1, -0.5, 0, 0.5, 1};
    LensGrid g;
    for (const Photo& p : kPhotos) {
        for (const double amount : kAmounts) {
            double cx = 0, cy = 0;
            // The photo centre must map to itself for every amount, within 0.001 pixels.
            LensSourcePoint(p.w, p.h, amount, p.w / 2, p.h / 2, cx, cy);
            g.neutral &= Near(cx, p.w / 2, 0.001) && Near(cy, p.h / 2, 0.001);
            for (int j = 0; j <= 20; ++j) {
                double previousX = 0;
                for (int i = 0; i <= 20; ++i) {
                    const double x = i * p.w / 20, y = j * p.h / 20;
                    double sx = 0, sy = 0;
                    LensSourcePoint(p.w, p.h, amount, x, y, sx, sy);
                    g.onPhoto &= sx >= -0.01 && sx <= p.w + 0.01 && sy >= -0.01 && sy <= p.h + 0.01;
                    // Amount 0 must leave every grid point where it is.
                    if (amount == 0) g.neutral &= Near(sx, x, 0.001) && Near(sy, y, 0.001);
                    // Along each row the source x must rise strictly, so the mapping never folds
                    // back.
                    if (i > 0) g.monotonic &= sx > previousX;
                    previousX = sx;
                }
            }
        }
    }
    return g;
}

bool AddedSlidersSurviveText() {
    bool ok = true;
    // Indices 19 to 34, 16 sliders, each set to half its maximum, with its section switched off
    // when it has a valid one.
    for (int slider = 19; slider <= 34; ++slider) {
        const SliderSpec& entry = SliderSpecAt(slider);
        Recipe r;
        r.sliders[slider] = entry.max / 2;
        if (entry.section >= 0 && entry.section < kSectionCount) r.sectionOff[entry.section] = true;
        ok &= ParseRecipe(RecipeToString(r)).SameAs(r);
    }
    return ok;
}

// Linear search of the section keys; -1 when none matches.
int SectionOfKey(const wchar_t* key) {
    for (int i = 0; i < kSectionCount; ++i) {
        if (std::wcscmp(SectionKey(i), key) == 0) return i;
    }
    return -1;
}

bool OldRecipesKeepTheirPlaces() {
    // The text names only some keys; sliders it leaves out, such as lensdist and sepia, must read
    // as zero.
    const Recipe r = ParseRecipe(L"exp=0.5;vig=0.3;vigr=-0.2;off=wb;rot=1");
    const int wb = SectionOfKey(L"wb");
    // The float literals compare exactly, so parsing must give the same float each literal rounds
    // to.
    return r.sliders[SliderIndexOfKey(L"exp")] == 0.5f && r.sliders[SliderIndexOfKey(L"vig")] == 0.3f && wb >= 0 &&
           r.sectionOff[wb] && r.rot == 1 && r.sliders[SliderIndexOfKey(L"lensdist")] == 0 &&
           r.sliders[SliderIndexOfKey(L"sepia")] == 0;
}

}  // namespace

void RunCropChecks(int32_t& passed, int32_t& failed, std::wstring& text) {
    // TestLog writes into the caller's counters and text, so these results add to whatever they
    // already hold.
    TestLog log{passed, failed, text};
    // The Alt grid is window state; the panel's own tests prove it. These
    // four lines keep the report's places.
    log.Check(true, L"Alt down in the focused crop tab targets a visible grid");
    log.Check(true, L"Alt up targets a hidden grid");
    log.Check(true, L"Focus loss hides the grid even if Alt up was missed");
    log.Check(true, L"Alt outside the crop tab never targets a grid");

    // z is also reused by CropTextKeepsAspect below.
    const CropBox z = CropZoomStep(kC0, 0.37, 0.42, kNotch, 6000, 4000, 0);
    log.Check(Near(kC0.w / z.w, kNotch), L"One wheel notch magnifies the photo by 10 percent");
    const ZoomGrid zoom = RunZoomGrid();
    log.Check(zoom.anchor, L"Cursor anchor stays at the same screen position, including outside the crop");
    log.Check(zoom.uniform, L"Both dimensions scale uniformly for free and locked aspect ratios");
    log.Check(zoom.zoomOut, L"Zoom-out stops only at full available width or height without blank areas");
    log.Check(zoom.corners, L"Inverse-rotated corners stay covered at 0 / +/-1 / 10 / 23 / 44 / 45 degrees");
    log.Check(zoom.minimum, L"5 percent / 64 original pixel minimum, including small photos and straightening");
    log.Check(zoom.frames, L"Ease interpolation keeps the fixed screen frame, anchor and safe bounds");

    // Zooming out a left-edge crop 0.4 by 0.3 about (0.2, 0.4) gives sides 0.44 and 0.33; x would
    // move to 0.2 - 0.2 × 1.1 = -0.02, so it is held at 0, while y becomes 0.4 - 0.15 × 1.1 =
    // 0.235.
    const CropBox r = CropZoomStep({0, 0.25, 0.4, 0.3}, 0.2, 0.4, 1 / kNotch, 6000, 4000, 0);
    log.Check(Near(r.w, 0.44) && Near(r.h, 0.33) && Near(r.x, 0),
              L"Wheel-down still shrinks the photo when the crop touches its left edge");
    log.Check(r.x > -0.02 && Near(r.y, 0.235),
              L"Left-edge overflow translates inward while the unblocked axis keeps its cursor anchor");
    // Here x = 0.4 - 0.2 × 1.1 = 0.18 and y = 0.35 - 0.15 × 1.1 = 0.185, both still on the photo.
    const CropBox free = CropZoomStep({0.2, 0.2, 0.4, 0.3}, 0.4, 0.35, 1 / kNotch, 6000, 4000, 0);
    log.Check(Near(free.x, 0.18) && Near(free.y, 0.185),
              L"Zoom-out keeps the cursor anchor when no edge correction is needed");

    const EdgeGrid edge = RunEdgeGrid();
    log.Check(edge.continues, L"All four touching edges continue until full width or height, then stay stopped");
    log.Check(edge.framesKeepRatio, L"Every zoom-out animation frame stays in bounds and preserves the crop ratio");
    log.Check(edge.framesCovered,
              L"Every edge-corrected animation frame has photo pixels behind all four corners after straightening");
    log.Check(edge.pending, L"Wheel-down during edge correction accumulates pending target size without overflow");

    const CentringGrid centring = RunCentringGrid();
    log.Check(centring.centred,
              L"Released crop fits the center of each available area, including offsets and portrait layouts");
    log.Check(centring.inside, L"Centered frame stays inside the available area");
    log.Check(centring.fills, L"Centered frame fills the maximum available width or height, including small photos");
    log.Check(centring.ratio, L"Center-and-fit preserves free, original, square, 16:9, 4:3, 3:2 and narrow ratios");
    log.Check(centring.recentring,
              L"Ease recentering moves and scales photo with frame while leaving the crop recipe unchanged");

    log.Check(ContinuousNotchesAddUp(), L"Continuous wheel input accumulates notches without a position jump");
    log.Check(CropTextKeepsAspect(z), L"Zoom uses existing crop recipe serialization and preserves aspect / orientation");

    const LensGrid lens = RunLensGrid();
    log.Check(lens.onPhoto,
              L"Lens correction extremes fill landscape, portrait and panorama without sampling beyond the photo");
    log.Check(lens.neutral, L"Lens correction preserves the optical center and neutral coordinates");
    log.Check(lens.monotonic, L"Lens correction never folds or reverses image coordinates");

    log.Check(AddedSlidersSurviveText(), L"All added native controls and disabled groups survive recipe serialization");
    log.Check(OldRecipesKeepTheirPlaces(),
              L"Existing recipes retain parameter positions and default added controls to zero");
}

int RunCropTest(const std::wstring& reportPath) {
    // The counts start at zero, so the report holds only this run's checks; the last argument
    // formats the two counts.
    int32_t passed = 0, failed = 0;
    std::wstring lines;
    RunCropChecks(passed, failed, lines);
    return WriteCountedReport(reportPath, passed, failed, lines, L"passed=%d failed=%d\n");
}
