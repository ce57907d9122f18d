/*
 * Tests for the update manifest helpers. These cover JSON parsing into `Manifest` with strict
 * field checks, the exact text that is signed, strict base64 decoding, version comparison, and
 * small validators for installer names, decimals, digests and line splitting. Escaped NULs and
 * lone surrogates are checked to fail the later checks rather than pass as shorter values.
 */
#include "system/update_manifest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/utf8.h"

namespace {

const std::string kSha(64, 'a');

// A manifest body with the given members text inside the braces.
std::string Body(const std::string& members) { return "{" + members + "}"; }

// The size is inserted unquoted, so a caller can pass a JSON number or a quoted string.
std::string GoodMembers(const std::string& size = "123") {
    return "\"version\":\"0.8.0\",\"url\":\"https://h/quillmere/download/a.exe\",\"size\":" + size +
           ",\"sha256\":\"" + kSha + "\",\"signature\":\"QUJD\"";
}

TEST(ParseManifest, AcceptsAndRefusesDocuments) {
    struct Case {
        const char* name;
        std::string body;
        bool ok;
    };
    // Member order is free and unknown members of any JSON type are ignored. Size must be from 1
    // up to 512 MiB (536,870,912 bytes); a 20-digit size is refused even though its value is 1.
    // All five members are required, and a null never replaces a stored value. A later upper-case
    // digest replaces the good one and fails. Text after the object is refused.
    const Case cases[] = {
        {"plain", Body(GoodMembers()), true},
        {"other order and ignored extras",
         Body("\"x\":{\"a\":[1,true,false,null,{}],\"b\":\"s\"},\"signature\":\"QUJD\",\"sha256\":\"" +
              kSha + "\",\"size\":\"5\",\"url\":\"u\",\"version\":\"1\",\"y\":[]"),
         true},
        {"size exactly 512 MiB", Body(GoodMembers("536870912")), true},
        {"size zero", Body(GoodMembers("0")), false},
        {"size one past 512 MiB", Body(GoodMembers("536870913")), false},
        {"size of twenty digits", Body(GoodMembers("\"00000000000000000001\"")), false},
        {"size negative", Body(GoodMembers("-5")), false},
        {"missing member", Body("\"version\":\"1\",\"url\":\"u\",\"size\":1,\"sha256\":\"" + kSha + "\""), false},
        {"a later null keeps the stored value", Body(GoodMembers() + ",\"version\":null"), true},
        {"required member only as null",
         Body("\"version\":null,\"url\":\"u\",\"size\":1,\"sha256\":\"" + kSha + "\",\"signature\":\"s\""), false},
        {"upper-case digest", Body(GoodMembers() + ",\"sha256\":\"A" + kSha.substr(1) + "\""), false},
        {"empty object", "{}", false},
        {"not one JSON object", Body(GoodMembers()) + "x", false},
    };
    for (const Case& c : cases) {
        Manifest m;
        EXPECT_EQ(ParseManifest(c.body, m), c.ok) << c.name;
    }
}

TEST(ParseManifest, SizeAsNumberOrStringAndDuplicateKeys) {
    // A number and a quoted string give the same size.
    Manifest a, b, c;
    ASSERT_TRUE(ParseManifest(Body(GoodMembers("123")), a));
    ASSERT_TRUE(ParseManifest(Body(GoodMembers("\"123\"")), b));
    EXPECT_EQ(a.size, 123u);
    EXPECT_EQ(b.size, 123u);
    // The last string or number wins; a skipped value replaces nothing.
    ASSERT_TRUE(ParseManifest(Body(GoodMembers() + ",\"version\":\"2.0\",\"version\":[1]"), c));
    EXPECT_EQ(c.version, "2.0");
}

// An escaped NUL or a lone low surrogate must not slip through as a shorter valid
// value: the version, the installer name, the size and the digest all refuse them.
TEST(ParseManifest, EscapedNulAndLoneSurrogateNeverPassTheChecks) {
    // A version containing either escape compares below 0.7.0, and a URL containing one is not a
    // valid installer name. Size or digest text containing one fails the parse outright.
    for (const char* bad : {"\\u0000", "\\udc00"}) {
        std::string esc = bad;
        Manifest m;
        ASSERT_TRUE(ParseManifest(Body("\"version\":\"0.8" + esc + "\",\"url\":\"u\",\"size\":1,\"sha256\":\"" +
                                       kSha + "\",\"signature\":\"s\""),
                                  m));
        EXPECT_EQ(CompareVersions(WideFromUtf8(m.version), L"0.7.0"), -1) << bad;
        ASSERT_TRUE(ParseManifest(Body("\"version\":\"1\",\"url\":\"a" + esc + ".exe\",\"size\":1,\"sha256\":\"" +
                                       kSha + "\",\"signature\":\"s\""),
                                  m));
        EXPECT_FALSE(IsValidInstallerName(m.url)) << bad;
        EXPECT_FALSE(ParseManifest(Body("\"version\":\"1\",\"url\":\"u\",\"size\":\"1" + esc +
                                        "\",\"sha256\":\"" + kSha + "\",\"signature\":\"s\""),
                                   m))
            << bad;
        EXPECT_FALSE(ParseManifest(Body("\"version\":\"1\",\"url\":\"u\",\"size\":1,\"sha256\":\"" +
                                        kSha.substr(1) + esc + "\",\"signature\":\"s\""),
                                   m))
            << bad;
    }
    // A raw NUL inside the name is refused the same way.
    EXPECT_FALSE(IsValidInstallerName(std::string("a\0.exe", 6)));
}

// `sizeText` keeps the original text, but the signed text uses the parsed number, so "0100" signs
// as 100. The signed text has five lines and no final line feed.
TEST(BuildSignedText, UsesTheSizeAsANumber) {
    Manifest m;
    ASSERT_TRUE(ParseManifest(Body(GoodMembers("\"0100\"")), m));
    EXPECT_EQ(m.sizeText, "0100");
    EXPECT_EQ(BuildSignedText(m),
              "quillmere-update\n0.8.0\nhttps://h/quillmere/download/a.exe\n100\n" + kSha);
}

// Only the standard alphabet is accepted, in groups of four with padding required. "=" may appear
// only at the end of the last group, and empty input, whitespace and URL-alphabet characters are
// refused.
TEST(DecodeBase64, StandardAlphabetWithStrictPadding) {
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    };
    const Case cases[] = {
        {"QUJD", true, "ABC"},
        {"QUI=", true, "AB"},
        {"QQ==", true, "A"},
        {"+/+/", true, "\xFB\xFF\xBF"},
        {"QUJDRA==", true, "ABCD"},
        {"", false, ""},
        {"QUI", false, ""},        // final "=" missing
        {"QQ", false, ""},
        {"QQ==QUJD", false, ""},   // "=" before the last group
        {"Q===", false, ""},
        {"QU=D", false, ""},
        {"QUJD\nQUJD", false, ""},
        {"QUJ D", false, ""},
        {"QU-_", false, ""},       // URL alphabet
    };
    for (const Case& c : cases) {
        std::optional<std::string> out = DecodeBase64(c.text);
        EXPECT_EQ(out.has_value(), c.ok) << c.text;
        if (c.ok && out) {
            EXPECT_EQ(*out, c.bytes) << c.text;
        }
    }
}

// Parts compare numerically, so 1.10 is above 1.9, and missing trailing parts count as 0. A
// version with an empty part, a non-digit, more than four parts or a part of ten or more digits is
// invalid. It sorts below any valid one, and two invalid versions compare equal.
TEST(CompareVersions, NumericPartsAndInvalidBelowValid) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    const Case cases[] = {
        {L"1.10", L"1.9", 1},           {L"1.2", L"1.2.0", 0},       {L"1.2", L"1.2.0.0", 0},
        {L"0.7.0", L"0.8.0", -1},       {L"1.2.3.4.5", L"0.1", -1},  {L"0.1", L"1..2", 1},
        {L"x", L"", 0},                 {L"999999999", L"1", 1},     {L"1234567890", L"1", -1},
        {L"1.", L"1", -1},              {L".1", L"0.1", -1},         {L"01.2", L"1.2", 0},
        {L"1 .2", L"0", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected);
    }
}

TEST(SmallChecks, InstallerNamesDecimalsAndDigests) {
    // A name must end in ".exe" in any case and contain no space, slash, backslash, colon or
    // doubled dot. It needs at least one character before the extension and may be at most 100
    // characters long: 96 + 4 passes, 97 + 4 does not.
    for (const char* ok : {"a.exe", "Setup-1.2_x.EXE", "VeliskSetup-0.8.0.exe"}) EXPECT_TRUE(IsValidInstallerName(ok)) << ok;
    for (const char* bad : {"a..b.exe", "abcd", ".exe", "a b.exe", "a/b.exe", "a\\b.exe", "setup.exe.txt", "a:b.exe"})
        EXPECT_FALSE(IsValidInstallerName(bad)) << bad;
    EXPECT_FALSE(IsValidInstallerName(std::string(97, 'a') + ".exe"));
    EXPECT_TRUE(IsValidInstallerName(std::string(96, 'a') + ".exe"));

    uint64_t v = 0;
    // At most 19 digits are accepted, so the 20-digit value fails even though it would fit in 64
    // bits. Empty text and a sign are refused.
    EXPECT_TRUE(ParseDecimalU64("9999999999999999999", v));
    EXPECT_EQ(v, 9999999999999999999ull);
    EXPECT_FALSE(ParseDecimalU64("10000000000000000000", v));
    EXPECT_FALSE(ParseDecimalU64("", v));
    EXPECT_FALSE(ParseDecimalU64("+1", v));

    // Exactly 64 characters, each 0–9 or a–f.
    EXPECT_TRUE(IsLowerHex64(std::string(32, '0') + std::string(32, 'f')));
    EXPECT_FALSE(IsLowerHex64(std::string(63, '0')));
    EXPECT_FALSE(IsLowerHex64(std::string(63, '0') + "g"));
}

TEST(SplitLines, CutsAtLineFeeds) {
    using Lines = std::vector<std::string>;
    // Lines are cut at LF with one CR before it removed, and a final LF adds no empty line. So
    // "\n" is a single empty line, and "a\r\r\n" keeps one CR.
    EXPECT_EQ(SplitLines("a\r\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("\n"), (Lines{""}));
    EXPECT_EQ(SplitLines("a\r\r\n"), (Lines{"a\r"}));
}

}  // namespace
