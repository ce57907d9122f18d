/*
 * Tests the language-independent text helpers: single-pass placeholder filling, the
 * singular|plural split, thousands grouping and the CJK test. Each table row names or shows the
 * rule it covers, so a failure points at the broken rule.
 */
#include "i18n/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One FormatPlaceholders case. The arguments go to the function as a pointer and a count taken
// from args.
struct PlaceholderCase {
    const wchar_t* name;
    const wchar_t* text;
    std::vector<std::wstring> args;
    const wchar_t* expected;
};

// Only a brace, one digit and a brace form a placeholder. An index at or past the argument count
// is removed. Inserted text is never scanned again, so a {1} inside an argument stays literal.
TEST(FormatPlaceholders, FillsInOnePass) {
    const PlaceholderCase cases[] = {
        {L"single", L"版本 {0}", {L"0.7.0"}, L"版本 0.7.0"},
        {L"any order", L"筛选：{1}（{0} 张）", {L"7", L"只看收藏"}, L"筛选：只看收藏（7 张）"},
        {L"repeated", L"{0}-{0}", {L"x"}, L"x-x"},
        {L"index beyond the arguments is dropped", L"a{7}b{2}c", {L"1", L"2", L"3"}, L"ab3c"},
        {L"no arguments", L"a{0}b", {}, L"ab"},
        {L"argument is not re-scanned", L"<{0}>", {L"{1}", L"boom"}, L"<{1}>"},
        {L"two digits are not a placeholder", L"{12}", {L"a", L"b"}, L"{12}"},
        {L"trailing open brace and digit", L"end{3", {L"a", L"b", L"c", L"d"}, L"end{3"},
        {L"lone braces", L"{}{a}{", {L"a"}, L"{}{a}{"},
        {L"nested brace", L"{{0}}", {L"x"}, L"{x}"},
        {L"empty text", L"", {L"x"}, L""},
        {L"empty argument", L"[{0}]", {L""}, L"[]"},
    };
    for (const PlaceholderCase& c : cases)
        EXPECT_EQ(FormatPlaceholders(c.text, c.args.data(), c.args.size()), c.expected) << c.name;
}

// The singular is chosen only for a count of exactly 1; zero, negatives and INT64_MIN all take the
// plural. A value without a bar is returned whole.
TEST(PluralForm, SingularOnlyForExactlyOne) {
    const struct {
        const wchar_t* value;
        int64_t count;
        const wchar_t* expected;
    } cases[] = {
        {L"{0} photo|{0} photos", 1, L"{0} photo"},     {L"{0} photo|{0} photos", 2, L"{0} photos"},
        {L"{0} photo|{0} photos", 0, L"{0} photos"},    {L"{0} photo|{0} photos", -1, L"{0} photos"},
        {L"{0} photo|{0} photos", INT64_MIN, L"{0} photos"},
        {L"Version {0}", 1, L"Version {0}"},            {L"a|b|c", 1, L"a"},
        {L"a|b|c", 3, L"b|c"},  // only the first bar splits
    };
    for (const auto& c : cases) EXPECT_EQ(PluralForm(c.value, c.count), c.expected) << c.value << " " << c.count;
}

// INT64_MIN has no positive int64 counterpart, so its row checks that the full magnitude still
// prints and is grouped.
TEST(Decimal, Grouping) {
    const struct {
        int64_t value;
        const wchar_t* expected;
    } grouped[] = {
        {0, L"0"},           {999, L"999"},         {1000, L"1,000"},       {1234567, L"1,234,567"},
        {100000, L"100,000"}, {-1000, L"-1,000"},   {-999, L"-999"},
        {INT64_MIN, L"-9,223,372,036,854,775,808"},
    };
    for (const auto& c : grouped) EXPECT_EQ(GroupedDecimal(c.value), c.expected) << c.value;
}

// A null or empty text has no CJK. Typographic punctuation used in English values, such as curly
// quotes, the ellipsis and the middle dot, must not count.
TEST(HasCjk, RangesAndEnglishPunctuation) {
    EXPECT_FALSE(HasCjk(nullptr));
    EXPECT_FALSE(HasCjk(L""));
    EXPECT_FALSE(HasCjk(L"Delete “Trip”? … ❤ · Couldn’t"));
    EXPECT_TRUE(HasCjk(L"Library 图库"));
    EXPECT_TRUE(HasCjk(L"Done。"));
    // Each pair of rows brackets one end of a range that counts as CJK: 0x3000–0x9FFF,
    // 0xAC00–0xD7AF, 0xF900–0xFAFF and 0xFF00–0xFFEF. Units just outside these ranges, such as
    // 0xA000 and 0xFFF0, do not count.
    const struct {
        wchar_t unit;
        bool cjk;
    } edges[] = {
        {0x2FFF, false}, {0x3000, true}, {0x9FFF, true},  {0xA000, false}, {0xABFF, false}, {0xAC00, true},
        {0xD7AF, true},  {0xD7B0, false}, {0xF8FF, false}, {0xF900, true},  {0xFAFF, true},  {0xFB00, false},
        {0xFEFF, false}, {0xFF00, true},  {0xFFEF, true},  {0xFFF0, false},
    };
    for (const auto& e : edges) {
        // The unit follows an ASCII letter, so the test must find it past the start of the text.
        const wchar_t text[] = {L'a', e.unit, 0};
        EXPECT_EQ(HasCjk(text), e.cjk) << std::hex << unsigned(e.unit);
    }
}

}  // namespace
