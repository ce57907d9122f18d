/*
 * Checks the byte codec behind the line store. ParseTextBytes turns UTF-8 bytes, with or without a
 * leading byte order mark, into wide-string lines. FormatTextBytes writes lines back as BOM, UTF-8
 * and CR LF. The tests pin what each side refuses: invalid UTF-8, lines over kMaxStoreLineUnits,
 * and CR or LF inside a line on output. They also require that whatever ParseTextBytes accepts
 * survives a format and a re-parse unchanged.
 */
#include "photo/text_store_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// The UTF-8 byte order mark; parsing drops it only as the first three bytes of the input.
const std::string kBom = "\xEF\xBB\xBF";

TEST(TextStoreBytes, ParsesLines) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    // Each case traces one rule. Every CR before an LF is stripped, however many there are. A line
    // holding a CR anywhere else is dropped whole rather than refused. A BOM past the start
    // decodes to U+FEFF. A final line without an LF still counts.
    const Case cases[] = {
        {"empty file", "", {}},
        {"bom only", kBom, {}},
        {"bom and crlf", kBom + "a\tb\r\nc\r\n", {L"a\tb", L"c"}},
        {"lf without bom", "a\nc\n", {L"a", L"c"}},
        {"last line without end", "a\r\nc", {L"a", L"c"}},
        {"every trailing cr stripped", "a\r\r\n", {L"a"}},
        {"line with an inner cr dropped", "fav\ta\rb\nc\n", {L"c"}},
        {"blank lines kept", "\r\n\r\nx\r\n", {L"", L"", L"x"}},
        {"bom only at the start", "a\n" + kBom + "b\n", {L"a", L"\xFEFF" L"b"}},
        {"utf-8 text", kBom + "fav\td:\\\xE7\x85\xA7\xE7\x89\x87\\\xC3\xA9.jpg\r\n",
         {L"fav\td:\\\x7167\x7247\\\xE9.jpg"}},
    };
    for (const Case& c : cases) {
        auto lines = ParseTextBytes(c.bytes);
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(*lines, c.lines) << c.name;
    }
}

TEST(TextStoreBytes, RefusesWhatItCannotReadBackExactly) {
    // Each ASCII byte is one unit, so this line sits exactly at the limit, the longest one
    // accepted.
    std::string longest(kMaxStoreLineUnits, 'x');
    EXPECT_TRUE(ParseTextBytes(kBom + longest + "\r\n").has_value());
    // One unit over: reading it in pieces and writing the pieces back would
    // corrupt the store.
    EXPECT_FALSE(ParseTextBytes(kBom + "a\r\n" + longest + "x\r\nb\r\n").has_value());
    // Units, not code points: 4096 characters outside the BMP are 8192 units.
    std::string emoji;
    // The input is one unterminated line, so the limit applies to a last line just as to LF-ended
    // ones.
    for (int i = 0; i < 4096; ++i) emoji += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(ParseTextBytes(emoji).has_value());
    // Invalid UTF-8 (a lone continuation byte, a truncated sequence).
    EXPECT_FALSE(ParseTextBytes("fav\tc:\\\x80.jpg\n").has_value());
    EXPECT_FALSE(ParseTextBytes("fav\tc:\\\xE7\x85").has_value());
}

TEST(TextStoreBytes, FormatsBomUtf8AndCrLf) {
    // With no lines the output is only the BOM; every line, even an empty one, ends with CR LF.
    EXPECT_EQ(*FormatTextBytes({}), kBom);
    EXPECT_EQ(*FormatTextBytes({L"in\tA\tC:\\\x7167.JPG", L""}),
              kBom + "in\tA\tC:\\\xE7\x85\xA7.JPG\r\n\r\n");
    // A CR or LF inside a line would split it when read back, so formatting refuses the whole
    // call.
    EXPECT_FALSE(FormatTextBytes({L"a\nb"}).has_value());
    EXPECT_FALSE(FormatTextBytes({L"a\rb"}).has_value());
    EXPECT_FALSE(FormatTextBytes({std::wstring(kMaxStoreLineUnits + 1, L'x')}).has_value());
    EXPECT_TRUE(FormatTextBytes({std::wstring(kMaxStoreLineUnits, L'x')}).has_value());
}

// Whatever loads can be saved again: a store is never left in a state where
// every later save fails.
TEST(TextStoreBytes, LoadedLinesCanAlwaysBeSaved) {
    // Each input carries stray CRs that parsing trims or drops with their line, so the lines it
    // returns hold none and FormatTextBytes accepts them.
    const std::string cases[] = {
        "fav\ta\rb\n",
        kBom + "fav\tc:\\x.jpg\r\nin\tA\r\rB\r\n",
        "\r\r\n\r",
        "a\r\n\rb\n",
    };
    for (const std::string& bytes : cases) {
        auto lines = ParseTextBytes(bytes);
        ASSERT_TRUE(lines.has_value()) << bytes;
        auto saved = FormatTextBytes(*lines);
        ASSERT_TRUE(saved.has_value()) << bytes;
        // The check compares with the first parse, not the input bytes, because dropped lines and
        // trimmed CRs are gone for good after loading.
        EXPECT_EQ(ParseTextBytes(*saved), lines) << bytes;
    }
}

TEST(TextStoreBytes, SplitTabsKeepsEmptyFields) {
    struct Case {
        const wchar_t* line;
        Lines fields;
    };
    // Splitting at every tab yields one more field than there are tabs, so an empty line is one
    // empty field and a trailing tab ends with an empty field.
    const Case cases[] = {
        {L"", {L""}},
        {L"fav", {L"fav"}},
        {L"in\tA\tb", {L"in", L"A", L"b"}},
        {L"\t", {L"", L""}},
        {L"a\t\tb\t", {L"a", L"", L"b", L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitTabs(c.line), c.fields) << c.line;
}

}  // namespace
