#include "diagnostics/media_test.h"

#include <gtest/gtest.h>

#include "viewer/media_session_winrt.h"

namespace {

TEST(MediaSelfTest, ReportCountsOneCheck) {
    EXPECT_EQ(MediaReportText({true, L"No current media session\n"}), L"通过 1，失败 0\nNo current media session\n");
    EXPECT_EQ(MediaReportText({false, L"Manager unavailable\n"}), L"通过 0，失败 1\nManager unavailable\n");
}

TEST(MediaSelfTest, StatusWords) {
    const wchar_t* const kWords[] = {L"Closed", L"Opened", L"Changing", L"Stopped", L"Playing", L"Paused"};
    for (int32_t i = 0; i < 6; ++i) EXPECT_STREQ(PlaybackStatusWord(i), kWords[i]);
    EXPECT_STREQ(PlaybackStatusWord(6), L"Unknown");
    EXPECT_STREQ(PlaybackStatusWord(-1), L"Unknown");
}

// Where the system has no media service (Wine), the query ends on its own with
// a failure that names the call, and never hangs or ends the process.
TEST(MediaSelfTest, MissingServiceIsReportedNotFatal) {
    const MediaSessionQuery query = QueryCurrentMediaSession();
    if (query.ok) GTEST_SKIP() << "this system has a media session manager";
    EXPECT_EQ(query.text.rfind(L"Manager unavailable\n", 0), 0u);
    EXPECT_NE(query.text.find(L"failed: 0x"), std::wstring::npos);
}

}  // namespace
