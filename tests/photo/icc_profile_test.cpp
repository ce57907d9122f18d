/*
 * Builds ICC profile bytes by hand and checks that ParseIccDescription finds the description tag
 * and decodes both of its text types. Every malformed, truncated or wrapping layout listed must
 * give an empty string. IsSrgbProfileName is checked against a table of names. Be32 and Sig write
 * big-endian fields, Profile lays out the header, the tag table and the tag data, and DescTag and
 * MlucTag build the tag bodies that Profile appends at the end.
 */
#include "photo/icc_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Grows the vector when the field would run past its end, so the helpers can write at any offset
// without sizing first.
void Be32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    if (d.size() < at + 4) d.resize(at + 4);
    d[at] = uint8_t(v >> 24);
    d[at + 1] = uint8_t(v >> 16);
    d[at + 2] = uint8_t(v >> 8);
    d[at + 3] = uint8_t(v);
}

// Each char goes through uint8_t first, so a byte of 0x80 or more is not sign-extended into the
// higher bytes.
constexpr uint32_t Sig(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// A profile header, `tagCount` in its tag table, and one tag at `index` pointing at `tag`.
std::vector<uint8_t> Profile(uint32_t signature, const std::vector<uint8_t>& tag, uint32_t tagCount = 2,
                             uint32_t index = 1) {
    // The tag count sits at byte 128, and each 12-byte table entry (signature, offset, size)
    // follows from byte 132; with the default count of 2, the tag data starts at 156.
    std::vector<uint8_t> d(132 + 12 * size_t(tagCount), 0);
    Be32(d, 128, tagCount);
    Be32(d, 132, Sig("wtpt"));  // an unrelated first tag
    size_t at = d.size();
    Be32(d, 132 + 12 * size_t(index), signature);
    Be32(d, 132 + 12 * size_t(index) + 4, uint32_t(at));
    Be32(d, 132 + 12 * size_t(index) + 8, uint32_t(tag.size()));
    d.insert(d.end(), tag.begin(), tag.end());
    return d;
}

// Body of the desc type: its signature, four zero bytes, the character count at byte 8, then the
// text and a terminating zero.
std::vector<uint8_t> DescTag(const std::string& text, uint32_t count) {
    std::vector<uint8_t> t;
    Be32(t, 0, Sig("desc"));
    Be32(t, 8, count);
    t.insert(t.end(), text.begin(), text.end());
    t.push_back(0);
    return t;
}

// Body of the mluc type with one record header at byte 16; stringOffset counts from the start of
// the tag, so the default 28 points just past that header.
std::vector<uint8_t> MlucTag(const std::u16string& text, uint32_t records = 1, uint32_t stringOffset = 28) {
    std::vector<uint8_t> t;
    Be32(t, 0, Sig("mluc"));
    Be32(t, 8, records);
    Be32(t, 12, 12);
    Be32(t, 16, 0x656E5553);  // "enUS"
    Be32(t, 20, uint32_t(text.size() * 2));
    Be32(t, 24, stringOffset);
    for (char16_t c : text) {
        t.push_back(uint8_t(c >> 8));
        t.push_back(uint8_t(c));
    }
    return t;
}

}  // namespace

TEST(IccProfile, ReadsDescriptions) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::wstring expected;
    };
    std::vector<uint8_t> wrapped = Profile(Sig("desc"), DescTag("sRGB IEC61966-2.1", 18));
    Be32(wrapped, 132 + 12 + 4, 0xFFFFFFF8u);  // offset + 12 wraps to 4 in 32 bits
    Be32(wrapped, 132 + 12 + 8, 0x10u);
    std::vector<uint8_t> hugeSize = Profile(Sig("desc"), DescTag("abc", 4));
    Be32(hugeSize, 132 + 12 + 8, 0xFFFFFFFFu);  // offset + size wraps in 32 bits
    std::vector<uint8_t> pastEnd = Profile(Sig("desc"), DescTag("abc", 4));
    Be32(pastEnd, 132 + 12 + 4, uint32_t(pastEnd.size()));
    std::vector<uint8_t> hugeCount = Profile(Sig("desc"), DescTag("abc", 4));
    Be32(hugeCount, 128, 0xFFFFFFFFu);  // entries beyond the data are skipped

    // With tagCount 2 the tag starts at 156, so the wrapping mluc offset adds up to 2^32 + 132 and
    // lands back inside the header. A count of 7 cuts Display P3 to Display. Only the first 200
    // table entries are searched, so index 199 is found and index 220 is not.
    const Case cases[] = {
        {"desc type", Profile(Sig("desc"), DescTag("sRGB IEC61966-2.1", 18)), L"sRGB IEC61966-2.1"},
        {"desc count stops early", Profile(Sig("desc"), DescTag("Display P3", 7)), L"Display"},
        {"desc count of 0", Profile(Sig("desc"), DescTag("abc", 0)), L""},
        {"mluc type", Profile(Sig("desc"), MlucTag(u"Display P3")), L"Display P3"},
        {"mluc non-ASCII", Profile(Sig("desc"), MlucTag(u"显示器")), L"显示器"},
        {"mluc without records", Profile(Sig("desc"), MlucTag(u"abc", 0)), L""},
        {"mluc string offset wraps", Profile(Sig("desc"), MlucTag(u"abc", 1, uint32_t(0x100000000ull - 156 + 132))),
         L""},
        {"mluc string past the end", Profile(Sig("desc"), MlucTag(u"abc", 1, 0x7FFFFFF0)), L""},
        {"other tag type", Profile(Sig("desc"), {'t', 'e', 'x', 't', 0, 0, 0, 0, 'a', 'b', 'c', 0}), L""},
        {"no desc tag", Profile(Sig("cprt"), DescTag("abc", 4)), L""},
        {"desc beyond the first 200 tags", Profile(Sig("desc"), DescTag("abc", 4), 250, 220), L""},
        {"desc as tag 200", Profile(Sig("desc"), DescTag("abc", 4), 250, 199), L"abc"},
        {"tag count beyond the data", hugeCount, L"abc"},
        {"offset wraps", wrapped, L""},
        {"size wraps", hugeSize, L""},
        {"offset past the end", pastEnd, L""},
        {"shorter than 132 bytes", std::vector<uint8_t>(131, 0), L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIccDescription(c.data), c.expected) << c.name;
}

// Every prefix of a valid profile, from zero bytes to all of them, must give either nothing or the
// whole description, never part of it.
TEST(IccProfile, TruncationIsSafe) {
    std::vector<uint8_t> full = Profile(Sig("desc"), MlucTag(u"Display P3"));
    for (size_t n = 0; n <= full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + n);
        std::wstring text = ParseIccDescription(cut);
        EXPECT_TRUE(text.empty() || text == L"Display P3") << n;
    }
}

TEST(IccProfile, SrgbByName) {
    // The table pins case-insensitive matching, and shows that c2ci counts only as the whole name,
    // not with a suffix.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"sRGB IEC61966-2.1", true}, {L"SRGB built-in", true},  {L"IEC61966-2-1 default", true},
        {L"c2ci", true},              {L"C2CI", true},           {L"c2ci v2", false},
        {L"Display P3", false},       {L"Adobe RGB", false},     {L"内嵌配置", false},
        {L"", false},
    };
    for (auto [name, expected] : cases) EXPECT_EQ(IsSrgbProfileName(name), expected) << std::string(name, name + 4);
}
