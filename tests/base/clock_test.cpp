/*
 * Checks that two successive NowMs readings never go backwards.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

TEST(Clock, IsMonotonic) {
    double a = NowMs();
    double b = NowMs();
    EXPECT_LE(a, b);
}
