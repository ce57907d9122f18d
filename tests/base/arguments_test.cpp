/*
 * Checks that IntegerArg reads only a leading signed number, gives 0 without one, and clamps
 * overflow to the int maximum.
 */
#include "base/arguments.h"

#include <gtest/gtest.h>

TEST(Arguments, IntegerArgReadsLeadingNumberOnly) {
    EXPECT_EQ(IntegerArg(L"4"), 4);
    EXPECT_EQ(IntegerArg(L"-12x"), -12);
    EXPECT_EQ(IntegerArg(L"x12"), 0);
    EXPECT_EQ(IntegerArg(L""), 0);
    EXPECT_EQ(IntegerArg(L"99999999999999"), 2147483647);
}
