// The two translation tables, generated at compile time from one row list so
// that both always carry the same keys, in the same order, at the same
// addresses.
#include "i18n/translate.h"

#include <iterator>

namespace {

#define QE_TR_ROW(row, key, english, traditional) constexpr wchar_t kKey##row[] = key;
#include "i18n/translation_rows.inc"
#undef QE_TR_ROW

constexpr TranslationRow kEnglish[] = {
#define QE_TR_ROW(row, key, english, traditional) {kKey##row, english},
#include "i18n/translation_rows.inc"
#undef QE_TR_ROW
};

constexpr TranslationRow kTraditional[] = {
#define QE_TR_ROW(row, key, english, traditional) {kKey##row, traditional},
#include "i18n/translation_rows.inc"
#undef QE_TR_ROW
};

constexpr int kRowNumbers[] = {
#define QE_TR_ROW(row, key, english, traditional) row,
#include "i18n/translation_rows.inc"
#undef QE_TR_ROW
};

constexpr bool RowsInOrder() {
    for (size_t i = 1; i < std::size(kRowNumbers); ++i)
        if (kRowNumbers[i] <= kRowNumbers[i - 1]) return false;
    return kRowNumbers[0] >= 1;
}
static_assert(RowsInOrder(), "translation rows must be listed by increasing row number");
static_assert(std::size(kEnglish) == std::size(kTraditional));

}  // namespace

const TranslationRow* EnglishTable(size_t& count) {
    count = std::size(kEnglish);
    return kEnglish;
}

const TranslationRow* TraditionalTable(size_t& count) {
    count = std::size(kTraditional);
    return kTraditional;
}
