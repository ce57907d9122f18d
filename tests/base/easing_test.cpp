/*
 * Checks EaseInOutCubic and Smoothstep against tables of inputs, including inputs outside 0..1
 * that clamp to 0 or 1.
 */
#include "base/easing.h"

#include <gtest/gtest.h>

TEST(Easing, EaseInOutCubicTable) {
    struct Case {
        double t, expected;
    } cases[] = {{-1, 0}, {0, 0}, {0.2, 0.032}, {0.5, 0.5}, {0.75, 0.9375}, {1, 1}, {2, 1}};
    // 0.2 gives 4·0.2³ = 0.032, and 0.75 gives 1 − (2 − 2·0.75)³/2 = 0.9375.
    for (const Case& c : cases) EXPECT_NEAR(EaseInOutCubic(c.t), c.expected, 1e-12) << c.t;
}

TEST(Easing, SmoothstepTable) {
    struct Case {
        double t, expected;
    } cases[] = {{-1, 0}, {0, 0}, {0.25, 0.15625}, {0.5, 0.5}, {0.75, 0.84375}, {1, 1}, {2, 1}};
    // 0.25 gives 3·0.25² − 2·0.25³ = 0.15625.
    for (const Case& c : cases) EXPECT_NEAR(Smoothstep(c.t), c.expected, 1e-12) << c.t;
}
