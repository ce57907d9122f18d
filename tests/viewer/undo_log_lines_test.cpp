/*
 * Tests two functions. ParseUndoLines keeps a line only if it starts with a nonzero decimal time
 * that is no later than now and at most 24 hours old, followed by tab-separated paths.
 * SettleUndoneEntry takes an undone entry out of the list and puts back any paths that did not
 * move as the newest entry.
 */
#include "viewer/undo_log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::wstring>;

constexpr uint64_t kNow = 133'000'000'000'000'000ull;
// One hour in 100-nanosecond ticks: 3600 s times 10,000,000.
constexpr uint64_t kHour = 36'000'000'000ull;

TEST(UndoLogLines, SkipsEveryLineThatIsNotAFreshEntryWithPaths) {
    const std::wstring now = std::to_wstring(kNow - kHour);
    // Only the first line and the edge line survive, in file order.
    const Paths lines = {
        now + L"\tC:\\p\\a.jpg\tC:\\p\\a.cr2",            // kept
        L"0\tC:\\p\\zero.jpg",                             // time 0
        L"abc\tC:\\p\\nan.jpg",                            // not a number
        L"12x\tC:\\p\\tail.jpg",                           // not only digits
        now,                                               // no path
        L"",                                               // empty line
        std::to_wstring(kNow + kHour) + L"\tC:\\p\\future.jpg",
        std::to_wstring(kNow - 25 * kHour) + L"\tC:\\p\\old.jpg",
        std::to_wstring(kNow - 24 * kHour) + L"\tC:\\p\\edge.jpg",  // exactly 24 hours: kept
        L"99999999999999999999999\tC:\\p\\huge.jpg",       // beyond 64 bits
    };
    const std::vector<UndoEntry> list = ParseUndoLines(lines, kNow);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].paths, (Paths{L"C:\\p\\a.jpg", L"C:\\p\\a.cr2"}));
    EXPECT_EQ(list[0].time, kNow - kHour);
    EXPECT_EQ(list[1].paths, (Paths{L"C:\\p\\edge.jpg"}));
}

TEST(UndoLogLines, SixtyValidLinesKeepTheNewestFifty) {
    Paths lines;
    // Times run from kNow - 60 to kNow - 1, so later lines are newer; the cap drops the first ten
    // and keeps 10.jpg to 59.jpg, oldest first.
    for (int i = 0; i < 60; ++i) lines.push_back(std::to_wstring(kNow - 60 + i) + L"\tC:\\p\\" + std::to_wstring(i) + L".jpg");
    const std::vector<UndoEntry> list = ParseUndoLines(lines, kNow);
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.front().paths, (Paths{L"C:\\p\\10.jpg"}));
    EXPECT_EQ(list.back().paths, (Paths{L"C:\\p\\59.jpg"}));
}

TEST(UndoLogList, UndoneEntryLeavesAndUnmovedFilesComeBackAsTheNewest) {
    const UndoEntry a{{L"C:\\a.jpg"}, 10}, b{{L"C:\\b.jpg", L"C:\\B.cr2"}, 20};
    std::vector<UndoEntry> list{a, b};
    SettleUndoneEntry(list, b, {});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].paths, a.paths);

    list = {a, b};
    // Unmoved paths come back as one entry at the end that keeps the undone entry's time, 20.
    SettleUndoneEntry(list, b, {L"C:\\B.cr2"});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].paths, (Paths{L"C:\\B.cr2"}));
    EXPECT_EQ(list[1].time, 20u);

    // Paths compare case-sensitively: a differently cased twin is not the entry.
    list = {a, b};
    SettleUndoneEntry(list, UndoEntry{{L"C:\\b.jpg", L"C:\\b.cr2"}, 20}, {});
    EXPECT_EQ(list.size(), 2u);
}

}  // namespace
