/*
 * Tests the UI-language module: language tags, then a Windows display-language ID with an optional
 * locale name, map to Traditional, Simplified or English, or to -1 when unrecognised.
 * DetectUiLanguage lets the QUILLMERE_LANG variable decide only when it parses and has fewer than
 * 16 characters; otherwise the system language decides. The setter's cases check normalisation and
 * renewed detection. ScopedLangVariable sets the variable for one scope and puts back or deletes
 * the earlier value, so the cases do not leak into one another.
 */
#include "i18n/ui_language.h"

#include "support/scoped_ui_language.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

namespace {

// A tag and the language code it should give; -1 stands for a tag that is not recognised, and the
// tag may be null.
struct TagCase {
    const wchar_t* tag;
    int expected;
};

TEST(UiLanguage, ParsesLanguageTags) {
    // Matching ignores case, and a bare region such as "hk" or "tw" counts as Traditional, while
    // "tw-x", "hkg", "z", empty and null all give -1 rather than a fallback language.
    const TagCase cases[] = {
        {L"zh-Hant-TW", kUiTraditional}, {L"ZH-HK", kUiTraditional}, {L"zh-Hant-HK", kUiTraditional},
        {L"hk", kUiTraditional},         {L"MO", kUiTraditional},    {L"tw", kUiTraditional},
        {L"zh-CHT", kUiTraditional},     {L"zh-tw", kUiTraditional}, {L"zh-mo", kUiTraditional},
        {L"zh", kUiSimplified},          {L"zh-CN", kUiSimplified},  {L"zh-SG", kUiSimplified},
        {L"zh-Hans", kUiSimplified},     {L"ZH-hans-cn", kUiSimplified},
        {L"en-GB", kUiEnglish},          {L"EN", kUiEnglish},        {L"en-US", kUiEnglish},
        {L"english", kUiEnglish},        {L"fr", -1},                {L"tw-x", -1},
        {L"hkg", -1},                    {L"z", -1},                 {L"", -1},
        {nullptr, -1},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(ParseLanguageTag(c.tag), c.expected) << (c.tag ? c.tag : L"(null)");
}

// A display-language ID, the locale name passed with it (possibly null), and the language expected
// from the pair.
struct LangIdCase {
    unsigned langId;
    const wchar_t* localeName;
    int expected;
};

TEST(UiLanguage, DecidesFromWindowsDisplayLanguage) {
    const LangIdCase cases[] = {
        {0x0404, L"zh-TW", kUiTraditional},    // Taiwan
        {0x0C04, L"zh-HK", kUiTraditional},    // Hong Kong
        {0x1404, L"zh-MO", kUiTraditional},    // Macao
        {0x0404, nullptr, kUiTraditional},     // the region alone decides
        {0x0804, L"zh-CN", kUiSimplified},     // PRC
        {0x1004, L"zh-SG", kUiSimplified},     // Singapore
        {0x7C04, L"zh-Hant", kUiTraditional},  // script-neutral Traditional
        {0x0004, L"zh-Hans", kUiSimplified},
        {0x7C04, nullptr, kUiSimplified},      // name unknown: other Chinese
        {0x0411, L"ja-JP", kUiEnglish},
        {0x0407, L"de-DE", kUiEnglish},
        {0x0409, L"en-US", kUiEnglish},
        {0x0409, L"zh-Hant", kUiEnglish},      // a non-Chinese language never reads the name
    };
    // The ID is streamed in hex so a failing case can be matched to its row.
    for (const LangIdCase& c : cases)
        EXPECT_EQ(LanguageFromUiLangId(c.langId, c.localeName), c.expected) << std::hex << c.langId;
}

// Sets QUILLMERE_LANG for one scope and puts back what was there.
class ScopedLangVariable {
public:
    // GetEnvironmentVariableW returns the length without the terminator on success, 0 when the
    // variable is unset, and the needed size when the buffer is too short. Only 0 < n < 256 is
    // kept, so an unset variable, or one of 256 or more characters, is deleted on restore rather
    // than put back.
    explicit ScopedLangVariable(const wchar_t* value) {
        wchar_t buffer[256];
        const DWORD n = GetEnvironmentVariableW(kName, buffer, 256);
        if (n > 0 && n < 256) saved_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(kName, value);
    }
    // Passing nullptr to SetEnvironmentVariableW deletes the variable.
    ~ScopedLangVariable() { SetEnvironmentVariableW(kName, saved_ ? saved_->c_str() : nullptr); }

private:
    static constexpr const wchar_t* kName = L"QUILLMERE_LANG";
    std::optional<std::wstring> saved_;
};

TEST(UiLanguage, EnvironmentTagDecidesWhenRecognisedAndShort) {
    int system = -1;
    {
        // With the variable removed, detection falls back to the machine's language, and every
        // ignored tag below must give that same value.
        ScopedLangVariable unset(nullptr);
        system = DetectUiLanguage();
    }
    ASSERT_GE(system, 0);
    // If the machine itself were Traditional, an ignored tag and a recognised Traditional tag
    // would give the same result, and the length limit could not be told apart.
    ASSERT_NE(system, kUiTraditional) << "the test machine's own language hides the fall-through cases";

    const TagCase cases[] = {
        {L"en-US", kUiEnglish},
        {L"zh-SG", kUiSimplified},
        {L"MO", kUiTraditional},
        {L"zh-Hant-TW-abcd", kUiTraditional},  // 15 characters: still read
        {L"zh-Hant-TW-abcde", system},         // 16 characters: ignored
        {L"fr", system},
        {L"", system},
    };
    for (const TagCase& c : cases) {
        ScopedLangVariable variable(c.tag);
        EXPECT_EQ(DetectUiLanguage(), c.expected) << c.tag;
    }
}

// An out-of-range value such as 7 reads back as English. The variable is set before
// SetUiLanguage(-1) so the renewed detection sees "zh-HK". Destructors run in reverse order, so
// the variable is put back before restore runs.
TEST(UiLanguage, SetterNormalisesAndNegativeDecidesAgain) {
    ScopedUiLanguage restore(kUiSimplified);
    SetUiLanguage(7);
    EXPECT_TRUE(UiEnglish());
    SetUiLanguage(kUiTraditional);
    EXPECT_TRUE(UiHant());
    EXPECT_FALSE(UiEnglish());
    SetUiLanguage(kUiSimplified);
    EXPECT_EQ(CurrentUiLanguage(), kUiSimplified);

    ScopedLangVariable variable(L"zh-HK");
    SetUiLanguage(-1);
    EXPECT_EQ(CurrentUiLanguage(), kUiTraditional);
}

}  // namespace
