/*
 * Exercises the pieces of the i18n diagnostic: placeholder parsing and weekday dates, the pass and
 * fail line format, and the English and Traditional table checks. These run on both the program's
 * own tables and hand-built broken rows. It also covers the Taiwan-term check, the text-width
 * checks driven by a fake width function, and the full RunI18nTest report. Recorders are a
 * TestResultList bound to local counters and a line vector, so each test reads back exact counts
 * and the exact Chinese-labelled lines. ScopedUiLanguage sets the UI language for a scope, and the
 * checks that translate or measure English layout depend on it.
 */
#include "diagnostics/i18n_test.h"

#include "i18n/ui_language.h"
#include "base/utf8.h"
#include "diagnostics/i18n_text_fit.h"
#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Conversion callback that always succeeds and hands the text back as is, so no row is reported as
// still holding Simplified text after conversion.
bool Unchanged(const std::wstring& text, std::wstring& converted) {
    converted = text;
    return true;
}

// Counts the lines that begin with prefix: rfind(prefix, 0) can only match at position 0, and the
// bool adds 0 or 1.
size_t CountStartingWith(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
    size_t n = 0;
    for (const std::wstring& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(I18nTest, PlaceholderSetAndDates) {
    // Indices are collected once each, so the repeated {1} counts once, and the unclosed "{" at
    // the end adds nothing.
    EXPECT_EQ(PlaceholderSet(L"{1}x{0}{1}{"), (std::set<int>{0, 1}));
    // Only a single digit between braces counts: "{12}" and "{a}" are ignored, while "{9}" on the
    // next line is accepted.
    EXPECT_TRUE(PlaceholderSet(L"{12} {a} {").empty());
    EXPECT_EQ(PlaceholderSet(L"{9}"), (std::set<int>{9}));
    // All three dates, one of them a leap day, fall on a Thursday, so MakeSystemTime must fill
    // wDayOfWeek with 4 (SYSTEMTIME counts Sunday as 0).
    for (auto [y, m, d] : {std::tuple{2023, 9, 7}, std::tuple{2024, 2, 29}, std::tuple{2026, 1, 1}}) {
        const SYSTEMTIME date = MakeSystemTime(y, m, d);
        EXPECT_EQ(date.wDayOfWeek, 4) << y << "-" << m << "-" << d << " is a Thursday";
        EXPECT_EQ(date.wDay, d);
    }
}

TEST(I18nTest, CheckEqualTextNamesBothTexts) {
    int32_t passed = 0, failed = 0;
    std::vector<std::wstring> lines;
    // result is const yet writes through to passed, failed and lines, which the expectations below
    // read back.
    const TestResultList result{passed, failed, lines};
    CheckEqualText(result, L"a", L"a", L"同");
    // Comparison is exact: a single trailing space fails, and the line quotes both texts in 「」 so
    // the space can be seen.
    CheckEqualText(result, L"a", L"a ", L"异");
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"[通过] 同：得到「a」，应为「a」");
    EXPECT_EQ(lines[1], L"[失败] 异：得到「a」，应为「a 」");
}

// The program's real tables must show zero problems in every category; each problem also leaves a
// line in details, and the loop at the end turns each line into its own test failure.
TEST(I18nTest, ProgramTablesPassEveryTableCheck) {
    size_t englishCount = 0, traditionalCount = 0;
    const TranslationRow* english = EnglishTable(englishCount);
    const TranslationRow* traditional = TraditionalTable(traditionalCount);
    std::vector<std::wstring> details;
    const EnglishTableCounts en = CheckEnglishRows(english, englishCount, details);
    EXPECT_EQ(en.duplicates + en.empty + en.cjk + en.placeholders + en.plurals, 0);

    // The Traditional rows and CheckTaiwanTerms are checked with the UI set to Traditional, so
    // LookupTableKey and Tr answer from the Traditional table.
    ScopedUiLanguage hant(kUiTraditional);
    const TraditionalTableCounts tw = CheckTraditionalRows(traditional, traditionalCount, english, englishCount,
                                                           Unchanged, LookupTableKey, details);
    EXPECT_EQ(tw.keys + tw.empty + tw.bars + tw.placeholders + tw.simplified + tw.mainland + tw.lookups, 0);
    // Rows whose Traditional text equals the Simplified key are counted, not treated as errors;
    // the real table is expected to have some.
    EXPECT_GT(tw.identical, 0);
    EXPECT_EQ(CheckTaiwanTerms(Tr, details), 0);
    for (const std::wstring& line : details) ADD_FAILURE() << line;
}

TEST(I18nTest, EnglishRowChecksCatchBrokenRows) {
    const wchar_t* key = L"{0} 张";
    const TranslationRow rows[] = {
        {key, L"{0} photo|{0} photos"},  // fine
        {L"{0} 张", L"{0}"},             // same text as the first key: a duplicate
        {L"甲", L""},                    // empty
        {L"乙", L"中"},                  // CJK
        {L"丙 {0}", L"{0} a|b|c"},       // three forms, and {0} missing in two
        {L"丁 {1}", L"|{1}"},            // empty singular, placeholder missing in it
        {L"ctx|戊 {2}", L"{2}"},         // the context is not part of the key text
    };
    std::vector<std::wstring> details;
    const EnglishTableCounts counts = CheckEnglishRows(rows, std::size(rows), details);
    // The first two rows have the same key text, one through the key variable and one through a
    // literal, and exactly one duplicate is reported.
    EXPECT_EQ(counts.duplicates, 1);
    EXPECT_EQ(counts.empty, 1);
    EXPECT_EQ(counts.cjk, 1);
    EXPECT_EQ(counts.plurals, 2);
    EXPECT_EQ(counts.placeholders, 2);  // one count per row
    // Seven detail lines: 1 duplicate + 1 empty + 1 CJK + 2 plural + 2 placeholder problems, one
    // line for each counted problem.
    EXPECT_EQ(details.size(), 7u);
    EXPECT_EQ(CountStartingWith(details, L"    单复数写法不对："), 2u);
    EXPECT_EQ(CountStartingWith(details, L"    英文里有中日韩字符：乙 → 中"), 1u);
}

TEST(I18nTest, TraditionalRowChecksCatchBrokenRows) {
    const TranslationRow english[] = {{L"好", L"OK"}, {L"删除 {0}", L"Delete {0}"}, {L"文件", L"File"}, {L"x", L"x"}};
    const TranslationRow traditional[] = {
        {L"好", L"好"},                      // fine, identical to the Simplified text
        {L"删除 {0}", L"刪除|{1}"},          // bar and wrong placeholder
        {L"文件", L"文件夾和文件"},          // two mainland terms, left-over text per the converter
        {L"y", L"y"},                        // key differs from the English table's
    };
    // Converter that changes only text containing 文件夾, so only the third row looks as if it still
    // held Simplified characters.
    auto convert = [](const std::wstring& text, std::wstring& converted) {
        converted = text;
        if (text.find(L"文件夾") == std::wstring::npos) return true;
        converted = L"changed";
        return true;
    };
    std::vector<std::wstring> details;
    const TraditionalTableCounts counts =
        CheckTraditionalRows(traditional, std::size(traditional), english, std::size(english), convert,
                             [&](const wchar_t* key) -> const wchar_t* {
                                 for (size_t i = 0; i < std::size(english); ++i)
                                     if (std::wstring(english[i].key) == key) return i == 3 ? L"lost" : traditional[i].value;
                                 return key;
                             },
                             details);
    // Rows compare by position: row 4's key "y" differs from the English key "x". Row 2 has both
    // the bar and the wrong {1}. Row 3 holds two mainland terms and the left-over text. Row 1 is
    // the one identical row.
    EXPECT_EQ(counts.keys, 1);
    EXPECT_EQ(counts.bars, 1);
    EXPECT_EQ(counts.placeholders, 1);
    EXPECT_EQ(counts.simplified, 1);
    EXPECT_EQ(counts.mainland, 2);
    EXPECT_EQ(counts.lookups, 1);
    EXPECT_EQ(counts.identical, 1);
    EXPECT_EQ(counts.empty, 0);
    EXPECT_EQ(CountStartingWith(details, L"    繁体表和英文表的第 4 条键不一样：y"), 1u);
    // The detail line names the key, the Traditional value and the result of converting it again.
    EXPECT_EQ(CountStartingWith(details, L"    繁体里有简体字：文件 → 文件夾和文件（再转一次变成 changed）"), 1u);

    // A conversion that fails counts as left-over Simplified text.
    std::vector<std::wstring> more;
    const auto failing = [](const std::wstring&, std::wstring& converted) {
        converted.clear();
        return false;
    };
    // Only the first row, which is otherwise fine, is checked; a converter that fails is still
    // counted once as left-over Simplified text.
    EXPECT_EQ(CheckTraditionalRows(traditional, 1, english, 1, failing, LookupTableKey, more).simplified, 1);
}

TEST(I18nTest, TaiwanTermsAreCheckedAgainstTheLookup) {
    std::vector<std::wstring> details;
    // Returning the Simplified key fails every term whose Taiwan text differs.
    EXPECT_EQ(CheckTaiwanTerms([](const wchar_t* key) { return key; }, details), 28);
    EXPECT_EQ(details.size(), 28u);
    EXPECT_EQ(details[0], L"    用词不对：文件夹 → 文件夹，应为 資料夾");
}

// Width = 10 DIP per character at any size: the checks' arithmetic without fonts.
float TenPerCharacter(const std::wstring& text, float, int) { return 10.0f * static_cast<float>(text.size()); }

// With ten DIPs per character, a four-letter English text is 40 wide; adding the 12 passed in
// gives 52, exactly the limit of 52.
TEST(I18nTextFit, WidestFirstWinsAndLimitsAreInclusive) {
    ScopedUiLanguage english(kUiEnglish);
    int32_t passed = 0, failed = 0;
    std::vector<std::wstring> lines;
    const TestResultList result{passed, failed, lines};
    // "Free" and "Crop" are both four characters: the first stays the widest.
    CheckTextsFit(result, TenPerCharacter, L"甲", {L"自由", L"裁剪"}, 13, 600, 12, 52);
    // 40 + 12.5 = 52.5 exceeds 52 and fails, though the line prints it as 52.
    CheckTextsFit(result, TenPerCharacter, L"乙", {L"自由"}, 13, 600, 12.5f, 52);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"[通过] 英文版面：甲，最宽「Free」52 / 52");
    EXPECT_EQ(lines[1], L"[失败] 英文版面：乙，最宽「Free」52 / 52");  // 52.5 rounds to even
    EXPECT_EQ(MeasureCardWidth(TenPerCharacter, {L"裁剪", L"正方形"}, L"自由"), 60.0f + 60.0f);
}

// A failed measurement returns kFailedTextWidth, which is larger than every limit. So each width
// check fails rather than passing on a zero width, and a null width function gives the same value.
TEST(I18nTextFit, FailedMeasurementsFailEveryWidthCheck) {
    EXPECT_EQ(MeasureTextWidth(nullptr, L"OK", 13, 600), kFailedTextWidth);
    auto failedMeasure = [](const std::wstring&, float, int) { return kFailedTextWidth; };
    int32_t passed = 0, failed = 0;
    std::vector<std::wstring> lines;
    const TestResultList result{passed, failed, lines};
    {
        ScopedUiLanguage hant(kUiTraditional);
        CheckCardButtons(result, failedMeasure, L"繁体模式：");
    }
    // The eight card-button checks all fail; the last line shows the failed width plus 36 and
    // notes that the button keeps its width.
    EXPECT_EQ(failed, 8);
    EXPECT_EQ(lines[7].rfind(L"[失败] 繁体模式：导入卡片「导入 99999 个」 字宽 + 36 = 10000000", 0), 0u) << lines[7];
    EXPECT_NE(lines[7].find(L" ≤ 140（按钮还是原来的宽度）"), std::wstring::npos) << lines[7];
    {
        ScopedUiLanguage english(kUiEnglish);
        CheckEnglishLayoutWith(result, failedMeasure);
    }
    // English layout adds 15 lines. Only one of them passes, the segment widths that are only for
    // reference, so 14 more failures are added.
    EXPECT_EQ(lines.size(), 8u + 15u);
    EXPECT_EQ(passed, 1);  // only the segment widths, which are for reference
    EXPECT_EQ(failed, 8 + 14);
}

// GetTempPathW returns the length without the terminator, and the path ends in a backslash, so the
// name is appended directly.
std::wstring TempReportPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, length) + name;
}

TEST(I18nTest, RunWritesTheReportAndRestoresTheLanguage) {
    // The UI is set to Simplified for the test and restored when restore goes out of scope.
    ScopedUiLanguage restore(kUiSimplified);
    // A report path in a folder that does not exist makes the run end with kTestExitReportFailed.
    EXPECT_EQ(RunI18nTest(TempReportPath(L"qe-no-such-folder\\qe-i18ntest.txt")), kTestExitReportFailed);

    const std::wstring path = TempReportPath(L"qe-i18ntest-unit.txt");
    const int code = RunI18nTest(path);
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    DeleteFileW(path.c_str());
    // The report starts with a UTF-8 byte order mark, and its first line begins with the pass
    // count.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const std::wstring text = WideFromUtf8(bytes.substr(3));
    ASSERT_EQ(text.rfind(L"通过 ", 0), 0u);

    // Every table, translation and formatting check passes; only text widths
    // depend on the fonts of the machine, so only they may fail here.
    size_t lines = 0, failures = 0;
    // Splits on CRLF; the last piece without a CRLF runs to the end, and a final CRLF ends the
    // loop because start then equals the size.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find(L"\r\n", start);
        const std::wstring line = text.substr(start, end - start);
        start = end == std::wstring::npos ? text.size() : end + 2;
        ++lines;
        if (line.rfind(L"[失败] ", 0) != 0) continue;
        ++failures;
        // Only English layout lines and import-card width lines may fail, since their results
        // depend on the fonts installed.
        const bool width = line.find(L"英文版面") != std::wstring::npos || line.find(L" 字宽 + 36 = ") != std::wstring::npos;
        EXPECT_TRUE(width) << "failed: " << line;
    }
    EXPECT_GT(lines, 100u);
    // The exit code must follow the report: failed if any line failed, passed otherwise.
    EXPECT_EQ(code, failures ? kTestExitFailed : kTestExitPassed);
}

}  // namespace
