// Localisation self-test ("--i18ntest <report>"): checks both translation
// tables row by row, the Tr family, fonts, dates and export names in each of
// the three UI languages, and (through i18n_text_fit.h) whether translated
// texts fit their boxes. Writes a UTF-8 report "通过 n，失败 n" followed by one
// line per check and returns 0 (all passed), 1 (a check failed) or 2 (the
// report could not be written). The table checks are pure and exposed for the
// unit tests.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/translate.h"
#include "base/self_test_report.h"

int RunI18nTest(const std::wstring& reportPath);

// The digits d for which "{d}" occurs in the text.
std::set<int> PlaceholderSet(std::wstring_view text);

// A date with its day of the week filled in (through a FILETIME round trip).
SYSTEMTIME MakeSystemTime(int year, int month, int day);

// Records label + "：得到「got」，应为「expected」", passing when the texts are
// identical code unit for code unit.
void CheckEqualText(const TestResultList& result, const std::wstring& got, const std::wstring& expected,
                    const std::wstring& label);

// Mainland wording that has no place in Taiwan-usage Traditional text.
inline constexpr size_t kMainlandTermCount = 35;
extern const wchar_t* const kMainlandTerms[kMainlandTermCount];

// Simplified keys and the Taiwan wording their Traditional value must be.
struct TaiwanTerm {
    const wchar_t* key;
    const wchar_t* traditional;
};
inline constexpr size_t kTaiwanTermCount = 31;
extern const TaiwanTerm kTaiwanTerms[kTaiwanTermCount];

// ---- Table checks. Each appends its detail lines ("    ..."), uncounted.

struct EnglishTableCounts {
    int duplicates = 0;
    int empty = 0;
    int cjk = 0;
    int placeholders = 0;
    int plurals = 0;  // a "|" value that is not exactly two non-empty forms
};
EnglishTableCounts CheckEnglishRows(const TranslationRow* rows, size_t count, std::vector<std::wstring>& details);

// The value of a table key in the current language: TrCtx for "context|text"
// keys, else Tr.
const wchar_t* LookupTableKey(const wchar_t* key);

// LCMapStringEx "zh-TW" with LCMAP_TRADITIONAL_CHINESE; false when it fails.
bool ConvertToTraditional(const std::wstring& text, std::wstring& converted);

struct TraditionalTableCounts {
    int keys = 0;          // rows whose key differs from the English table's
    int empty = 0;
    int bars = 0;
    int placeholders = 0;
    int simplified = 0;    // changed again by a Traditional conversion
    int mainland = 0;      // occurrences of mainland terms
    int lookups = 0;       // lookup result differs from the row's value
    int identical = 0;     // equal to the Simplified text (information only)
};
using TextConversion = std::function<bool(const std::wstring& text, std::wstring& converted)>;
using KeyLookup = std::function<const wchar_t*(const wchar_t* key)>;
TraditionalTableCounts CheckTraditionalRows(const TranslationRow* traditional, size_t traditionalCount,
                                            const TranslationRow* english, size_t englishCount,
                                            const TextConversion& convert, const KeyLookup& lookup,
                                            std::vector<std::wstring>& details);

// Taiwan terms whose translation (Tr) differs from the required text; appends a
// detail line for each.
int CheckTaiwanTerms(const KeyLookup& lookup, std::vector<std::wstring>& details);
