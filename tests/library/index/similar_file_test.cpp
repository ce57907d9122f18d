/*
 * Checks the text form of the similar-photo cache. FormatSimilarCacheText writes a UTF-8 BOM, then
 * one tab-separated, CRLF-ended line per input: path, size, last-write time, aspect, sharpness,
 * and the gray and colour grids as lowercase hex. ParseSimilarCacheText reads that text back into
 * a map keyed by path with ASCII letters lowered. The tests pin the exact bytes, a round trip, the
 * rules that reject a damaged line, and how duplicate paths merge.
 */
#include "library/index/similar_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gray byte i is i, and colour byte i is 255 - 5i, so colour runs 255, 250, ... down to 20 at i =
// 47; bytes within each grid are all distinct, so a shifted or swapped byte changes the text.
sim::Feature Sample() {
    sim::Feature f;
    f.valid = true;
    f.aspect = 1.5f;
    f.sharpness = 12.25f;
    for (size_t i = 0; i < f.gray.size(); ++i) f.gray[i] = uint8_t(i);
    for (size_t i = 0; i < f.color.size(); ++i) f.color[i] = uint8_t(255 - i * 5);
    return f;
}

std::string Repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Well-formed grids built from two lowercase hex digits per byte: 256 gray bytes give 512
// characters and 48 colour bytes give 96; the damaged-line cases alter one of them.
const std::string kGray = Repeat("0a", 256);
const std::string kColor = Repeat("f0", 48);

}  // namespace

TEST(SimilarFile, WritesOneLinePerInputWithLowerCaseHex) {
    const std::vector<SimInput> inputs = {
        {L"C:\\Photos\\\u00c4rger.JPG", 2048, 132698970050000000, 0},
        {L"D:\\raw.cr3", 5, 7, 0},
    };
    // The second feature is default-constructed; its expected line shows aspect and sharpness
    // written as zero and both grid fields left empty.
    const std::string text = FormatSimilarCacheText(inputs, {Sample(), sim::Feature{}});
    std::string gray, color;
    // Builds the expected hex of Sample's grids by hand, high nibble first: colour byte 1 is 250,
    // which becomes "fa".
    for (int i = 0; i < 256; ++i) gray += "0123456789abcdef"[i >> 4], gray += "0123456789abcdef"[i & 15];
    for (int i = 0; i < 48; ++i) {
        const int v = 255 - i * 5;
        color += "0123456789abcdef"[v >> 4];
        color += "0123456789abcdef"[v & 15];
    }
    // The path is written as UTF-8 (U+00C4 becomes C3 84), aspect with five decimals and sharpness
    // with four; an empty input list still yields the BOM alone.
    EXPECT_EQ(text, "\xEF\xBB\xBF"
                    "C:\\Photos\\\xC3\x84rger.JPG\t2048\t132698970050000000\t1.50000\t12.2500\t" +
                        gray + "\t" + color +
                        "\r\n"
                        "D:\\raw.cr3\t5\t7\t0.00000\t0.0000\t\t\r\n");
    EXPECT_EQ(FormatSimilarCacheText({}, {}), "\xEF\xBB\xBF");
}

TEST(SimilarFile, ReadsBackWhatItWrote) {
    const std::vector<SimInput> inputs = {
        {L"C:\\a.jpg", 1, 2, 0}, {L"C:\\b.heic", 3, 4, 0}, {L"C:\\\u7167\u7247.jpg", 18446744073709551615ull, 0, 0}};
    const std::vector<sim::Feature> features = {Sample(), sim::Feature{}, Sample()};
    const SimCache cache = ParseSimilarCacheText(FormatSimilarCacheText(inputs, features));
    ASSERT_EQ(cache.size(), 3u);
    // Keys come back with ASCII letters lowered, the largest 64-bit size and a zero time survive,
    // and the default invalid feature reads back equal to a default one.
    EXPECT_EQ(cache.at(L"c:\\a.jpg"), (SimCacheEntry{1, 2, Sample()}));
    EXPECT_EQ(cache.at(L"c:\\b.heic"), (SimCacheEntry{3, 4, sim::Feature{}}));
    EXPECT_EQ(cache.at(L"c:\\\u7167\u7247.jpg"), (SimCacheEntry{18446744073709551615ull, 0, Sample()}));
}

TEST(SimilarFile, DamagedLinesAreSkippedAndInvalidRowsStayInvalid) {
    struct Case {
        const char* name;
        std::string line;
        bool used;
        bool valid;
    };
    // A valid line; each case below changes one thing in it, `used` says whether the parser keeps
    // the row, and `valid` says whether its fingerprint comes back valid.
    const std::string good = "C:\\x.jpg\t10\t20\t1.33333\t4.5000\t" + kGray + "\t" + kColor;
    // Rules pinned here: hex must be lowercase with exactly 512 and 96 digits, a line has exactly
    // seven fields, trailing CRs are dropped, and numbers must parse whole and fit (size in 64
    // bits, aspect a finite float); a zero or negative aspect keeps the row as invalid whatever
    // the grids hold, while a positive aspect with empty grids drops the line.
    const Case cases[] = {
        {"good", good, true, true},
        {"good with CR CR", good + "\r\r", true, true},
        {"capital hex", "C:\\x.jpg\t10\t20\t1.0\t4\t" + Repeat("0A", 256) + "\t" + kColor, false, false},
        {"capital hex in colour", "C:\\x.jpg\t10\t20\t1.0\t4\t" + kGray + "\t" + Repeat("F0", 48), false, false},
        {"510 gray digits", "C:\\x.jpg\t10\t20\t1.0\t4\t" + kGray.substr(2) + "\t" + kColor, false, false},
        {"odd colour digits", "C:\\x.jpg\t10\t20\t1.0\t4\t" + kGray + "\t" + kColor + "0", false, false},
        {"non-hex", "C:\\x.jpg\t10\t20\t1.0\t4\t" + kGray + "\t" + Repeat("g0", 48), false, false},
        {"six fields", "C:\\x.jpg\t10\t20\t1.0\t4\t" + kGray, false, false},
        {"eight fields", good + "\t", false, false},
        {"invalid row", "C:\\x.jpg\t10\t20\t0.00000\t0.0000\t\t", true, false},
        {"invalid row with grids", "C:\\x.jpg\t10\t20\t0.00000\t9\t" + kGray + "\t" + kColor, true, false},
        {"negative aspect", "C:\\x.jpg\t10\t20\t-1.5\t0\t\t", true, false},
        {"valid aspect, empty grids", "C:\\x.jpg\t10\t20\t1.5\t0\t\t", false, false},
        {"aspect nan", "C:\\x.jpg\t10\t20\tnan\t4\t" + kGray + "\t" + kColor, false, false},
        {"aspect inf", "C:\\x.jpg\t10\t20\tinf\t4\t" + kGray + "\t" + kColor, false, false},
        {"aspect past float", "C:\\x.jpg\t10\t20\t1e39\t4\t" + kGray + "\t" + kColor, false, false},
        {"aspect with junk", "C:\\x.jpg\t10\t20\t1.5x\t4\t" + kGray + "\t" + kColor, false, false},
        {"negative size", "C:\\x.jpg\t-10\t20\t1.5\t4\t" + kGray + "\t" + kColor, false, false},
        {"size past 64 bits", "C:\\x.jpg\t18446744073709551616\t20\t1.5\t4\t" + kGray + "\t" + kColor, false, false},
        {"empty time", "C:\\x.jpg\t10\t\t1.5\t4\t" + kGray + "\t" + kColor, false, false},
        {"empty line", "", false, false},
    };
    for (const Case& c : cases) {
        // Each line is parsed alone with a CRLF ending; an invalid row must equal a default
        // Feature, so grids or a sharpness such as 9 on that line are not kept.
        const SimCache cache = ParseSimilarCacheText(c.line + "\r\n");
        ASSERT_EQ(cache.size(), c.used ? 1u : 0u) << c.name;
        if (!c.used) continue;
        const SimCacheEntry& entry = cache.begin()->second;
        EXPECT_EQ(entry.size, 10u) << c.name;
        EXPECT_EQ(entry.lastWrite, 20u) << c.name;
        EXPECT_EQ(entry.feature.valid, c.valid) << c.name;
        if (!c.valid) {
            EXPECT_EQ(entry.feature, sim::Feature{}) << c.name;
        }
    }
}

TEST(SimilarFile, PathsThatDifferInAsciiCaseShareOneEntry) {
    // A damaged line in the middle costs only that line; LF-only endings and a final line without
    // an ending are accepted.
    const std::string bytes = "\xEF\xBB\xBF"
                              "C:\\IMG.JPG\t1\t1\t0\t0\t\t\r\n"
                              "damaged\r\n"
                              "c:\\img.jpg\t2\t2\t0\t0\t\t\n"
                              "C:\\\xC3\x84.jpg\t3\t3\t0\t0\t\t\r\n"
                              "C:\\\xC3\xA4.jpg\t4\t4\t0\t0\t\t";
    const SimCache cache = ParseSimilarCacheText(bytes);
    ASSERT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.at(L"c:\\img.jpg").size, 2u);  // the later line wins
    EXPECT_EQ(cache.at(L"c:\\\u00c4.jpg").size, 3u);  // only A-Z are lowered
    EXPECT_EQ(cache.at(L"c:\\\u00e4.jpg").size, 4u);
    // Empty input and a lone BOM both give an empty cache.
    EXPECT_TRUE(ParseSimilarCacheText("").empty());
    EXPECT_TRUE(ParseSimilarCacheText("\xEF\xBB\xBF").empty());
}
