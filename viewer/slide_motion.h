// The slideshow's pure geometry: the base scale of a slide, the slow pan and
// zoom of a slide from its seed and progress, the seed sequence, the crossfade
// weight and the control bar's rectangle and buttons. Plain doubles, no device,
// no allocation: the slideshow self-test evaluates millions of placements.
#pragma once

#include <array>
#include <cstdint>

// How long one slide's motion runs: its 1500 ms crossfade plus 6000 ms hold.
inline constexpr double kSlideMotionMs = 7500.0;

struct SlidePlacement {
    double scale = 0;
    double left = 0, top = 0;
    double width = 0, height = 0;
};

// The slide fills the view when at least 74 % of the image stays visible in each
// direction (enlarging a small image if need be); otherwise it is contained and
// never enlarged.
double SlideFitScale(double imageWidth, double imageHeight, double viewWidth, double viewHeight);

// Where the slide sits at progress 0..1 (clamped) of its motion: at least 2 %
// above the base scale, zooming by 6..10 % and panning by up to 65 % of its
// overflow in a direction fixed by the seed. All zeros when a size is not positive.
SlidePlacement KenBurnsPlacement(double imageWidth, double imageHeight, double viewWidth, double viewHeight,
                                 uint32_t seed, double progress);

// True when the seed's slide zooms out (starts large and shrinks).
bool KenBurnsZoomsOut(uint32_t seed);

// The next state of the slide-seed generator; the new state is the slide's seed.
inline uint32_t NextSlideSeed(uint32_t state) { return state * 1664525u + 1013904223u; }

// Smoothstep of the progress clamped to 0..1: the incoming slide's weight.
double CrossfadeWeight(double progress);

// The control bar: four buttons (previous, pause/play, next, stop).
struct BarRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};
BarRect SlideshowBarRect(double clientWidth, double clientHeight, double dpScale);
BarRect SlideshowButtonRect(const BarRect& bar, int button, double dpScale);
// Button 0..3 under the point, or -1; nothing is hit while the bar is invisible.
int HitTestSlideshowBar(const BarRect& bar, double barAlpha, double x, double y, double dpScale);

// A control of the bar drawn as filled shapes where the icon font is missing
// (its code points would otherwise draw as empty boxes): previous and next as a
// bar and a triangle, play as a triangle, pause as two bars, stop as a cross.
struct SlidePoint {
    double x = 0, y = 0;
};
struct SlidePolygon {
    int count = 0;  // points used
    std::array<SlidePoint, 12> points{};
};
struct SlideControlShape {
    int count = 0;  // polygons used
    std::array<SlidePolygon, 2> polygons{};
};
// The shape of button 0..3 (button 1 shows play while paused, else pause),
// centred on (cx, cy) and about 14 DIP across; nothing for any other button.
SlideControlShape SlideshowControlShape(int button, bool paused, double cx, double cy, double dpScale);
