/*
 * Checks the text formatting helpers against fixed expected strings: decimal text at each integer
 * width in narrow and wide form, zero padding that never truncates, fixed-point text that must
 * round exactly as printf does, and hex text, lower case for byte runs and upper case padded to
 * eight digits for 32-bit codes.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

TEST(NumberFormat, DecimalIntegersOfEveryWidth) {
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(-1920), "-1920");
    // INT_MIN and INT64_MIN have no positive value of the same type, so negating them before
    // printing the digits would overflow; these cases catch that.
    EXPECT_EQ(DecimalText(INT_MIN), "-2147483648");
    EXPECT_EQ(DecimalText(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(DecimalText(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(DecimalText(uint16_t{65535}), "65535");
    EXPECT_EQ(WideDecimalText(INT_MAX), L"2147483647");
    EXPECT_EQ(WideDecimalText(-42), L"-42");
    EXPECT_EQ(WideDecimalText(uint64_t{133'000'000'000'000'000}), L"133000000000000000");
    EXPECT_EQ(ZeroPaddedDecimal(7, 2), L"07");
    // The width is only a minimum, so 2024 with width 2 keeps all four digits.
    EXPECT_EQ(ZeroPaddedDecimal(2024, 2), L"2024");
    EXPECT_EQ(ZeroPaddedDecimal(0, 4), L"0000");
}

TEST(NumberFormat, FixedDecimalsMatchPrintf) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0, 1, "0.0"},          {2.25, 1, "2.2"},         // exact tie: to even, like printf
        {0.5, 0, "0"},          {1.5, 0, "2"},            {2.5, 0, "2"},
        {0.05, 1, "0.1"},       {12.345, 2, "12.35"},     // 12.345 is stored just above .345
        {12.35, 1, "12.3"},     {34.49, 0, "34"},         {1234.56, 1, "1234.6"},
        {1.0, 6, "1.000000"},   {-3.14159, 2, "-3.14"},   {-0.4, 0, "-0"},
        {1e20, 1, "100000000000000000000.0"},
        {1.0, -3, "1"},         {0.1, 40, "0.100000000000000005551115123126"},  // held to 0..30
    };
    // The wide expectation widens each char on its own, which works because every expected string
    // here is ASCII.
    for (const Case& c : cases) {
        EXPECT_EQ(FixedText(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
        EXPECT_EQ(WideFixedText(c.value, c.decimals), std::wstring(c.expected, c.expected + std::strlen(c.expected)));
    }
}

TEST(NumberFormat, HexDigits) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(HexLower(bytes, 4), "000fa5ff");
    EXPECT_EQ(HexLower(bytes, 0), "");
    EXPECT_EQ(HexCode(0), L"00000000");
    EXPECT_EQ(HexCode(0x88982F50u), L"88982F50");
    EXPECT_EQ(HexCode(0x8007000Eu), L"8007000E");
    EXPECT_EQ(HexCode(0xABCu), L"00000ABC");
}

}  // namespace
