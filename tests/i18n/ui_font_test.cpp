/*
 * Checks that the UI font face and locale name follow the language set by ScopedUiLanguage. In
 * English, either of two faces passes, and repeated calls must give the same face.
 */
#include "i18n/ui_font.h"

#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(UiFont, FaceAndLocaleFollowTheLanguage) {
    {
        ScopedUiLanguage simplified(kUiSimplified);
        EXPECT_STREQ(UiFontFace(), L"Microsoft YaHei UI");
        EXPECT_STREQ(UiLocaleName(), L"zh-cn");
    }
    {
        ScopedUiLanguage traditional(kUiTraditional);
        EXPECT_STREQ(UiFontFace(), L"Microsoft JhengHei UI");
        EXPECT_STREQ(UiLocaleName(), L"zh-tw");
    }
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_STREQ(UiLocaleName(), L"en-us");
    // Which one depends on the fonts installed; the choice stays for the process.
    const std::wstring_view face = UiFontFace();
    EXPECT_TRUE(face == L"Segoe UI Variable Text" || face == L"Segoe UI") << UiFontFace();
    EXPECT_EQ(UiFontFace(), UiFontFace());
}

}  // namespace
