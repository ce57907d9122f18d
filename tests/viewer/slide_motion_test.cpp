/*
 * Tests the slideshow's pure geometry: the fit scale, the seeded Ken Burns pan-and-zoom placement,
 * the seed sequence, the crossfade weight, and the control bar's layout, hit test and button
 * shapes. Each function is called directly and checked against worked values or properties over
 * many seeds and progress steps. A replaced global operator new counts this thread's allocations
 * so one test can show that placement allocates nothing.
 */
#include "viewer/slide_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// The first two values are the photo's size and the last two the screen's. A photo covers when
// enough of it stays visible, else it is contained. 4000x3000 covers at max(1920/4000, 1080/3000)
// = 0.48 and shows 0.36/0.48 = 75 %. 3000x3000 would show 1080/1920 = 56 % and is contained at
// 0.36.
TEST(SlideFitScale, CoversWhenEnoughStaysVisibleElseContains) {
    struct Case {
        double a, b, c, d, want;
        const char* why;
    };
    const Case kCases[] = {
        {4000, 3000, 1920, 1080, 0.48, "4:3 on 16:9: 75 % visible, covers"},
        {6000, 4000, 1920, 1080, 0.32, "3:2 covers"},
        {3000, 3000, 1920, 1080, 0.36, "1:1: 56 % visible, contained"},
        {4000, 6000, 1920, 1080, 0.18, "portrait shown whole"},
        {10000, 2000, 1920, 1080, 0.192, "panorama shown whole"},
        {160, 120, 3840, 2160, 24.0, "small photo passing the rule is enlarged"},
        {100, 100, 1920, 1080, 1.0, "small photo failing the rule stays at 100 %"},
        {500, 10000, 1920, 1080, 0.108, "strip shown whole"},
    };
    // A covering 160x120 photo is enlarged to 3840/160 = 24. A 100x100 photo would be contained at
    // 10.8 but stays at 1.0, so containing never enlarges.
    for (const Case& c : kCases) EXPECT_NEAR(SlideFitScale(c.a, c.b, c.c, c.d), c.want, 1e-9) << c.why;
}

TEST(KenBurnsPlacement, InvalidSizesGiveZerosAndProgressIsClamped) {
    // Zero, negative or NaN sizes for either the photo or the screen each yield an all-zero
    // placement.
    const double bad[][4] = {{0, 10, 10, 10}, {10, -1, 10, 10}, {10, 10, 0, 10}, {10, 10, 10, -5}, {NAN, 10, 10, 10}};
    for (const auto& s : bad) {
        const SlidePlacement p = KenBurnsPlacement(s[0], s[1], s[2], s[3], 1, 0.5);
        EXPECT_EQ(p.scale, 0);
        EXPECT_EQ(p.left, 0);
        EXPECT_EQ(p.top, 0);
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
    }
    // Progress is clamped to 0..1, so -1 places like 0 and 3 like 1; 4000000000 is a seed above
    // the signed 32-bit range.
    for (uint32_t seed : {1u, 77u, 4000000000u}) {
        const SlidePlacement start = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 0);
        const SlidePlacement end = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 1);
        const SlidePlacement below = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, -1);
        const SlidePlacement above = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 3);
        EXPECT_EQ(below.scale, start.scale);
        EXPECT_EQ(below.left, start.left);
        EXPECT_EQ(above.scale, end.scale);
        EXPECT_EQ(above.top, end.top);
    }
}

TEST(KenBurnsPlacement, DeterministicAndZoomsSixToTenPercent) {
    for (uint32_t seed = 0; seed < 64; ++seed) {
        const SlidePlacement a = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 0.37);
        const SlidePlacement b = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 0.37);
        EXPECT_EQ(a.scale, b.scale);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        const double base = SlideFitScale(6000, 4000, 1920, 1080);
        const SlidePlacement p0 = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 0);
        const SlidePlacement p1 = KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 1);
        // Zoom range relative to the fit scale: for 6000x4000 on 1920x1080 the base is 0.32, so
        // the end scales differ by 0.0192 to 0.032.
        const double range = std::fabs(p1.scale - p0.scale) / base;
        EXPECT_GE(range, 0.059999);
        EXPECT_LE(range, 0.100001);
        EXPECT_GE(std::min(p0.scale, p1.scale), base * 1.02 - 1e-12);  // never below 2 % over the base
        EXPECT_EQ(p1.scale < p0.scale, KenBurnsZoomsOut(seed));
    }
}

TEST(KenBurnsPlacement, CoversTheScreenForEverySeedAndProgress) {
    const double images[][2] = {{4000, 3000}, {6000, 4000}};
    for (const auto& im : images) {
        for (uint32_t seed = 0; seed < 64; ++seed) {
            for (int k = 0; k <= 100; ++k) {
                const SlidePlacement p = KenBurnsPlacement(im[0], im[1], 1920, 1080, seed, k / 100.0);
                // The scaled photo's edges must lie on or outside all four screen edges, within
                // 1e-6, so no background shows at any step.
                ASSERT_LE(p.left, 1e-6) << seed << " " << k;
                ASSERT_LE(p.top, 1e-6) << seed << " " << k;
                ASSERT_GE(p.left + p.width, 1919.999999) << seed << " " << k;
                ASSERT_GE(p.top + p.height, 1079.999999) << seed << " " << k;
            }
        }
    }
}

TEST(KenBurnsPlacement, BothWaysOfWritingTheDirectionRuleAgree) {
    // Bit 8 depends only on the low nine bits: 389569705 = 169 and
    // 1196435762 = 50 + 256 (mod 512), so "zoom out when bit 8 of
    // e * 389569705 + 1196435762" is "zoom in when bit 8 of e * 169 + 50".
    for (uint32_t e = 0; e < 100000; e += 7) {
        const bool zoomIn = ((e * 169u + 50u) & 256u) != 0;
        ASSERT_EQ(KenBurnsZoomsOut(e), !zoomIn) << e;
    }
    // The largest seed checks that both forms still agree after unsigned wrap-around.
    EXPECT_EQ(KenBurnsZoomsOut(0xFFFFFFFFu), !(((0xFFFFFFFFu * 169u + 50u) & 256u) != 0));
}

// Per thread, so that workers of other tests cannot disturb the count.
thread_local int g_allocations = 0;

TEST(KenBurnsPlacement, AllocatesNothing) {
    g_allocations = 0;
    double sum = 0;
    // Summing left keeps every result in use, and the finite check shows the calls returned real
    // numbers.
    for (uint32_t seed = 0; seed < 1000; ++seed) sum += KenBurnsPlacement(6000, 4000, 1920, 1080, seed, 0.5).left;
    EXPECT_EQ(g_allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(SlideSeeds, FollowTheLinearCongruentialSequence) {
    uint32_t state = 1;
    const uint32_t kWant[] = {1015568748u, 1586005467u, 2165703038u};
    for (uint32_t want : kWant) {
        // Each step is state * 1664525 + 1013904223 modulo 2^32: from 1 this gives 1015568748.
        state = NextSlideSeed(state);
        EXPECT_EQ(state, want);
    }
    EXPECT_EQ(NextSlideSeed(0xFFFFFFFFu), static_cast<uint32_t>(0xFFFFFFFFull * 1664525ull + 1013904223ull));
}

TEST(CrossfadeWeight, ComplementaryMonotonicAndClamped) {
    double lastIn = 0, lastOut = 1;
    for (int k = 0; k <= 1000; ++k) {
        // Over 1001 steps the incoming weight never falls and the outgoing weight 1 - in never
        // rises.
        const double in = CrossfadeWeight(k / 1000.0);
        EXPECT_GE(in, lastIn);
        EXPECT_LE(1 - in, lastOut);
        lastIn = in;
        lastOut = 1 - in;
    }
    EXPECT_EQ(CrossfadeWeight(-2), 0);
    EXPECT_EQ(CrossfadeWeight(2), 1);
    EXPECT_DOUBLE_EQ(CrossfadeWeight(0.5), 0.5);
}

TEST(SlideshowBar, GeometryAndHitTest) {
    // At a scale of 1.5 the bar is 208 DIP = 312 px wide and centred; it is 52 DIP = 78 px tall
    // and sits 28 DIP = 42 px above the bottom.
    const BarRect bar = SlideshowBarRect(1920, 1080, 1.5);
    EXPECT_DOUBLE_EQ(bar.left, (1920 - 312) / 2.0);
    EXPECT_DOUBLE_EQ(bar.right - bar.left, 312);
    EXPECT_DOUBLE_EQ(bar.top, 1080 - 42 - 78);
    EXPECT_DOUBLE_EQ(bar.bottom, 1080 - 42);
    struct Case {
        double x, y;
        int want;
    };
    // Four 72 px buttons between 12 px margins fill the bar: 12 + 4 * 72 + 12 = 312.
    const double x0 = bar.left + 12;  // first button's left edge
    // Hit bands are half-open: x0 + 71.9 is button 0 and x0 + 72 is button 1. Vertically, top + 9
    // hits while top + 8 and bottom - 9 miss, leaving a 60 px = 40 DIP band.
    const Case kCases[] = {
        {x0, bar.top + 9, 0},          {x0 + 71.9, bar.top + 40, 0}, {x0 + 72, bar.top + 40, 1},
        {x0 + 72 * 3 + 1, bar.top + 40, 3}, {x0 + 72 * 4, bar.top + 40, -1}, {x0 - 1, bar.top + 40, -1},
        {x0 + 10, bar.top + 8, -1},    {x0 + 10, bar.bottom - 9, -1},
    };
    for (const Case& c : kCases) EXPECT_EQ(HitTestSlideshowBar(bar, 1, c.x, c.y, 1.5), c.want) << c.x << "," << c.y;
    EXPECT_EQ(HitTestSlideshowBar(bar, 0, x0 + 10, bar.top + 40, 1.5), -1);  // hidden bar: nothing hit
}

}  // namespace

// Counts every allocation of the test program; only the allocation test reads it.
void* operator new(std::size_t size) {
    ++g_allocations;
    // A zero-byte request still gets a distinct non-null block, as operator new must return one;
    // failure throws std::bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(SlideshowControlShape, EachButtonIsAFilledShapeInsideItsButton) {
    // Button, paused, polygons and their point counts.
    struct Case {
        int button;
        bool paused;
        int polygons;
        int points[2];
    } cases[] = {
        {0, false, 2, {4, 3}}, {1, false, 2, {4, 4}}, {1, true, 1, {3, 0}},
        {2, true, 2, {4, 3}},  {3, false, 1, {12, 0}},
    };
    const double dp = 1.5, cx = 300, cy = 200;
    for (const Case& c : cases) {
        // Packs button and paused into one number, so button 1 paused traces as 11.
        SCOPED_TRACE(c.button * 10 + c.paused);
        const SlideControlShape shape = SlideshowControlShape(c.button, c.paused, cx, cy, dp);
        // Button 1 changes shape with paused: two four-point polygons when running, one triangle
        // when paused.
        ASSERT_EQ(shape.count, c.polygons);
        for (int k = 0; k < shape.count; ++k) {
            const SlidePolygon& polygon = shape.polygons[static_cast<size_t>(k)];
            EXPECT_EQ(polygon.count, c.points[k]);
            double minX = 1e9, maxX = -1e9;
            for (int j = 0; j < polygon.count; ++j) {
                const SlidePoint& p = polygon.points[static_cast<size_t>(j)];
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                // Well inside the 48 x 40 DIP button centred on the point.
                EXPECT_LE(std::abs(p.x - cx), 8 * dp);
                EXPECT_LE(std::abs(p.y - cy), 8 * dp);
            }
            EXPECT_GT(maxX - minX, 1.5 * dp);  // a visible area, not a line
        }
    }
    // Indices outside 0..3 give an empty shape.
    EXPECT_EQ(SlideshowControlShape(4, false, cx, cy, dp).count, 0);
    EXPECT_EQ(SlideshowControlShape(-1, false, cx, cy, dp).count, 0);
}

TEST(SlideshowControlShape, NextIsThePreviousMirrored) {
    const SlideControlShape previous = SlideshowControlShape(0, false, 100, 50, 2);
    const SlideControlShape next = SlideshowControlShape(2, false, 100, 50, 2);
    ASSERT_EQ(previous.count, next.count);
    for (int k = 0; k < previous.count; ++k) {
        const SlidePolygon& a = previous.polygons[static_cast<size_t>(k)];
        const SlidePolygon& b = next.polygons[static_cast<size_t>(k)];
        ASSERT_EQ(a.count, b.count);
        // Same point set reflected about x = 100 (order may differ).
        for (int i = 0; i < a.count; ++i) {
            bool found = false;
            for (int j = 0; j < b.count; ++j) {
                const SlidePoint& p = a.points[static_cast<size_t>(i)];
                const SlidePoint& q = b.points[static_cast<size_t>(j)];
                // Point p matches q when p.x - 100 equals 100 - q.x and the y values agree, which
                // makes them mirror images across x = 100.
                found = found || (std::abs(p.x - 100 - (100 - q.x)) < 1e-9 && std::abs(p.y - q.y) < 1e-9);
            }
            EXPECT_TRUE(found) << k << "/" << i;
        }
    }
}
