/*
 * Tests the translation tables and the lookups built on them. EnglishTable and TraditionalTable
 * each return a row array and write its length through the reference. Row i of both tables holds
 * the same key pointer, and a key may start with a lower-case context and a bar. Tr and TrCtx
 * choose the table from the language set by ScopedUiLanguage. In Simplified they return the key
 * itself, and a key that is not found comes back unchanged, pointer and all.
 */
#include "i18n/translate.h"

#include "i18n/message_format.h"
#include "diagnostics/i18n_test.h"
#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

// Turns a null value into an empty view, so rows can be checked without building a view from null.
std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// The digits of every "{d}" in a text.
std::set<wchar_t> Placeholders(std::wstring_view text) {
    std::set<wchar_t> digits;
    // The bound i + 2 < size keeps all three characters in range. Only single-digit placeholders
    // count, so "{12}" adds nothing.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == L'{' && text[i + 1] >= L'0' && text[i + 1] <= L'9' && text[i + 2] == L'}')
            digits.insert(text[i + 1]);
    return digits;
}

// Strips a context prefix, so "side|text" gives "text"; a key without a bar is returned whole.
std::wstring_view KeyText(std::wstring_view key) {
    const size_t bar = key.find(L'|');
    return bar == std::wstring_view::npos ? key : key.substr(bar + 1);
}

TEST(TranslationTables, RowsShareKeysAndKeysAreUnique) {
    size_t englishCount = 0, traditionalCount = 0;
    const TranslationRow* english = EnglishTable(englishCount);
    const TranslationRow* traditional = TraditionalTable(traditionalCount);
    // The tables are indexed in parallel, so their lengths must match before both are read.
    ASSERT_EQ(englishCount, traditionalCount);
    ASSERT_GT(englishCount, 0u);
    std::set<std::wstring_view> keys;
    for (size_t i = 0; i < englishCount; ++i) {
        // EXPECT_EQ on two pointers compares addresses, so both tables must reference one key
        // literal, not equal copies.
        EXPECT_EQ(english[i].key, traditional[i].key) << "row " << i << " must point to the same key text";
        // The set compares views by content, so two rows with equal text fail even when they are
        // stored apart.
        EXPECT_TRUE(keys.insert(View(english[i].key)).second) << "repeated key " << english[i].key;
    }
}

TEST(TranslationTables, HoldEveryKeyOnceInBothLanguages) {
    size_t englishCount = 0, traditionalCount = 0;
    const TranslationRow* english = EnglishTable(englishCount);
    // Only the length written through the reference is used.
    TraditionalTable(traditionalCount);
    // The totals are fixed, so adding or removing a row means updating 602 here and the plural
    // total below.
    EXPECT_EQ(englishCount, 602u);
    EXPECT_EQ(traditionalCount, 602u);

    // Only texts that count something have an English singular|plural pair,
    // and each of them carries the count's placeholder.
    size_t plurals = 0;
    for (size_t i = 0; i < englishCount; ++i) {
        // A bar in an English value marks a singular|plural pair.
        if (View(english[i].value).find(L'|') == std::wstring_view::npos) continue;
        ++plurals;
        EXPECT_FALSE(Placeholders(KeyText(english[i].key)).empty()) << "plural without a count: " << english[i].key;
    }
    EXPECT_EQ(plurals, 44u);
}

TEST(TranslationTables, TraditionalValuesKeepNoSimplifiedCharacter) {
    // Characters of the keys whose Traditional form differs; none of them may
    // survive into a Traditional value. (The self-test repeats this with the
    // system's own conversion, which only Windows implements fully.)
    const std::wstring_view simplified =
        L"万个为于亲从优会传余侧偿储关内册写几击刚创删别剧动区单占压双变号后吗启响图圆场坏块备复够头夹宫对导将层属并库应开弃张弹强当录径戏执扫择损换摄无时显暂机权条来标样横没测渐温滚满滤灯点现电画盖盘码确离种称竖筛签类红级线组细终经结给络绝统继续绿编缩网脑节蓝补装规视览计认记许设评识试误请读调贝败贴资车转轮软载辑边过运还这进连适选里钮银链销锐错键镜门闪闭问间阴随隐页项顺预频颜风饱马鲜黄";
    size_t count = 0;
    const TranslationRow* traditional = TraditionalTable(count);
    for (size_t i = 0; i < count; ++i)
        for (wchar_t c : View(traditional[i].value))
            EXPECT_EQ(simplified.find(c), std::wstring_view::npos)
                << "Simplified character left in " << traditional[i].value;
}

TEST(TranslationTables, KeysAndValuesKeepTheirForm) {
    size_t count = 0;
    const TranslationRow* english = EnglishTable(count);
    const TranslationRow* traditional = TraditionalTable(count);
    for (size_t i = 0; i < count; ++i) {
        const std::wstring_view key = english[i].key;
        const std::wstring_view en = View(english[i].value);
        const std::wstring_view hant = View(traditional[i].value);
        SCOPED_TRACE(testing::Message() << "key " << english[i].key);

        // A context key is a lower-case ASCII word, a bar and a plain key.
        const size_t keyBar = key.find(L'|');
        if (keyBar != std::wstring_view::npos) {
            // An empty context before the bar fails.
            ASSERT_GT(keyBar, 0u);
            for (wchar_t c : key.substr(0, keyBar)) EXPECT_TRUE(c >= L'a' && c <= L'z');
            EXPECT_EQ(KeyText(key).find(L'|'), std::wstring_view::npos);
        }

        // Both languages must give every row a non-empty value.
        ASSERT_FALSE(en.empty());
        ASSERT_FALSE(hant.empty());
        // English values may hold no CJK, so a Chinese fragment left untranslated fails here.
        EXPECT_FALSE(HasCjk(english[i].value));
        // Traditional has no plural forms, so a bar in its value would be shown literally.
        EXPECT_EQ(hant.find(L'|'), std::wstring_view::npos);
        // Each entry of kMainlandTerms is searched as a substring of the Traditional value.
        for (const wchar_t* term : kMainlandTerms) EXPECT_EQ(hant.find(term), std::wstring_view::npos) << term;

        // Every form must carry exactly the placeholder digits of the key text, no more and no
        // fewer, so a missing {1} or an extra {2} fails.
        const std::set<wchar_t> wanted = Placeholders(KeyText(key));
        EXPECT_EQ(Placeholders(hant), wanted);
        const size_t bar = en.find(L'|');
        if (bar == std::wstring_view::npos) {
            EXPECT_EQ(Placeholders(en), wanted);
        } else {
            // The value splits at the first bar, matching PluralForm, so the plural must not
            // contain a second bar.
            const std::wstring_view singular = en.substr(0, bar), plural = en.substr(bar + 1);
            EXPECT_FALSE(singular.empty());
            EXPECT_FALSE(plural.empty());
            EXPECT_EQ(plural.find(L'|'), std::wstring_view::npos);
            EXPECT_EQ(Placeholders(singular), wanted);
            EXPECT_EQ(Placeholders(plural), wanted);
        }
    }
}

TEST(TranslationTables, WideLiteralsAreUtf16) {
    // The sources are UTF-8; the compiler must have turned them into UTF-16.
    EXPECT_EQ(std::wstring(L"图库"), (std::wstring{wchar_t(0x56FE), wchar_t(0x5E93)}));
    {
        ScopedUiLanguage traditional(kUiTraditional);
        // The expected value is written as code units, so it does not depend on how this file
        // itself was read.
        EXPECT_EQ(std::wstring(TrCtx(L"side", L"收藏")),
                  (std::wstring{wchar_t(0x559C), wchar_t(0x597D), wchar_t(0x9805), wchar_t(0x76EE)}));
    }
    // Non-ASCII punctuation in the English values is compared by single code units.
    EXPECT_EQ(std::wstring(LookupEnglish(L"没保存上：{0}")), std::wstring(L"Couldn") + wchar_t(0x2019) + L"t save: {0}");
    EXPECT_EQ(std::wstring(LookupEnglish(L"没有符合「{0}」的照片")),
              std::wstring(L"No photos match ") + wchar_t(0x201C) + L"{0}" + wchar_t(0x201D));
    EXPECT_EQ(std::wstring(LookupEnglish(L"正在导出 {0} / {1}…")), std::wstring(L"Exporting {0} of {1}") + wchar_t(0x2026));
    // A trailing newline belongs to both the key and its value.
    EXPECT_EQ(std::wstring(LookupEnglish(L"启动到出图 {0} ms\n")), L"Launch to first image {0} ms\x000A");
}

TEST(Translate, SimplifiedReturnsTheCallersOwnPointer) {
    ScopedUiLanguage simplified(kUiSimplified);
    size_t count = 0;
    const TranslationRow* rows = EnglishTable(count);
    // EXPECT_EQ compares pointers here, so Simplified must return the argument itself rather than
    // the table's copy.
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
    // A null context is treated as no context.
    EXPECT_STREQ(TrCtx(nullptr, L"版本 {0}"), L"Version {0}");
}

TEST(Translate, TraditionalLooksUpKeysAndContexts) {
    ScopedUiLanguage traditional(kUiTraditional);
    EXPECT_STREQ(Tr(L"适合屏幕 {0}%"), L"適合螢幕 {0}%");
    EXPECT_STREQ(TrCtx(L"panel", L"照片信息"), L"照片資訊");
    EXPECT_STREQ(TrCtx(L"tinthue", L"色调"), L"色調");
    EXPECT_STREQ(TrCtx(L"seg", L"月"), L"月");
}

TEST(Translate, MissingKeyIsShownUnchangedInEveryLanguage) {
    const wchar_t* missing = L"这一句不在表里";
    for (int mode : {kUiSimplified, kUiEnglish, kUiTraditional}) {
        ScopedUiLanguage language(mode);
        // A missing key returns the very pointer that was passed in, with or without a context.
        EXPECT_EQ(Tr(missing), missing) << mode;
        EXPECT_EQ(TrCtx(L"panel", missing), missing) << mode;
        // A null key returns null in every language.
        EXPECT_EQ(Tr(nullptr), nullptr);
        EXPECT_EQ(TrCtx(L"panel", nullptr), nullptr);
    }
    // The per-language lookups also return a missing key unchanged, without any language being
    // set.
    EXPECT_EQ(LookupEnglish(missing), missing);
    EXPECT_EQ(LookupTraditional(missing), missing);
}

}  // namespace
