// Where the straighten ruler's marks go for an angle: the degree ticks, which
// numbers fit whole inside the ruler, and how far down the centre needle
// reaches. Pure: the caller passes pixels and measures the numbers.
#pragma once

#include <d2d1.h>

#include <functional>
#include <vector>

struct RulerMark {
    int degrees = 0;
    float x = 0;            // the tick's centre line
    bool major = false;     // a multiple of 5: the long tick
    bool labelled = false;  // a multiple of 15 whose number is drawn, whole
};

struct RulerLayout {
    std::vector<RulerMark> marks;  // only the ticks that show inside the ruler
    float needleBottom = 0;
};

// The ruler in rect (pixels, dip pixels per DIP) with the scale moved by
// straight degrees, 6 DIP per degree. A number is drawn only when all of it
// (labelWidth(degrees) pixels wide, centred on its tick) lies inside the
// ruler's clip, 6 DIP in from each side: half a number would read as another.
// The needle runs down to 3 DIP above the bottom unless a number lies under
// it; then it stops at the long ticks' end, above the number, so the number
// stays readable.
RulerLayout LayOutStraightenRuler(const D2D1_RECT_F& rect, float straight, float dip,
                                  const std::function<float(int degrees)>& labelWidth);
