/*
 * Runs the slideshow checks directly, expecting all sixteen to pass with fixed first and last
 * lines, and checks that a report path that cannot be opened makes the self-test return 2.
 */
#include "diagnostics/slide_test.h"

#include <gtest/gtest.h>

namespace {

TEST(SlideshowSelfTest, SixteenChecksPassInOrder) {
    int32_t passed = 0, failed = 0;
    std::wstring text;
    RunSlideshowChecks(passed, failed, text);
    EXPECT_EQ(passed, 16);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(text.rfind(L"PASS Ken Burns fills screen for 4:3 / 3:2, keeps portrait and panorama whole\n", 0), 0u);
    const std::wstring last = L"PASS Invalid dimensions and clamped progress\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST(SlideshowSelfTest, ReportThatCannotBeOpenedGivesTwo) {
    EXPECT_EQ(RunSlideshowSelfTest(L"Q:\\no such folder\\qe\\report.txt"), 2);
}

}  // namespace
