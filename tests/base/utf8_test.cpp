/*
 * Checks conversion between wide text and UTF-8, including a character outside the basic plane,
 * and that malformed input on either side becomes U+FFFD instead of failing.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, RoundTripsAllPlanes) {
    std::wstring text = L"a\u00e9\u4e2d\U0001F600z";
    std::string bytes = Utf8FromWide(text);
    EXPECT_EQ(bytes, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z");
    EXPECT_EQ(WideFromUtf8(bytes), text);
}

TEST(Utf8, BadInputBecomesReplacementCharacters) {
    EXPECT_EQ(Utf8FromWide(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideFromUtf8("\xE4\xB8"), L"\uFFFD");           // truncated at the end
    EXPECT_EQ(WideFromUtf8("\xC0\xAF"), L"\uFFFD");           // overlong
    EXPECT_EQ(WideFromUtf8("\xFFx"), L"\uFFFDx");
    EXPECT_EQ(WideFromUtf8("\xE4x"), L"\uFFFDx");             // a new character after a cut sequence
}
