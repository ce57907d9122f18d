/*
 * Runs the crop self-test checks with fresh counters and requires all 30 to pass, each writing
 * exactly one line that starts with PASS.
 */
#include "diagnostics/crop_test.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(CropSelfTest, EveryCheckPassesAndEachWritesOneLine) {
    int32_t passed = 0, failed = 0;
    std::wstring text;
    RunCropChecks(passed, failed, text);
    EXPECT_EQ(passed, 30);
    EXPECT_EQ(failed, 0) << std::string(text.begin(), text.end());
    std::wistringstream lines(text);
    std::wstring line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.rfind(L"PASS ", 0), 0u) << count;
    }
    EXPECT_EQ(count, 30);
}

}  // namespace
