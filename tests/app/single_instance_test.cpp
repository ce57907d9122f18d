/*
 * Tests the hand-off of a path between instances through a COPYDATASTRUCT. HandOffPayload turns a
 * path into NUL-terminated wide units, and AcceptHandOff checks the tag, the size and the
 * terminator before returning the path.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include "base/messages.h"

namespace {

// Builds the structure with the given tag and byte count. An empty vector passes a null data
// pointer.
std::optional<std::wstring> Accept(ULONG_PTR tag, std::vector<wchar_t> units, DWORD cbData) {
    COPYDATASTRUCT data{tag, cbData, units.empty() ? nullptr : units.data()};
    return AcceptHandOff(&data);
}

}  // namespace

TEST(SingleInstance, HandOffAcceptsOnlyTaggedTerminatedPathsOfSaneLength) {
    EXPECT_EQ(Accept(kCopyDataTag, {L'a', 0}, 4), std::wstring(L"a"));
    EXPECT_EQ(Accept(kCopyDataTag, {L'a', 0}, 5), std::wstring(L"a"));  // odd size divided down
    EXPECT_EQ(Accept(kCopyDataTag, {0}, 2), std::nullopt);               // empty path
    EXPECT_EQ(Accept(kCopyDataTag, {L'a', L'b'}, 4), std::nullopt);      // no final NUL
    EXPECT_EQ(Accept(0x5146, {L'a', 0}, 4), std::nullopt);               // wrong tag
    // A tag that differs only in high bits is refused, so the whole ULONG_PTR is compared.
    EXPECT_EQ(Accept(kCopyDataTag | (ULONG_PTR(1) << 40), {L'a', 0}, 4), std::nullopt);
    EXPECT_EQ(Accept(kCopyDataTag, {}, 4), std::nullopt);                // no data
    EXPECT_EQ(AcceptHandOff(nullptr), std::nullopt);

    // 32768 units including the final NUL is the largest accepted hand-off and gives a 32767-unit
    // path. One unit more is refused.
    std::vector<wchar_t> longest(32768, L'x');
    longest.back() = 0;
    auto accepted = Accept(kCopyDataTag, longest, 32768 * 2);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->size(), 32767u);
    std::vector<wchar_t> tooLong(32769, L'x');
    tooLong.back() = 0;
    EXPECT_EQ(Accept(kCopyDataTag, tooLong, 32769 * 2), std::nullopt);
}

TEST(SingleInstance, PayloadRoundTrips) {
    std::wstring path = L"C:\\照片\\IMG_0001.jpg";
    std::vector<wchar_t> payload = HandOffPayload(path);
    EXPECT_EQ(payload.size(), path.size() + 1);
    // cbData counts bytes, two per wide unit, with the NUL included.
    COPYDATASTRUCT data{kCopyDataTag, static_cast<DWORD>(payload.size() * 2), payload.data()};
    EXPECT_EQ(AcceptHandOff(&data), path);
}
