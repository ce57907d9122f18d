#include "i18n/ui_language.h"

#include <windows.h>

#include <atomic>
#include <string_view>

namespace {

// -1 until something asks. Several threads translate (decode workers produce
// error texts), so the cell is atomic rather than a plain int.
std::atomic<int> UiLanguage{-1};

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != lowerB[i]) return false;
    return true;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() && EqualsNoCase(text.substr(0, lowerPrefix.size()), lowerPrefix);
}

}  // namespace

int ParseLanguageTag(const wchar_t* tag) {
    if (!tag) return -1;
    const std::wstring_view t(tag);
    for (std::wstring_view p : {L"zh-hant", L"zh-cht", L"zh-tw", L"zh-hk", L"zh-mo"})
        if (StartsWithNoCase(t, p)) return kUiTraditional;
    for (std::wstring_view exact : {L"tw", L"hk", L"mo"})
        if (EqualsNoCase(t, exact)) return kUiTraditional;
    if (StartsWithNoCase(t, L"zh")) return kUiSimplified;
    if (StartsWithNoCase(t, L"en")) return kUiEnglish;
    return -1;
}

int LanguageFromUiLangId(unsigned langId, const wchar_t* localeName) {
    const unsigned primary = langId & 0x3FF;
    const unsigned sub = (langId >> 10) & 0x3F;
    if (primary != LANG_CHINESE) return kUiEnglish;
    if (sub == SUBLANG_CHINESE_TRADITIONAL || sub == SUBLANG_CHINESE_HONGKONG || sub == SUBLANG_CHINESE_MACAU)
        return kUiTraditional;
    // PRC, Singapore and the script-only identifiers: the locale name tells
    // "zh-Hant" from "zh-Hans".
    return ParseLanguageTag(localeName) == kUiTraditional ? kUiTraditional : kUiSimplified;
}

int DetectUiLanguage() {
    wchar_t tag[16] = {};
    // Returns the length on success, the needed size (> 16) when the value
    // does not fit, 0 when unset or empty.
    const DWORD length = GetEnvironmentVariableW(L"QUILLMERE_LANG", tag, 16);
    if (length >= 1 && length <= 15) {
        const int fromTag = ParseLanguageTag(tag);
        if (fromTag >= 0) return fromTag;
    }
    const LANGID id = GetUserDefaultUILanguage();
    wchar_t name[85] = {};
    const bool named = PRIMARYLANGID(id) == LANG_CHINESE &&
                       LCIDToLocaleName(MAKELCID(id, SORT_DEFAULT), name, 85, 0) > 0;
    return LanguageFromUiLangId(id, named ? name : nullptr);
}

int CurrentUiLanguage() {
    int mode = UiLanguage.load(std::memory_order_acquire);
    if (mode >= 0) return mode;
    const int decided = DetectUiLanguage();
    // Only an undecided cell takes the decision, so a SetUiLanguage that ran
    // meanwhile on another thread is not overwritten.
    if (UiLanguage.compare_exchange_strong(mode, decided, std::memory_order_acq_rel)) return decided;
    return mode;
}

void SetUiLanguage(int mode) {
    int value = kUiEnglish;
    if (mode < 0) value = DetectUiLanguage();
    else if (mode == kUiTraditional) value = kUiTraditional;
    else if (mode == kUiSimplified) value = kUiSimplified;
    UiLanguage.exchange(value, std::memory_order_acq_rel);
}

bool UiEnglish() { return CurrentUiLanguage() == kUiEnglish; }
bool UiHant() { return CurrentUiLanguage() == kUiTraditional; }
