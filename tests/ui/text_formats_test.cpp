#include "ui/text_formats.h"

#include <gtest/gtest.h>
#include <dwrite_2.h>
#include <wrl/client.h>

#include "ui/font_fallback.h"
#include "i18n/message_format.h"
#include "ui/text_fit.h"
#include "support/scoped_ui_host.h"
#include "support/scoped_ui_language.h"

using Microsoft::WRL::ComPtr;

namespace {

// A DirectWrite factory given to the UI kit for the test's scope (no device needed).
class ScopedDwrite {
public:
    ScopedDwrite() {
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(factory_.GetAddressOf()));
        host_.host().dwriteFactory = factory_.Get();
        ReleaseTextFormats();
    }
    ~ScopedDwrite() { ReleaseTextFormats(); }
    IDWriteFactory* get() const { return factory_.Get(); }
    void SetScale(float scale) { host_.host().scale = scale; }

private:
    ComPtr<IDWriteFactory> factory_;  // outlives the host that hands it out
    ScopedUiHost host_;
};

// A wrapped text as read, without the zero-width spaces that let it break.
std::wstring WithoutBreakSpaces(std::wstring text) {
    std::erase(text, L'\u200B');
    return text;
}

struct ExpectedSlot {
    float size;
    DWRITE_FONT_WEIGHT weight;
    DWRITE_TEXT_ALIGNMENT align;
    bool wrapped;
};
constexpr DWRITE_TEXT_ALIGNMENT L = DWRITE_TEXT_ALIGNMENT_LEADING, T = DWRITE_TEXT_ALIGNMENT_TRAILING,
                                C = DWRITE_TEXT_ALIGNMENT_CENTER;
constexpr DWRITE_FONT_WEIGHT R = DWRITE_FONT_WEIGHT_NORMAL, S = DWRITE_FONT_WEIGHT_SEMI_BOLD,
                             B = DWRITE_FONT_WEIGHT_BOLD;
const ExpectedSlot kExpected[kTextSlotCount] = {
    {24, B, L, false}, {17, S, L, false}, {14, R, L, false}, {14, S, L, false}, {12, R, L, false},
    {12, S, L, false}, {13, S, C, false}, {12, R, T, false}, {14, R, T, false}, {14, R, C, false},
    {14, S, C, false}, {24, B, C, false}, {14, R, L, true},  {14, R, C, true},  {17, S, C, false},
    {19, B, L, false}, {13, R, L, false}, {14, R, T, false}, {13, S, L, false}, {11, R, L, false},
    {11, R, T, false}, {11, S, C, false},
};

}  // namespace

TEST(TextFormats, EverySlotIsBuiltFromItsRowAtTheDisplayScale) {
    ScopedDwrite dwrite;
    ASSERT_NE(dwrite.get(), nullptr);
    dwrite.SetScale(1.5f);
    for (int slot = 0; slot < kTextSlotCount; ++slot) {
        const ExpectedSlot& e = kExpected[slot];
        IDWriteTextFormat* format = GetTextFormat(slot);
        ASSERT_NE(format, nullptr) << slot;
        EXPECT_FLOAT_EQ(format->GetFontSize(), e.size * 1.5f) << slot;
        EXPECT_EQ(format->GetFontWeight(), e.weight) << slot;
        EXPECT_EQ(format->GetFontStyle(), DWRITE_FONT_STYLE_NORMAL) << slot;
        EXPECT_EQ(format->GetFontStretch(), DWRITE_FONT_STRETCH_NORMAL) << slot;
        EXPECT_EQ(format->GetTextAlignment(), e.align) << slot;
        if (e.wrapped) {
            EXPECT_EQ(format->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_NEAR) << slot;
            EXPECT_EQ(format->GetWordWrapping(), DWRITE_WORD_WRAPPING_WRAP) << slot;
            DWRITE_LINE_SPACING_METHOD method{};
            FLOAT spacing = 0, baseline = 0;
            format->GetLineSpacing(&method, &spacing, &baseline);
            EXPECT_EQ(method, DWRITE_LINE_SPACING_METHOD_UNIFORM) << slot;
            EXPECT_FLOAT_EQ(spacing, e.size * 1.6f * 1.5f) << slot;
            EXPECT_FLOAT_EQ(baseline, e.size * 1.25f * 1.5f) << slot;
        } else {
            EXPECT_EQ(format->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER) << slot;
            EXPECT_EQ(format->GetWordWrapping(), DWRITE_WORD_WRAPPING_NO_WRAP) << slot;
            DWRITE_TRIMMING trimming{};
            ComPtr<IDWriteInlineObject> sign;
            format->GetTrimming(&trimming, &sign);
            EXPECT_EQ(trimming.granularity, DWRITE_TRIMMING_GRANULARITY_CHARACTER) << slot;
            EXPECT_EQ(trimming.delimiter, 0u) << slot;
            EXPECT_EQ(sign, nullptr) << slot;  // cut without an ellipsis
        }
    }
    EXPECT_EQ(GetTextFormat(-1), nullptr);
    EXPECT_EQ(GetTextFormat(kTextSlotCount), nullptr);
}

TEST(TextFormats, ScaleChangeRebuildsOnNextUse) {
    ScopedDwrite dwrite;
    dwrite.SetScale(1);
    ComPtr<IDWriteTextFormat> before = GetTextFormat(3);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(GetTextFormat(3), before.Get());  // same scale: the same format
    float narrow = MeasureSlotTextWidth(L"Measure me ", 3);
    EXPECT_GT(narrow, 0);
    dwrite.SetScale(2);
    IDWriteTextFormat* after = GetTextFormat(3);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before.Get());
    EXPECT_FLOAT_EQ(after->GetFontSize(), 28);
    EXPECT_FLOAT_EQ(GetTextFormat(13)->GetFontSize(), 28);
    EXPECT_NEAR(MeasureSlotTextWidth(L"Measure me ", 3), 2 * narrow, narrow * 0.1f);
    // Trailing white space counts.
    EXPECT_GT(MeasureSlotTextWidth(L"Measure me   ", 3), MeasureSlotTextWidth(L"Measure me", 3));
}

// Answers kept for a slot's text must never outlive the slot's format: a new
// format often lands at the freed one's address with another size or font.
TEST(TextFormats, KeptTextNeedsFollowFormatsMadeAnew) {
    ScopedDwrite dwrite;
    dwrite.SetScale(1);
    ScopedUiLanguage english(kUiEnglish);
    const std::wstring text = L"Measure me 中文";
    auto expectFresh = [&](const char* when) {
        for (int slot = 0; slot < kTextSlotCount; ++slot) {
            EXPECT_FLOAT_EQ(MeasureTextNeed(text, slot).width, MeasureSlotTextWidth(text, slot))
                << when << ", slot " << slot;
        }
    };
    expectFresh("first measure");
    ASSERT_TRUE(CreateTextFormatSlot(3, 28, 600, kAlignLeading, false));
    expectFresh("slot 3 made anew at twice the size");
    for (int mode : {kUiSimplified, kUiTraditional, kUiEnglish}) {
        ScopedUiLanguage language(mode);
        ReleaseTextFormats();
        expectFresh("formats rebuilt in another language's font");
    }
}

// Toast texts at the room of a 1280 and a 1024 wide window (less 80 DIP), in
// the toast's slot: what fits stays whole, a long text wraps (Chinese, which
// has no spaces, between any two characters), and what needs more than three
// lines keeps its start and is cut at its end with an ellipsis.
TEST(WrappedText, LongTextsWrapOntoThreeLinesAndAreCutAtTheirEnd) {
    ScopedDwrite dwrite;
    dwrite.SetScale(1);
    const std::wstring notice =
        L"Some lines of edits.txt could not be read and were skipped; before it changes, the file as it was is "
        L"kept as C:\\Users\\Photographer\\AppData\\Roaming\\Velisk\\edits.txt.damaged-20240518-141233";
    std::wstring chinese;
    // One run of ideographs without a space or a punctuation mark to break at.
    for (int i = 0; i < 4; ++i) chinese += L"读不出编辑文件编辑保存不了已有的编辑也显示不出来";
    const std::wstring overlong = notice + L" " + notice + L" " + notice + L" " + notice;
    struct Case {
        const char* name;
        int language;
        std::wstring text;
        int lines;  // 0: more than three, cut
    } cases[] = {
        {"short", kUiEnglish, L"Copied 3 photos", 1},
        {"long English", kUiEnglish, notice, 2},
        {"long Chinese", kUiSimplified, chinese, 2},
        {"over-long English", kUiEnglish, overlong, 0},
        {"over-long Chinese", kUiSimplified, chinese + chinese + chinese, 0},
    };
    for (float room : {1200.0f, 944.0f}) {
        for (const Case& c : cases) {
            ScopedUiLanguage language(c.language);
            ReleaseTextFormats();
            const WrappedText w = WrapTextInLines(c.text, 10, room, 3);
            const std::string name = std::string(c.name) + " at " + std::to_string(static_cast<int>(room));
            EXPECT_LE(w.need.width, room) << name;
            const std::wstring read = WithoutBreakSpaces(w.text);
            if (c.lines > 0) {
                EXPECT_EQ(read, c.text) << name;
                EXPECT_EQ(w.need.lines, c.lines) << name;
                continue;
            }
            EXPECT_EQ(w.need.lines, 3) << name << ": the three lines are filled";
            ASSERT_GT(read.size(), 1u) << name;
            EXPECT_EQ(read.back(), L'\u2026') << name;
            EXPECT_EQ(c.text.compare(0, read.size() - 1, read, 0, read.size() - 1), 0) << name << ": the start is kept";
        }
    }
}

// The notice of a damaged edits.txt ends with the path of the copy kept
// beside it: with a data folder of some 140 characters, one run without a
// space whose end (the copy's date and time) is what the reader looks for.
// DirectWrite under Wine never breaks inside such a run, so a centred line
// holding it would run past both ends of the card. In both languages and at the
// room of a 1280, 1024, 683 and 640 DIP wide window, the text as shown, laid
// out as it is drawn, takes at most three lines, none wider than the room; the
// path breaks after its separators; it is whole where three lines hold it and
// cut at its end with "…" where they do not. A run that no separator breaks
// breaks between any two of its characters, the words around it staying whole.
TEST(WrappedText, PathsBreakAfterTheirSeparatorsAndNoLineIsWiderThanTheRoom) {
    ScopedDwrite dwrite;
    dwrite.SetScale(1);
    const std::wstring copy =
        L"C:\\Users\\Alexandra.Konstantinopoulou\\AppData\\Roaming\\VeliskPortableProfiles\\"
        L"FamilyArchive2026-Shared\\Velisk\\edits.txt.damaged-20261215-203000";
    ASSERT_EQ(copy.size(), 141u);
    const wchar_t* const kNotice = L"{0} 里有读不出来的内容，已略过；改动前原文件会留一份：{1}";
    enum Shown { kWhole, kCut, kEither };
    struct Case {
        const char* name;
        int language;
        std::wstring text;  // empty: the notice in the language
        float room;
        Shown shown;
        bool atSeparators;  // breaks only between words and after separators, never inside a run
    } cases[] = {
        {"English notice, 1280", kUiEnglish, {}, 1200, kWhole, true},
        {"English notice, 1024", kUiEnglish, {}, 944, kWhole, true},
        {"English notice, 683", kUiEnglish, {}, 603, kEither, true},
        {"English notice, 640", kUiEnglish, {}, 560, kEither, true},
        {"Chinese notice, 1280", kUiSimplified, {}, 1200, kWhole, true},
        {"Chinese notice, 1024", kUiSimplified, {}, 944, kWhole, true},
        {"Chinese notice, 683", kUiSimplified, {}, 603, kEither, true},
        {"Chinese notice, 640", kUiSimplified, {}, 560, kEither, true},
        {"a run wider than the room", kUiEnglish, L"Kept as " + std::wstring(110, L'x') + L"-203000", 560, kWhole,
         false},
        {"a run longer than three lines", kUiEnglish, L"Kept as " + std::wstring(400, L'x'), 560, kCut, false},
    };
    for (const Case& c : cases) {
        ScopedUiLanguage language(c.language);
        ReleaseTextFormats();
        const std::wstring text = c.text.empty() ? TrF(kNotice, L"edits.txt", copy) : c.text;
        const WrappedText w = WrapTextInLines(text, 10, c.room, 3);
        const std::string name = c.name;
        // Laid out afresh as the painter lays it out, not from the kept answers.
        const DWRITE_WORD_WRAPPING wrapping = DWRITE_WORD_WRAPPING_WRAP;
        DWRITE_TEXT_METRICS drawn{};
        ASSERT_TRUE(LayoutTextMetrics(w.text, GetTextFormat(10), c.room, 100000, drawn, &wrapping)) << name;
        EXPECT_GE(drawn.lineCount, 1u) << name;
        EXPECT_LE(drawn.lineCount, 3u) << name;
        EXPECT_LE(drawn.width, c.room) << name << ": no line is wider than the room";
        EXPECT_EQ(static_cast<int>(drawn.lineCount), w.need.lines) << name;
        EXPECT_FLOAT_EQ(drawn.width, w.need.width) << name;
        std::wstring forced = w.text;  // less the breaks after separators
        for (const wchar_t* after : {L"\\\u200B", L"/\u200B"}) {
            for (size_t at = forced.find(after); at != std::wstring::npos; at = forced.find(after, at))
                forced.erase(at + 1, 1);
        }
        if (c.atSeparators) {
            EXPECT_EQ(forced.find(L'\u200B'), std::wstring::npos) << name << ": breaks after its separators only";
        } else {
            EXPECT_TRUE(forced.starts_with(L"Kept as ")) << name << ": the words before the run stay whole";
        }
        const std::wstring read = WithoutBreakSpaces(w.text);
        const bool whole = read == text;
        if (c.shown != kEither) {
            EXPECT_EQ(whole, c.shown == kWhole) << name;
        }
        if (whole) {
            EXPECT_TRUE(read.ends_with(L"-203000")) << name << ": the end, the copy's time, is shown";
            continue;
        }
        ASSERT_GT(read.size(), 1u) << name;
        EXPECT_EQ(read.back(), L'\u2026') << name;
        EXPECT_EQ(text.compare(0, read.size() - 1, read, 0, read.size() - 1), 0) << name << ": the start is kept";
    }
    // The break opportunities follow both separators.
    ScopedUiLanguage english(kUiEnglish);
    ReleaseTextFormats();
    EXPECT_EQ(WrapTextInLines(L"D:/Photos\\2026", 10, 1000, 3).text, L"D:/\u200BPhotos\\\u200B2026");
}

TEST(TextFormats, MeasuringWithoutAFactoryFallsBackToDefaults) {
    UiHost noFactory;
    noFactory.scale = 1.25f;
    ScopedUiHost host(noFactory);
    ReleaseTextFormats();
    EXPECT_EQ(GetTextFormat(0), nullptr);
    EXPECT_FLOAT_EQ(MeasureSlotTextWidth(L"abc", 0), 0);
    EXPECT_FLOAT_EQ(MeasureSlotTextHeight(L"abc", 12, 100), 25);
    ReleaseTextFormats();
}

TEST(TextFormats, WrappedHeightGrowsWithNarrowerWidth) {
    ScopedDwrite dwrite;
    dwrite.SetScale(1);
    std::wstring text = L"one two three four five six seven eight nine ten eleven twelve";
    float wide = MeasureSlotTextHeight(text, 12, 2000);
    float narrow = MeasureSlotTextHeight(text, 12, 80);
    EXPECT_NEAR(wide, 14 * 1.6f, 0.5f);  // one line of the uniform spacing
    EXPECT_GT(narrow, 3 * wide);
}

TEST(FontFallback, CjkRangesCoverIdeographsKanaHangulAndFullWidthForms) {
    struct Case {
        uint32_t codePoint;
        bool cjk;
    } cases[] = {{0x4E2D, true},  {0x3042, true},  {0x30A2, true}, {0xAC00, true}, {0xFF01, true},
                 {0x3001, true},  {0x20BB7, true}, {0x0041, false}, {0x00E9, false}, {0x2605, false},
                 {0x4DC0, false}, {0xE000, false}};
    for (const Case& c : cases) EXPECT_EQ(IsCjkCodePoint(c.codePoint), c.cjk) << std::hex << c.codePoint;
}

TEST(FontFallback, FirstInstalledFamilyKeepsTheListOrder) {
    auto only = [](std::wstring present) {
        return [present](const wchar_t* name) { return present.find(name) != std::wstring::npos; };
    };
    EXPECT_EQ(FirstInstalledFamily(CjkFallbackFamilies(), only(L"Droid Sans Fallback|WenQuanYi Micro Hei")),
              L"WenQuanYi Micro Hei");
    EXPECT_EQ(FirstInstalledFamily(CjkFallbackFamilies(), only(L"")), L"");
    EXPECT_EQ(std::wstring(UiFaceStandIns(L"Microsoft YaHei UI")[0]), L"Microsoft YaHei");
    EXPECT_EQ(std::wstring(UiFaceStandIns(L"Microsoft JhengHei UI")[0]), L"Microsoft JhengHei");
    EXPECT_EQ(std::wstring(UiFaceStandIns(L"Segoe UI Variable Text")[0]), L"Segoe UI");
}

TEST(FontFallback, ProgramFallbackOnlyWhereTheSystemCannotMapCjk) {
    ScopedDwrite dwrite;
    ComPtr<IDWriteFactory2> factory2;
    if (FAILED(dwrite.get()->QueryInterface(IID_PPV_ARGS(&factory2)))) GTEST_SKIP() << "no IDWriteFactory2";
    ComPtr<IDWriteFontFallback> system;
    factory2->GetSystemFontFallback(&system);
    ComPtr<IDWriteFontFallback> own = ProgramFontFallback(dwrite.get());
    if (FallbackMapsText(system.Get(), L"中文", L"Segoe UI")) {
        EXPECT_EQ(own, nullptr);  // Windows: the system fallback stays in charge
        return;
    }
    bool anyCjkFont = !FirstInstalledFamily(CjkFallbackFamilies(), [&](const wchar_t* name) {
                           return FontFamilyInstalled(dwrite.get(), name);
                       }).empty();
    if (!anyCjkFont) GTEST_SKIP() << "no CJK font installed";
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(FallbackMapsText(own.Get(), L"中文", L"Segoe UI"));
    // The slots carry it, so layouts made from them find CJK glyphs.
    ScopedUiLanguage english(kUiEnglish);
    ComPtr<IDWriteTextFormat1> format1;
    ASSERT_TRUE(SUCCEEDED(GetTextFormat(2)->QueryInterface(IID_PPV_ARGS(&format1))));
    ComPtr<IDWriteFontFallback> carried;
    format1->GetFontFallback(&carried);
    EXPECT_EQ(carried, own);
    // Layouts made from a slot find a CJK font: ideographs advance one em each
    // (the Latin face's missing-glyph box would not).
    dwrite.SetScale(1);
    ReleaseTextFormats();
    EXPECT_NEAR(MeasureSlotTextWidth(L"中中中中", 2), 4 * 14, 2);
}

TEST(FontFallback, MissingUiFaceResolvesToAnInstalledStandIn) {
    ScopedDwrite dwrite;
    std::wstring family = ResolveUiFamily(dwrite.get(), L"No Such Face 12345");
    EXPECT_TRUE(family == L"No Such Face 12345" || FontFamilyInstalled(dwrite.get(), family.c_str()));
    EXPECT_EQ(ResolveUiFamily(dwrite.get(), L"No Such Face 12345") != L"No Such Face 12345",
              !FirstInstalledFamily(UiFaceStandIns(L"No Such Face 12345"), [&](const wchar_t* name) {
                   return FontFamilyInstalled(dwrite.get(), name);
               }).empty());
}
