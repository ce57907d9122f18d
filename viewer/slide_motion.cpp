/*
 * Computes where a slide sits while it pans and zooms, and the layout and icon shapes of the
 * slideshow's control bar, from plain numbers only. KenBurnsPlacement starts from SlideFitScale,
 * derives a zoom amount, a zoom direction and a pan direction from the seed, and eases them by
 * progress. The bar functions share one layout, so the button rectangles used for painting are the
 * same ones HitTestSlideshowBar tests.
 */
#include "viewer/slide_motion.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/easing.h"

// Example: a 4000 × 3000 image in a 1920 × 1080 view covers at 0.48 and keeps 75 % of its height,
// so it fills; a 3000 × 4000 image would keep only 42 %, so it is contained at 0.27.
double SlideFitScale(double a, double b, double c, double d) {
    const double cover = std::max(c / a, d / b);
    if (std::min(d / (cover * b), c / (cover * a)) >= 0.74) return cover;
    return std::min({c / a, d / b, 1.0});
}

// One bit of a multiply-add of the seed picks the direction, so the same seed always zooms the
// same way.
bool KenBurnsZoomsOut(uint32_t seed) { return ((seed * 389569705u + 1196435762u) & 256u) != 0; }

SlidePlacement KenBurnsPlacement(double a, double b, double c, double d, uint32_t e, double f) {
    // Written as negations so that NaN sizes also give the empty placement.
    if (!(a > 0) || !(b > 0) || !(c > 0) || !(d > 0)) return {};
    const double base = SlideFitScale(a, b, c, d);
    constexpr double kR = 4294967295.0;
    // The remainder 0..4000 over 100000, plus 0.06, puts the zoom amount between 0.06 and 0.10.
    const double amp = static_cast<double>((e * 1664525u + 1013904223u) % 4001u) / 100000.0 + 0.06;
    const bool zoomOut = KenBurnsZoomsOut(e);
    // Each pan factor spreads a hash of the seed over 0..2; the minus one below turns it into
    // -1..1.
    const double rx = static_cast<double>(e * 2940799637u - 775096599u) / kR * 2.0;
    const double ry = static_cast<double>(e * 158984081u - 1426500812u) / kR * 2.0;
    const double p = f >= 0 ? (f <= 1 ? f : 1.0) : 0.0;  // NaN progress: the start
    // Smoothstep eases the progress so the motion starts and ends slowly.
    const double s = p * p * (3.0 - 2.0 * p);
    const double u = base * (1.02 + amp * (zoomOut ? 1.0 - s : s));
    // end is the scale reached at progress 1, for either zoom direction.
    const double end = base * (1.02 + (zoomOut ? 0.0 : amp));
    const double w = u * a, h = u * b;
    // mw and mh are the part of the view the slide covers at base scale.
    const double mw = std::min(c, base * a), mh = std::min(d, base * b);
    SlidePlacement out;
    out.scale = u;
    out.width = w;
    out.height = h;
    // The pan is a share of the overflow beyond the base-scale area. With base 1, a 1000-wide
    // image and view, zoom 0.08 inwards and pan factor 1, left goes from -16.5 to -17.5 while the
    // width grows from 1020 to 1100, so both edges stay outside the view.
    out.left = (c - w) / 2 + (rx - 1) * 0.65 * ((end * a - mw) * s - (w - mw) / 2);
    out.top = (d - h) / 2 + (ry - 1) * 0.65 * ((end * b - mh) * s - (h - mh) / 2);
    return out;
}

double CrossfadeWeight(double progress) { return Smoothstep(progress); }

BarRect SlideshowBarRect(double w, double h, double dp) {
    BarRect r;
    // 208 DIP holds an 8 DIP margin, four 48 DIP buttons and another 8 DIP; the bar is 52 DIP tall
    // and ends 28 DIP above the bottom.
    r.left = (w - 208 * dp) / 2;
    r.right = r.left + 208 * dp;
    r.top = h - 28 * dp - 52 * dp;
    r.bottom = r.top + 52 * dp;
    return r;
}

BarRect SlideshowButtonRect(const BarRect& bar, int i, double dp) {
    BarRect r;
    // Buttons abut, each 48 DIP wide and inset 6 DIP top and bottom, so 40 DIP tall at dp 1.
    r.left = bar.left + 8 * dp + 48 * dp * i;
    r.right = r.left + 48 * dp;
    r.top = bar.top + 6 * dp;
    r.bottom = bar.bottom - 6 * dp;
    return r;
}

int HitTestSlideshowBar(const BarRect& bar, double barAlpha, double x, double y, double dp) {
    // A bar faded fully out takes no clicks, while a partly faded one still does.
    if (barAlpha <= 0) return -1;
    for (int i = 0; i < 4; ++i) {
        const BarRect b = SlideshowButtonRect(bar, i, dp);
        // Half-open bounds: a point on the border between two buttons belongs to the right-hand
        // one.
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return i;
    }
    return -1;
}

namespace {

// A polygon from points in DIP about the centre.
SlidePolygon PolygonAt(std::initializer_list<SlidePoint> dips, double cx, double cy, double dp) {
    SlidePolygon polygon;
    // Each point is offset from the centre and scaled by dp; count must stay within the 12 slots.
    for (const SlidePoint& p : dips) polygon.points[static_cast<size_t>(polygon.count++)] = {cx + p.x * dp, cy + p.y * dp};
    return polygon;
}

}  // namespace

SlideControlShape SlideshowControlShape(int button, bool paused, double cx, double cy, double dp) {
    SlideControlShape shape;
    auto add = [&](std::initializer_list<SlidePoint> dips) {
        shape.polygons[static_cast<size_t>(shape.count++)] = PolygonAt(dips, cx, cy, dp);
    };
    switch (button) {
    case 0:  // previous: a bar, then a triangle pointing left
        add({{-7, -6}, {-5, -6}, {-5, 6}, {-7, 6}});
        add({{6, -6}, {6, 6}, {-4, 0}});
        break;
    case 2:  // next: the mirror image
        add({{5, -6}, {7, -6}, {7, 6}, {5, 6}});
        add({{-6, -6}, {4, 0}, {-6, 6}});
        break;
    case 1:
        // A play triangle while paused, two pause bars while playing.
        if (paused) {
            add({{-5, -7}, {7, 0}, {-5, 7}});
        } else {
            add({{-6, -7}, {-2, -7}, {-2, 7}, {-6, 7}});
            add({{2, -7}, {6, -7}, {6, 7}, {2, 7}});
        }
        break;
    case 3: {  // stop: a plus of arms 1.1 DIP half-wide, turned 45 degrees into a cross
        // Rotating by 45° maps (x, y) to ((x − y)·c, (x + y)·c) with c = √½; the arm tip (0, −6.5)
        // ends near (4.6, −4.6).
        const double w = 1.1, l = 6.5, c = std::sqrt(0.5);
        const SlidePoint plus[12] = {{-w, -l}, {w, -l}, {w, -w}, {l, -w}, {l, w}, {w, w},
                                     {w, l},   {-w, l}, {-w, w}, {-l, w}, {-l, -w}, {-w, -w}};
        SlidePolygon cross;
        for (const SlidePoint& p : plus)
            cross.points[static_cast<size_t>(cross.count++)] = {cx + (p.x - p.y) * c * dp, cy + (p.x + p.y) * c * dp};
        shape.polygons[0] = cross;
        shape.count = 1;
        break;
    }
    default: break;
    }
    return shape;
}
