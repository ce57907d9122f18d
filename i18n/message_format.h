// Messages with values in the current UI language: TrF / TrN fill the
// placeholders of a translated key (TrN choosing the English singular or
// plural by a count), and the texts built from dates, counts and file names
// (library group headings, exported file names). All read the language cell.
#pragma once

#include "i18n/text_format.h"
#include "base/number_format.h"

#include <windows.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// Tr of the key, then placeholders. A null key gives an empty text.
std::wstring TrFormat(const wchar_t* key, const std::wstring* args, size_t argCount);
// The translation in the form the count selects (English only), then
// placeholders. The count is not inserted unless an argument carries it.
std::wstring TrPlural(const wchar_t* key, int64_t count, const std::wstring* args, size_t argCount);

namespace i18n_detail {

template <class T>
concept NumberArg = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                    !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                    !std::same_as<T, char32_t>;

template <NumberArg T>
std::wstring ArgText(T value) {
    return WideDecimalText(value);
}
inline std::wstring ArgText(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
inline std::wstring ArgText(const std::wstring& text) { return text; }
inline std::wstring ArgText(std::wstring_view text) { return std::wstring(text); }

}  // namespace i18n_detail

// TrFormat with each value as "{0}", "{1}", ...: integers in decimal, wide
// texts as they are (a null pointer as the empty text).
template <class... Values>
std::wstring TrF(const wchar_t* key, const Values&... values) {
    const std::array<std::wstring, sizeof...(Values)> args{i18n_detail::ArgText(values)...};
    return TrFormat(key, args.data(), args.size());
}

// TrPlural with the count as "{0}" and the values as "{1}", "{2}", ...
template <class... Values>
std::wstring TrN(const wchar_t* key, int64_t count, const Values&... values) {
    const std::array<std::wstring, 1 + sizeof...(Values)> args{WideDecimalText(count),
                                                               i18n_detail::ArgText(values)...};
    return TrPlural(key, count, args.data(), args.size());
}

// English names; a month outside 1..12 reads as January, a weekday index is
// taken modulo 7 (-1 is Saturday).
std::wstring EnDateLong(const SYSTEMTIME& date);   // "September 7, 2023"
std::wstring EnMonthYear(const SYSTEMTIME& date);  // "September 2023"
const wchar_t* WeekdayName(int index);

// Second line of a library group heading: "1,000 photos", "Thursday · 113
// photos", "星期四 · 113 张".
std::wstring FormatPhotoCount(const SYSTEMTIME& date, int withWeekday, int count);
// Title of a library group heading: "September 7, 2023" / "2023年9月7日", or
// without the day "September 2023" / "2023年9月".
std::wstring FormatYearMonth(const SYSTEMTIME& date, int withDay);

// File name of an exported edited photo: "IMG_0001-edited.jpg" for numbers
// below 2, else "IMG_0001-edited 2.jpg"; the suffix follows the language.
std::wstring EditedFileName(const std::wstring& baseName, int number);

