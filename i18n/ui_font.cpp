/*
 * Picks the UI font face and locale name from the current UI language; for English it asks GDI
 * once per process whether the variable Segoe face is installed and keeps that answer.
 */
#include "i18n/ui_font.h"

#include "i18n/ui_language.h"
#include "base/scoped_win.h"

#include <windows.h>

namespace {

// Any call means a family matched the requested face, so it sets the flag behind found; returning
// 0 stops the enumeration after that first match.
int CALLBACK FontFamilyFoundProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one match is enough
}

bool SegoeVariableInstalled() {
    ScopedGetDc screen(nullptr);
    if (!screen) return false;
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    constexpr wchar_t kFace[] = L"Segoe UI Variable Text";
    static_assert(sizeof(kFace) / sizeof(wchar_t) <= LF_FACESIZE);
    for (size_t i = 0; i < sizeof(kFace) / sizeof(wchar_t); ++i) font.lfFaceName[i] = kFace[i];
    bool found = false;
    EnumFontFamiliesExW(screen.get(), &font, FontFamilyFoundProc, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

}  // namespace

const wchar_t* UiFontFace() {
    switch (CurrentUiLanguage()) {
        case kUiTraditional: return L"Microsoft JhengHei UI";
        case kUiSimplified: return L"Microsoft YaHei UI";
        default: break;
    }
    // A function-local static, so the enumeration runs on the first English call only, and its
    // answer stays even if the language is set again later.
    static const bool variable = SegoeVariableInstalled();
    return variable ? L"Segoe UI Variable Text" : L"Segoe UI";
}

const wchar_t* UiLocaleName() {
    switch (CurrentUiLanguage()) {
        case kUiTraditional: return L"zh-tw";
        case kUiSimplified: return L"zh-cn";
        default: return L"en-us";
    }
}
