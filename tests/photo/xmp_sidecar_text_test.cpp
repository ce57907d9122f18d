/*
 * Tests the XMP sidecar text rules: colour-label normalisation, rating parsing, reading rating and
 * label from raw text, deciding whether a text may be read or rewritten, and writing both values
 * back. Each test builds its input in memory and checks the returned value, or the edited text,
 * against fixed expectations, so no files are touched. kTemplate doubles as the expected fresh
 * sidecar and as the starting text for the write tests.
 */
#include "photo/xmp_sidecar_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Must equal SidecarTemplate() byte for byte (checked in UsableTexts); the write tests edit copies
// of it.
const std::string kTemplate =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Velisk\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\"\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"/>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n";

// Matching ignores case and finds a colour word anywhere in the label, and red wins over blue in
// "Blue and red"; a word outside the known colours, such as "Orange", or an empty label gives an
// empty colour.
TEST(SidecarText, NormalizeColorLabel) {
    struct Case {
        const wchar_t* label;
        const wchar_t* colour;
    } cases[] = {
        {L"Red", L"red"},       {L"RED", L"red"},           {L"红色", L"red"},
        {L"Dark red", L"red"},  {L"Blue and red", L"red"},  {L"紫", L"purple"},
        {L"Green", L"green"},   {L"黄色", L"yellow"},       {L"Blue &amp; Co", L"blue"},
        {L"Orange", L""},       {L"", L""},
    };
    // The label is streamed on failure so the failing case is named.
    for (const Case& c : cases) EXPECT_EQ(NormalizeColorLabel(c.label), c.colour) << c.label;
}

// Results stay in -1..5: "7" gives 5 and "-3" gives -1. Leading blanks are skipped and trailing
// junk after the digits is ignored (" \t4x" gives 4). A sign must touch a digit ("- 1" gives 0).
// Numbers too large for any integer still clamp instead of overflowing.
TEST(SidecarText, ParseRatingClamps) {
    struct Case {
        const char* value;
        int32_t rating;
    } cases[] = {
        {"7", 5},   {"-3", -1}, {"abc", 0},  {" \t4x", 4}, {"+2", 2}, {"-1", -1},
        {"0", 0},   {"", 0},    {"- 1", 0},  {"99999999999999999999999", 5},
        {"-99999999999999999999999", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseXmpRating(c.value), c.rating) << c.value;
}

TEST(SidecarText, ReadsLiteralBytesAndUtf8) {
    XmpRatingLabel r;
    ASSERT_TRUE(ReadRatingLabelFromText(
        "<d xmp:Label=\"\xE7\xBA\xA2\xE8\x89\xB2 &amp; \xFF\xC3(\xF0\x9F\x98\x80\"/>", r));
    // Entities are kept as written, not unescaped, and each malformed byte becomes one U+FFFD, as
    // the expected text shows.
    EXPECT_EQ(r.label, L"红色 &amp; \uFFFD\uFFFD(\U0001F600");
    EXPECT_EQ(r.rating, 0);
    EXPECT_TRUE(r.found);
    // Normalisation still finds the colour in a label that carries entity text and replacement
    // characters.
    EXPECT_EQ(NormalizeColorLabel(r.label), L"red");

    // An empty-element rating reads as no rating; the label still counts.
    XmpRatingLabel e;
    // The function returns true because a label was found in the second element, even though the
    // rating element is empty.
    ASSERT_TRUE(ReadRatingLabelFromText("<d><xmp:Rating/></d><d xmp:Label=\"Red\"/>", e));
    EXPECT_EQ(e.rating, 0);
    EXPECT_EQ(e.label, L"Red");
    XmpRatingLabel none;
    // With neither a rating nor a label the read reports failure.
    EXPECT_FALSE(ReadRatingLabelFromText("<d><xmp:Rating/></d>", none));

}

TEST(SidecarText, UsableTexts) {
    EXPECT_TRUE(IsUsableSidecarText(""));
    EXPECT_TRUE(IsUsableSidecarText("\xFF"));  // one byte is no byte-order mark
    // The explicit length keeps the trailing NUL, which a plain C-string constructor would drop.
    EXPECT_FALSE(IsUsableSidecarText(std::string("\xFF\xFE<\0", 4)));
    // A two-byte order mark in either byte order makes the text unusable, but a lone 0xFF does
    // not.
    EXPECT_FALSE(IsUsableSidecarText("\xFE\xFF"));
    // 18 characters: the 16 of "<rdf:Description", the embedded NUL and '>'. An embedded NUL makes
    // any text unusable.
    EXPECT_FALSE(IsUsableSidecarText(std::string("<rdf:Description\0>", 18)));
    EXPECT_TRUE(IsRewritableSidecarText(kTemplate));
    EXPECT_TRUE(IsRewritableSidecarText("<rdf:Description/>"));
    // An unterminated description element, or a text with no description element at all, cannot be
    // rewritten.
    EXPECT_FALSE(IsRewritableSidecarText("<rdf:Description rdf:about=\"\""));
    EXPECT_FALSE(IsRewritableSidecarText("<x:xmpmeta></x:xmpmeta>"));
    EXPECT_EQ(SidecarTemplate(), kTemplate);
}

// A declaration that is no attribute makes the whole text one the rules do not
// follow: rating and label written together are refused before anything changes.
TEST(SidecarText, MalformedDeclarationRefusesTheWholeWrite) {
    std::string text = kTemplate;
    // Replacing zero characters at the found position inserts the declaration in front of the rdf
    // one. The space inside its name is what makes it no valid attribute.
    text.replace(text.find("xmlns:rdf="), 0, "xmlns:bad prefix=\"http://ns.adobe.com/xap/1.0/\" ");
    EXPECT_FALSE(IsRewritableSidecarText(text));
    const std::string original = text;
    EXPECT_EQ(ApplyRatingLabel(text, true, 3, true, L"Red"), SidecarEdit::RatingRefused);
    EXPECT_EQ(text, original);
}

TEST(SidecarText, WrittenLabelCannotBreakTheFile) {
    std::string text = kTemplate;
    // The length 9 keeps the embedded NUL inside the label; Done shows the rating flag being false
    // leaves the rating alone.
    ASSERT_EQ(ApplyRatingLabel(text, false, 0, true, std::wstring(L"a\"b<c&d\0e", 9)), SidecarEdit::Done);
    // The escape literal is split from "e" because 'e' is a hex digit and would otherwise extend
    // the \xBD escape. The quote, '<' and '&' become entities and the NUL is replaced.
    EXPECT_NE(text.find("xmp:Label=\"a&quot;b&lt;c&amp;d\xEF\xBF\xBD" "e\""), std::string::npos);
    // The escaped result must still pass the rewrite check, so a later write can edit it again.
    EXPECT_TRUE(IsRewritableSidecarText(text));
}

}  // namespace
