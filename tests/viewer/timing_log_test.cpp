/*
 * Checks the comma-separated timing line and how IsSoftwareRenderer combines its two flags.
 */
#include "viewer/timing_log.h"

#include <gtest/gtest.h>

#include "viewer/app_state.h"

TEST(TimingLog, LineFormat) {
    EXPECT_EQ(FormatTimingLine("t_listed", L"", 28.04, false, false), "t_listed,,28.0,miss,sharp\r\n");
    EXPECT_EQ(FormatTimingLine("nav", L"IMG_1.jpg", 12.35, true, true), "nav,IMG_1.jpg,12.3,hit,preview\r\n");
    // A wide file name is written as UTF-8, and a whole number still gets one decimal.
    EXPECT_EQ(FormatTimingLine("nav", L"照片.jpg", 1, false, false),
              "nav,\xE7\x85\xA7\xE7\x89\x87.jpg,1.0,miss,sharp\r\n");
}

TEST(AppStateTest, UnknownHardwareSupportIsNotSoftware) {
    EXPECT_FALSE(IsSoftwareRenderer(true, true));
    EXPECT_TRUE(IsSoftwareRenderer(false, true));
    EXPECT_FALSE(IsSoftwareRenderer(false, false));  // the platform cannot answer
}
