/*
 * Two easing curves over progress clamped to 0..1; both map 0, 0.5 and 1 to themselves.
 */
#include "base/easing.h"

#include <algorithm>

double EaseInOutCubic(double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t < 0.5) return 4 * t * t * t;
    // The second half mirrors the first: t = 0.75 gives u = 0.5, so 1 − 0.125 / 2 = 0.9375.
    double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

double Smoothstep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
