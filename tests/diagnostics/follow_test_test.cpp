/*
 * Checks the pure helpers behind the follow test: choosing source photos from probed candidates,
 * cutting a log line for the report, picking a free drive letter, and ending early when the
 * temporary folder is unknown.
 */
#include "diagnostics/follow_test.h"

#include <gtest/gtest.h>

namespace {

FollowSourceCandidate Jpeg(const wchar_t* path, uint64_t size) { return {path, true, true, size}; }

}  // namespace

TEST(FollowTestSources, TakesJpegsOverTheSampleLimitWithSizesNotSeenBefore) {
    // Only sizes strictly above kFollowSourceMinBytes count, the png and unprobed entries drop
    // out, and a repeated size rejects the later file.
    const std::vector<FollowSourceCandidate> candidates = {
        Jpeg(L"at-limit.jpg", kFollowSourceMinBytes),
        Jpeg(L"one.jpg", kFollowSourceMinBytes + 1),
        {L"png.png", false, true, 300000},
        {L"unprobed.jpg", true, false, 0},
        Jpeg(L"same-size.jpg", kFollowSourceMinBytes + 1),
        Jpeg(L"two.jpg", 400000),
    };
    EXPECT_EQ(ChooseFollowSources(candidates), (std::vector<std::wstring>{L"one.jpg", L"two.jpg"}));

    std::vector<FollowSourceCandidate> many;
    for (int i = 0; i < 10; ++i) many.push_back(Jpeg(L"x.jpg", 200000 + i));
    EXPECT_EQ(ChooseFollowSources(many).size(), kFollowSourceCount);
}

TEST(FollowTestSources, ReportShowsTheLogTextAfterTheDate) {
    EXPECT_EQ(FollowLogReportText(L"2026-12-14 10:00:00\t走失\tc:\\a.jpg\r\n"), L"走失\tc:\\a.jpg");
    EXPECT_EQ(FollowLogReportText(L"no tab"), L"no tab");
}

TEST(FollowTestSources, FreeDriveLetterFromZDownToG) {
    // Bit n stands for the letter n places after A: bit 2 is C, bit 25 is Z, so with Z taken the
    // search stops at Y.
    const uint32_t cAndZ = (1u << 2) | (1u << 25);
    EXPECT_EQ(FreeDriveLetter(cAndZ), L'Y');
    EXPECT_EQ(FreeDriveLetter(0), L'Z');
    const uint32_t fromGtoZ = ((1u << 26) - 1) & ~((1u << 6) - 1);
    EXPECT_EQ(FreeDriveLetter(fromGtoZ), 0);
    EXPECT_EQ(FreeDriveLetter(fromGtoZ & ~(1u << 6)), L'G');
}

TEST(FollowTestSources, UnknownTemporaryFolderEndsTheRunBeforeAnythingIsCreated) {
    EXPECT_EQ(RunFollowTestIn(L"C:\\nowhere", L""), 2);
}
