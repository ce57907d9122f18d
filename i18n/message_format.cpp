/*
 * Builds the language-dependent texts: placeholder fills through Tr, the English plural choice,
 * and headings and export names assembled per UI language. English uses the month and weekday name
 * tables. The two Chinese modes share the Chinese weekday names and the year/month/day characters,
 * and differ only in the photo unit and the file-name suffix.
 */
#include "i18n/message_format.h"

#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "base/number_format.h"

namespace {

constexpr const wchar_t* kMonths[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                        L"July",    L"August",   L"September", L"October", L"November", L"December"};
constexpr const wchar_t* kWeekdays[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                         L"Thursday", L"Friday", L"Saturday"};
constexpr const wchar_t* kChineseWeekdays[7] = {L"星期日", L"星期一", L"星期二", L"星期三",
                                                L"星期四", L"星期五", L"星期六"};

// The double modulo keeps negatives in range: in C++ -1 % 7 is -1, and (-1 + 7) % 7 gives 6.
int WeekdayIndex(int index) { return ((index % 7) + 7) % 7; }

// SYSTEMTIME's month is unsigned, so both 0 and 13 fall back to the first entry.
const wchar_t* MonthName(int month) { return (month >= 1 && month <= 12) ? kMonths[month - 1] : kMonths[0]; }

}  // namespace

std::wstring TrFormat(const wchar_t* key, const std::wstring* args, size_t argCount) {
    if (!key) return {};
    return FormatPlaceholders(Tr(key), args, argCount);
}

// The text starts as the key itself, so Simplified mode and any other language value format the
// key unchanged. English splits its value at the bar by the count, while Traditional takes its
// value whole with no plural split.
std::wstring TrPlural(const wchar_t* key, int64_t count, const std::wstring* args, size_t argCount) {
    if (!key) return {};
    std::wstring_view text = key;
    switch (CurrentUiLanguage()) {
        case kUiEnglish: text = PluralForm(LookupEnglish(key), count); break;
        case kUiTraditional: text = LookupTraditional(key); break;
        default: break;
    }
    return FormatPlaceholders(text, args, argCount);
}

std::wstring EnDateLong(const SYSTEMTIME& date) {
    return std::wstring(MonthName(date.wMonth)) + L' ' + WideDecimalText(date.wDay) + L", " +
           WideDecimalText(date.wYear);
}

std::wstring EnMonthYear(const SYSTEMTIME& date) {
    return std::wstring(MonthName(date.wMonth)) + L' ' + WideDecimalText(date.wYear);
}

const wchar_t* WeekdayName(int index) { return kWeekdays[WeekdayIndex(index)]; }

// Only the English count is grouped with commas (1000 gives "1,000"); the Chinese count is written
// as plain digits.
std::wstring FormatPhotoCount(const SYSTEMTIME& date, int withWeekday, int count) {
    const int weekday = WeekdayIndex(date.wDayOfWeek);
    const int mode = CurrentUiLanguage();
    std::wstring out;
    if (mode == kUiEnglish) {
        if (withWeekday) out = std::wstring(kWeekdays[weekday]) + L" · ";
        out += GroupedDecimal(count);
        out += count == 1 ? L" photo" : L" photos";
        return out;
    }
    if (withWeekday) out = std::wstring(kChineseWeekdays[weekday]) + L" · ";
    out += WideDecimalText(count);
    out += mode == kUiTraditional ? L" 張" : L" 张";
    return out;
}

// The Chinese form writes month and day without padding, so month 9 gives a single digit before
// its character.
std::wstring FormatYearMonth(const SYSTEMTIME& date, int withDay) {
    if (CurrentUiLanguage() == kUiEnglish) return withDay ? EnDateLong(date) : EnMonthYear(date);
    std::wstring out = WideDecimalText(date.wYear) + L"年" + WideDecimalText(date.wMonth) + L"月";
    if (withDay) out += WideDecimalText(date.wDay) + L"日";
    return out;
}

// A number of 0 or 1 adds no suffix, so only a second or later export carries a number. For
// example, number 3 in English gives baseName + "-edited 3.jpg".
std::wstring EditedFileName(const std::wstring& baseName, int number) {
    const int mode = CurrentUiLanguage();
    std::wstring out = baseName;
    out += mode == kUiEnglish ? L"-edited" : mode == kUiTraditional ? L"-編輯" : L"-编辑";
    if (number >= 2) out += L' ' + WideDecimalText(number);
    out += L".jpg";
    return out;
}
