/*
 * Checks the message formatting helpers under each UI language. ScopedUiLanguage sets the language
 * for one block and restores it when the block ends. TrF translates a key and fills its
 * placeholders from arguments of mixed types. TrN also uses its count to choose the English
 * singular or plural form. The date helpers, FormatPhotoCount and EditedFileName build group
 * headings and file names. The expected strings fix exact spacing, separators and digit grouping,
 * so a change to a table value or a format shows up here.
 */
#include "i18n/message_format.h"

#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// Builds a SYSTEMTIME with only the date fields set and every other field zero. The day of week is
// stored as given and not computed from the date, so each caller passes its own (4 for the
// Thursdays used here).
SYSTEMTIME Date(int year, int month, int day, int dayOfWeek) {
    SYSTEMTIME t{};
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wDayOfWeek = WORD(dayOfWeek);
    return t;
}

TEST(TrF, ConvertsValuesAndTranslates) {
    {
        ScopedUiLanguage simplified(kUiSimplified);
        EXPECT_EQ(TrF(L"版本 {0}", L"0.1.9"), L"版本 0.1.9");
        EXPECT_EQ(TrF(L"{0} / {1} · 筛选：{2}", 3, 120, L"只看收藏"), L"3 / 120 · 筛选：只看收藏");
        EXPECT_EQ(TrF(L"{0} / {1} · 筛选：{2}", 3, 120, std::wstring(L"只看收藏")), L"3 / 120 · 筛选：只看收藏");
        const wchar_t* none = nullptr;
        // A null text argument formats as nothing, which leaves the brackets empty.
        EXPECT_EQ(TrF(L"[{0}]", none), L"[]");
        // Each integer keeps its full range through its own type: -9000000000 needs int64_t and
        // 4000000000 does not fit in int.
        EXPECT_EQ(TrF(L"{0} {1} {2}", -5, int64_t(-9000000000), 4000000000u), L"-5 -9000000000 4000000000");
        // With no arguments every placeholder is dropped, which leaves the space before it.
        EXPECT_EQ(TrF(L"没有参数 {0}"), L"没有参数 ");
        // A null key yields an empty string whatever the arguments are.
        EXPECT_EQ(TrF(nullptr, 1), L"");
    }
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_EQ(TrF(L"版本 {0}", L"0.1.9"), L"Version 0.1.9");
    // The English value may reword the text around the placeholder; the unsigned argument prints
    // as a plain 8.
    EXPECT_EQ(TrF(L"JPEG 直接缩小 1/{0}", 8u), L"JPEG scaled 1/8 while decoding");
    EXPECT_EQ(TrF(L"线性渐变 {0}", 2), L"Linear Gradient 2");
    EXPECT_EQ(TrF(L"正在查找相似的照片…（{0} / {1}）", std::wstring(L"3"), std::wstring(L"40")),
              L"Finding similar photos… (3 of 40)");
}

TEST(TrN, PicksTheEnglishFormByCount) {
    ScopedUiLanguage english(kUiEnglish);
    const struct {
        const wchar_t* key;
        int64_t count;
        const wchar_t* expected;
    } cases[] = {
        {L"{0} 张照片", 1, L"1 photo"},          {L"{0} 张照片", 2, L"2 photos"},
        {L"{0} 张照片", 1000, L"1000 photos"},   {L"{0} 张照片", 0, L"0 photos"},
        {L"{0} 张照片", -1, L"-1 photos"},       {L"{0} 星以上", 1, L"1 Star & Up"},
        {L"{0} 星以上", 4, L"4 Stars & Up"},     {L"删除 {0} 张照片？", 1, L"Delete 1 Photo?"},
        {L"导入了 {0} 个文件", 3, L"Imported 3 files"},
        {L"版本 {0}", 1, L"Version 1"},          // a one-form value is used whole
        {L"不在表里的 {0} 个", 5, L"不在表里的 5 个"},
    };
    // The count always fills {0}. Zero and negative counts take the plural. A key that is not in
    // the table is formatted as given, still in Simplified.
    for (const auto& c : cases) EXPECT_EQ(TrN(c.key, c.count), c.expected) << c.key << " " << c.count;

    // The count chooses the form and fills {0}, while the next argument fills {1}, wherever each
    // one appears in the value.
    EXPECT_EQ(TrN(L"筛选：{1}（{0} 张）", 7, L"Favorites Only"), L"Filter: Favorites Only (7 photos)");
    EXPECT_EQ(TrN(L"筛选：{1}（{0} 张）", 1, L"Favorites Only"), L"Filter: Favorites Only (1 photo)");
    // The count chooses the form; a separately formatted number fills "{1}".
    EXPECT_EQ(TrN(L"{1} 张", 1200, std::wstring(L"1,200")), L"1,200 photos");
    EXPECT_EQ(TrN(L"已导出 {0} 张到「{1}」", 1, std::wstring(L"Trip")), L"Exported 1 photo to “Trip”");
    const wchar_t* none = nullptr;
    // A null argument for {1} is filled with nothing, which leaves the leading space.
    EXPECT_EQ(TrN(L"已选中 {1} 张", 1, none), L" photo selected");
}

TEST(TrN, ChineseUsesTheWholeText) {
    {
        ScopedUiLanguage simplified(kUiSimplified);
        // Chinese values have no singular|plural split; the whole value is used with the count in
        // {0}.
        EXPECT_EQ(TrN(L"筛选：{1}（{0} 张）", 7, L"只看收藏"), L"筛选：只看收藏（7 张）");
        EXPECT_EQ(TrN(L"{0} 张照片", 1), L"1 张照片");
    }
    ScopedUiLanguage traditional(kUiTraditional);
    EXPECT_EQ(TrN(L"{0} 张照片", 1), L"1 張照片");
    EXPECT_EQ(TrN(L"筛选：{1}（{0} 张）", 2, L"只看收藏"), L"篩選：只看收藏（2 張）");
}

TEST(Dates, EnglishNames) {
    const SYSTEMTIME september = Date(2023, 9, 7, 4);
    EXPECT_EQ(EnDateLong(september), L"September 7, 2023");
    EXPECT_EQ(EnDateLong(Date(2024, 2, 29, 4)), L"February 29, 2024");
    EXPECT_EQ(EnMonthYear(september), L"September 2023");
    // An out-of-range month, 13 here and 0 below, falls back to January.
    EXPECT_EQ(EnDateLong(Date(2023, 13, 1, 0)), L"January 1, 2023");
    EXPECT_EQ(EnMonthYear(Date(2023, 0, 1, 0)), L"January 2023");
    EXPECT_STREQ(WeekdayName(september.wDayOfWeek), L"Thursday");
    EXPECT_STREQ(WeekdayName(0), L"Sunday");
    // Weekday indices wrap modulo 7, negatives included. INT_MIN is -2147483648, which leaves -2,
    // that is 5, Friday.
    EXPECT_STREQ(WeekdayName(7), L"Sunday");
    EXPECT_STREQ(WeekdayName(-1), L"Saturday");
    EXPECT_STREQ(WeekdayName(INT_MIN), L"Friday");
}

TEST(Dates, GroupHeadingTitle) {
    const SYSTEMTIME september = Date(2023, 9, 7, 4);
    {
        ScopedUiLanguage english(kUiEnglish);
        // The second argument sets the heading precision: 1 includes the day, 0 gives month and
        // year only.
        EXPECT_EQ(FormatYearMonth(september, 1), L"September 7, 2023");
        EXPECT_EQ(FormatYearMonth(september, 0), L"September 2023");
    }
    // Both Chinese variants share the same numeric date form.
    for (int mode : {kUiSimplified, kUiTraditional}) {
        ScopedUiLanguage chinese(mode);
        EXPECT_EQ(FormatYearMonth(september, 1), L"2023年9月7日");
        EXPECT_EQ(FormatYearMonth(september, 0), L"2023年9月");
    }
}

// English groups the count with commas and uses the plural for every count but 1. Chinese keeps
// plain digits and one form. With withWeekday set, the weekday name and " · " come first.
TEST(FormatPhotoCount, GroupHeadingSecondLine) {
    const SYSTEMTIME thursday = Date(2023, 9, 7, 4);
    const struct {
        int mode;
        int withWeekday;
        int count;
        const wchar_t* expected;
    } cases[] = {
        {kUiEnglish, 0, 1, L"1 photo"},
        {kUiEnglish, 0, 0, L"0 photos"},
        {kUiEnglish, 0, 999, L"999 photos"},
        {kUiEnglish, 0, 1000, L"1,000 photos"},
        {kUiEnglish, 0, 1234567, L"1,234,567 photos"},
        {kUiEnglish, 1, 113, L"Thursday · 113 photos"},
        {kUiSimplified, 1, 113, L"星期四 · 113 张"},
        {kUiSimplified, 0, 1, L"1 张"},
        {kUiSimplified, 0, 1000, L"1000 张"},
        {kUiTraditional, 1, 1000, L"星期四 · 1000 張"},
        {kUiTraditional, 0, 2, L"2 張"},
    };
    for (const auto& c : cases) {
        ScopedUiLanguage language(c.mode);
        EXPECT_EQ(FormatPhotoCount(thursday, c.withWeekday, c.count), c.expected) << c.mode << " " << c.count;
    }
}

// Numbers of 1 or less, including 0 and -3, add no number. From 2 up, the number follows the
// language's suffix after a space.
TEST(EditedFileName, SuffixAndNumberFollowTheLanguage) {
    const struct {
        int mode;
        int number;
        const wchar_t* expected;
    } cases[] = {
        {kUiSimplified, 1, L"IMG_0001-编辑.jpg"},     {kUiSimplified, 0, L"IMG_0001-编辑.jpg"},
        {kUiSimplified, 2, L"IMG_0001-编辑 2.jpg"},   {kUiEnglish, 1, L"IMG_0001-edited.jpg"},
        {kUiEnglish, 2, L"IMG_0001-edited 2.jpg"},    {kUiEnglish, 12, L"IMG_0001-edited 12.jpg"},
        {kUiTraditional, 2, L"IMG_0001-編輯 2.jpg"},  {kUiTraditional, -3, L"IMG_0001-編輯.jpg"},
    };
    for (const auto& c : cases) {
        ScopedUiLanguage language(c.mode);
        EXPECT_EQ(EditedFileName(L"IMG_0001", c.number), c.expected) << c.mode << " " << c.number;
    }
}

}  // namespace
