/*
 * Translates Simplified Chinese keys through two hash maps, one per static table, each built on
 * first use and keyed by views over the static key strings. Tr dispatches on the current UI
 * language. TrCtx first tries the composed "context|text" key and then falls back to the plain
 * lookup. Every lookup returns the key pointer itself when no row matches.
 */
#include "i18n/translate.h"

#include "i18n/ui_language.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Views over the static keys: a lookup copies no text and allocates nothing.
using TextMap = std::unordered_map<std::wstring_view, const wchar_t*>;

TextMap BuildMap(const TranslationRow* rows, size_t count) {
    TextMap map;
    // Reserving twice the row count lets every row be inserted without a rehash during the build.
    map.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
        map.emplace(std::wstring_view(rows[i].key), rows[i].value);  // a repeated key keeps its first value
    return map;
}

TextMap BuildEnglishMap() {
    size_t count = 0;
    const TranslationRow* rows = EnglishTable(count);
    return BuildMap(rows, count);
}

TextMap BuildTraditionalMap() {
    size_t count = 0;
    const TranslationRow* rows = TraditionalTable(count);
    return BuildMap(rows, count);
}

// Built on first use (thread-safe static initialisation), then only read.
const TextMap& EnglishMap() {
    static const TextMap map = BuildEnglishMap();
    return map;
}

const TextMap& TraditionalMap() {
    static const TextMap map = BuildTraditionalMap();
    return map;
}

const wchar_t* Find(const TextMap& map, std::wstring_view key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

const wchar_t* LookupEnglish(const wchar_t* key) {
    if (!key) return nullptr;
    const wchar_t* value = Find(EnglishMap(), key);
    // A missing row yields the key, so the caller shows the Simplified text rather than nothing.
    return value ? value : key;
}

const wchar_t* LookupTraditional(const wchar_t* key) {
    if (!key) return nullptr;
    const wchar_t* value = Find(TraditionalMap(), key);
    return value ? value : key;
}

const wchar_t* Tr(const wchar_t* key) {
    if (!key) return nullptr;
    switch (CurrentUiLanguage()) {
        case kUiEnglish: return LookupEnglish(key);
        case kUiTraditional: return LookupTraditional(key);
        // Simplified mode, or any unrecognised language value, returns the key unchanged.
        default: return key;
    }
}

const wchar_t* TrCtx(const wchar_t* context, const wchar_t* text) {
    if (!text) return nullptr;
    const int mode = CurrentUiLanguage();
    // Simplified mode ignores the context, because the text already is the Simplified text.
    if (mode == kUiSimplified) return text;
    if (context) {
        // The composed key is a temporary used only for the lookup; the pointer returned is a
        // value in the static table, never into this string.
        std::wstring composed(context);
        composed += L'|';
        composed += text;
        const TextMap& map = mode == kUiTraditional ? TraditionalMap() : EnglishMap();
        if (const wchar_t* value = Find(map, composed)) return value;
    }
    // Any mode other than Traditional falls back to the English lookup here.
    return mode == kUiTraditional ? LookupTraditional(text) : LookupEnglish(text);
}
