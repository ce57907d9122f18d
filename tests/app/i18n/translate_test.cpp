/*
 * Checks the translation tables and the lookups built on them. The English and Traditional tables
 * are parallel arrays of TranslationRow whose rows share one key pointer, and each key is the
 * Simplified text, optionally led by a lower-case context word and a bar. The table tests check
 * shape, placeholders and plural pairs. The lookup tests switch the UI language with
 * ScopedUiLanguage and check that Tr and TrCtx pick the active column, and that they return the
 * caller's own pointer for Simplified and for any key the tables lack.
 */
#include "app/i18n/translate.h"

#include "app/i18n/message_format.h"
#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

// A null pointer gives an empty view, because the wstring_view constructor must not be given null.
std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// The digits of every "{d}" in a text.
std::set<wchar_t> Placeholders(std::wstring_view text) {
    std::set<wchar_t> digits;
    // Every three-unit window is tested, and the bound keeps text[i + 2] inside the view. "{12}"
    // therefore gives no digit, and "a{0}b{1}{0}" gives the set {'0', '1'}.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == L'{' && text[i + 1] >= L'0' && text[i + 1] <= L'9' && text[i + 2] == L'}')
            digits.insert(text[i + 1]);
    return digits;
}

// Drops the context prefix. "panel|照片信息" gives the text after the first bar, and a key with no bar
// is returned whole.
std::wstring_view KeyText(std::wstring_view key) {
    const size_t bar = key.find(L'|');
    return bar == std::wstring_view::npos ? key : key.substr(bar + 1);
}

// Both tables must be the same non-empty length and use identical key pointers row by row, since
// EXPECT_EQ on two const wchar_t* compares addresses. Uniqueness is then checked by content.
TEST(TranslationTables, RowsShareKeysAndKeysAreUnique) {
    size_t englishCount = 0, traditionalCount = 0;
    const TranslationRow* english = EnglishTable(englishCount);
    const TranslationRow* traditional = TraditionalTable(traditionalCount);
    ASSERT_EQ(englishCount, traditionalCount);
    ASSERT_GT(englishCount, 0u);
    std::set<std::wstring_view> keys;
    for (size_t i = 0; i < englishCount; ++i) {
        EXPECT_EQ(english[i].key, traditional[i].key) << "row " << i << " must point to the same key text";
        // The set holds views of the key strings, so two rows with equal text but different
        // addresses still count as a repeat.
        EXPECT_TRUE(keys.insert(View(english[i].key)).second) << "repeated key " << english[i].key;
    }
}

TEST(TranslationTables, KeysAndValuesKeepTheirForm) {
    // Mainland wording that has no place in Taiwan-usage Traditional text.
    const wchar_t* const mainland[] = {
        L"文件夾", L"導入", L"導出", L"默認", L"設置", L"信息", L"視頻", L"屏幕", L"鼠標",
        L"快捷鍵", L"軟件", L"菜單", L"程序", L"窗口", L"硬盤", L"磁盤", L"相冊", L"回收站",
        L"粘貼", L"裁剪", L"對比度", L"打開", L"網絡", L"內存", L"保存", L"縮略圖", L"撤銷",
        L"列表", L"文件", L"復制", L"全屏", L"質量", L"添加", L"新建", L"重命名",
    };
    size_t count = 0;
    const TranslationRow* english = EnglishTable(count);
    // The second call overwrites count. It matches the English length only because
    // RowsShareKeysAndKeysAreUnique asserts the two lengths are equal.
    const TranslationRow* traditional = TraditionalTable(count);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring_view key = english[i].key;
        const std::wstring_view en = View(english[i].value);
        const std::wstring_view hant = View(traditional[i].value);
        SCOPED_TRACE(testing::Message() << "key " << english[i].key);

        // A context key is a lower-case ASCII word, a bar and a plain key.
        const size_t keyBar = key.find(L'|');
        if (keyBar != std::wstring_view::npos) {
            // The context word must be non-empty and made only of a to z, and the text after it
            // may hold no second bar.
            ASSERT_GT(keyBar, 0u);
            for (wchar_t c : key.substr(0, keyBar)) EXPECT_TRUE(c >= L'a' && c <= L'z');
            EXPECT_EQ(KeyText(key).find(L'|'), std::wstring_view::npos);
        }

        ASSERT_FALSE(en.empty());
        ASSERT_FALSE(hant.empty());
        // An English value must make HasCjk false. A Traditional value may hold no bar, because
        // only the English column uses a bar, to split singular from plural.
        EXPECT_FALSE(HasCjk(english[i].value));
        EXPECT_EQ(hant.find(L'|'), std::wstring_view::npos);
        // Each Traditional value is searched for every listed term, so one term added to the list
        // is tested against the whole table.
        for (const wchar_t* term : mainland) EXPECT_EQ(hant.find(term), std::wstring_view::npos) << term;

        // The wanted digits come from the key with its context stripped, so a context word can
        // never add or hide a placeholder. Sets are compared, so a translation may reorder or
        // repeat placeholders but must use exactly the same digits.
        const std::set<wchar_t> wanted = Placeholders(KeyText(key));
        EXPECT_EQ(Placeholders(hant), wanted);
        // An English value with a bar is a singular|plural pair. Both halves must be non-empty,
        // only one bar is allowed, and each half must carry the key's full placeholder set.
        const size_t bar = en.find(L'|');
        if (bar == std::wstring_view::npos) {
            EXPECT_EQ(Placeholders(en), wanted);
        } else {
            const std::wstring_view singular = en.substr(0, bar), plural = en.substr(bar + 1);
            EXPECT_FALSE(singular.empty());
            EXPECT_FALSE(plural.empty());
            EXPECT_EQ(plural.find(L'|'), std::wstring_view::npos);
            EXPECT_EQ(Placeholders(singular), wanted);
            EXPECT_EQ(Placeholders(plural), wanted);
        }
    }
}

// Each expected side is built from numeric code units, which do not pass through the source file's
// encoding, so a source read in the wrong encoding fails here instead of showing garbled text.
TEST(TranslationTables, WideLiteralsAreUtf16) {
    // The sources are UTF-8; the compiler must have turned them into UTF-16.
    EXPECT_EQ(std::wstring(L"图库"), (std::wstring{wchar_t(0x56FE), wchar_t(0x5E93)}));
    {
        // The Traditional value for the side-context key must be exactly these four code units.
        ScopedUiLanguage traditional(kUiTraditional);
        EXPECT_EQ(std::wstring(TrCtx(L"side", L"收藏")),
                  (std::wstring{wchar_t(0x559C), wchar_t(0x597D), wchar_t(0x9805), wchar_t(0x76EE)}));
    }
    // The English values hold non-ASCII punctuation, and the expected strings splice those in as
    // single code units given by number.
    EXPECT_EQ(std::wstring(LookupEnglish(L"没保存上：{0}")), std::wstring(L"Couldn") + wchar_t(0x2019) + L"t save: {0}");
    EXPECT_EQ(std::wstring(LookupEnglish(L"没有符合「{0}」的照片")),
              std::wstring(L"No photos match ") + wchar_t(0x201C) + L"{0}" + wchar_t(0x201D));
    EXPECT_EQ(std::wstring(LookupEnglish(L"正在导出 {0} / {1}…")), std::wstring(L"Exporting {0} of {1}") + wchar_t(0x2026));
    // The newline at the end of the key must survive the lookup. The expected value writes it as a
    // hex escape for the line feed.
    EXPECT_EQ(std::wstring(LookupEnglish(L"启动到出图 {0} ms\n")), L"Launch to first image {0} ms\x000A");
}

// Under Simplified, Tr returns the very pointer it was given for every table key, and TrCtx
// returns its text argument. EXPECT_EQ here compares addresses, not contents.
TEST(Translate, SimplifiedReturnsTheCallersOwnPointer) {
    ScopedUiLanguage simplified(kUiSimplified);
    size_t count = 0;
    const TranslationRow* rows = EnglishTable(count);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(Tr(rows[i].key), rows[i].key);
    const wchar_t* text = L"照片信息";
    EXPECT_EQ(TrCtx(L"panel", text), text);
}

TEST(Translate, EnglishLooksUpKeysAndContexts) {
    ScopedUiLanguage english(kUiEnglish);
    EXPECT_STREQ(Tr(L"版本 {0}"), L"Version {0}");
    EXPECT_STREQ(TrCtx(L"panel", L"照片信息"), L"Info");
    EXPECT_STREQ(TrCtx(L"side", L"收藏"), L"Favorites");
    EXPECT_STREQ(TrCtx(L"vig", L"强度"), L"Strength");
    EXPECT_STREQ(TrCtx(L"filter", L"黑白"), L"Noir");
    // A context without a row for the text falls through to the plain key.
    EXPECT_STREQ(TrCtx(L"panel", L"版本 {0}"), L"Version {0}");
    // A null context behaves like a plain Tr lookup.
    EXPECT_STREQ(TrCtx(nullptr, L"版本 {0}"), L"Version {0}");
}

TEST(Translate, TraditionalLooksUpKeysAndContexts) {
    ScopedUiLanguage traditional(kUiTraditional);
    EXPECT_STREQ(Tr(L"适合屏幕 {0}%"), L"適合螢幕 {0}%");
    EXPECT_STREQ(TrCtx(L"panel", L"照片信息"), L"照片資訊");
    // Context keys are found in the Traditional table too. EXPECT_STREQ compares contents, so
    // these cases cannot tell a table value from a key handed back unchanged.
    EXPECT_STREQ(TrCtx(L"tinthue", L"色调"), L"色調");
    EXPECT_STREQ(TrCtx(L"seg", L"月"), L"月");
}

// In every language, a key absent from the tables comes back as the same pointer, and a null key
// comes back null. LookupEnglish and LookupTraditional follow the same rule when called directly.
TEST(Translate, MissingKeyIsShownUnchangedInEveryLanguage) {
    const wchar_t* missing = L"这一句不在表里";
    for (int mode : {kUiSimplified, kUiEnglish, kUiTraditional}) {
        ScopedUiLanguage language(mode);
        EXPECT_EQ(Tr(missing), missing) << mode;
        EXPECT_EQ(TrCtx(L"panel", missing), missing) << mode;
        EXPECT_EQ(Tr(nullptr), nullptr);
        EXPECT_EQ(TrCtx(L"panel", nullptr), nullptr);
    }
    EXPECT_EQ(LookupEnglish(missing), missing);
    EXPECT_EQ(LookupTraditional(missing), missing);
}

}  // namespace
