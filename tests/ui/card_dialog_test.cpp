/*
 * Tests the pure rules behind the card dialog without creating a window. FakeMetrics replaces text
 * measurement with ten DIPs per character and a fixed 40 DIP text height, so every rectangle can
 * be worked out by hand. LayoutCardWith turns a CardDialogSpec and a client size into a
 * CardLayout, which the hover and click queries then read. The helpers for row clicks, keys, text
 * cleanup and the edit box are checked on their own, and the about and message cards as prebuilt
 * specs.
 */
#include "ui/card_dialog.h"

#include <gtest/gtest.h>

#include "i18n/translate.h"
#include "ui/about_card.h"
#include "support/scoped_ui_language.h"

namespace {

// Ten pixels per character in every slot; every body is 40 px high.
CardMetrics FakeMetrics(float scale, bool english) {
    CardMetrics m;
    m.scale = scale;
    m.english = english;
    // The int argument is ignored, so a width depends only on character count; "Delete everything"
    // has 17 characters and measures 170.
    m.textWidth = [](const std::wstring& text, int) { return 10.0f * static_cast<float>(text.size()); };
    m.textHeight = [](const std::wstring&, int, float) { return 40.0f; };
    return m;
}

// Compares all four edges within 1e-3 and tags each failure with what, since one test checks
// several rectangles.
void ExpectRect(const D2D1_RECT_F& r, float l, float t, float rr, float b, const char* what) {
    EXPECT_NEAR(r.left, l, 1e-3) << what;
    EXPECT_NEAR(r.top, t, 1e-3) << what;
    EXPECT_NEAR(r.right, rr, 1e-3) << what;
    EXPECT_NEAR(r.bottom, b, 1e-3) << what;
}

CardDialogSpec RichSpec() {
    CardDialogSpec dialog;
    dialog.body = L"body";
    // A row with no options behaves as a check box, and the one with three options as a choice
    // row. Both start at value 0.
    dialog.rows.push_back({L"check", {}, 0});
    dialog.rows.push_back({L"choice", {L"a", L"b", L"c"}, 0});
    dialog.hasField = true;
    dialog.fieldLabel = L"Name";
    return dialog;
}

}  // namespace

TEST(CardDialog, DefaultLabelsAndWidth) {
    CardDialogSpec dialog;
    EXPECT_EQ(dialog.okLabel, L"好");
    EXPECT_EQ(dialog.cancelLabel, L"取消");
    EXPECT_EQ(dialog.maxLength, 100);
    {
        ScopedUiLanguage english(kUiEnglish);
        CardDialogSpec translated;
        EXPECT_EQ(translated.okLabel, Tr(L"好"));
        EXPECT_EQ(translated.cancelLabel, Tr(L"取消"));
    }
}

TEST(CardDialog, CardSizeFollowsWidthLanguageAndWindow) {
    // Worked numbers from the cases below: a 45-character English title is 450 DIP and gives a 510
    // card, while 70 characters would pass 640 and is capped there. Windows of 400 and 500 leave
    // 24 DIP on each side, giving 352 and 452. A 30 DIP window clamps the card to 0 rather than
    // going negative.
    struct Case {
        const char* name;
        float width;
        size_t titleChars;
        bool english;
        double clientW;
        float expectedW;
    } cases[] = {
        {"default 460", 0, 5, false, 1000, 460},
        {"negative width is the default", -3, 5, false, 1000, 460},
        {"caller width", 520, 5, false, 1000, 520},
        {"narrow window", 0, 5, false, 400, 352},
        {"window narrower than the margins", 0, 5, false, 30, 0},
        {"Chinese ignores the title", 0, 70, false, 1000, 460},
        {"English short title", 0, 5, true, 1000, 460},
        {"English long title widens", 0, 45, true, 1000, 510},
        {"English very long title stops at 640", 0, 70, true, 1000, 640},
        {"English widened but the window wins", 0, 45, true, 500, 452},
    };
    for (const Case& c : cases) {
        CardDialogSpec dialog;
        dialog.width = c.width;
        dialog.title.assign(c.titleChars, L'x');
        CardLayout layout = LayoutCardWith(dialog, c.clientW, 800, FakeMetrics(1, c.english));
        EXPECT_NEAR(layout.card.right - layout.card.left, c.expectedW, 1e-3) << c.name;
        // The card stays centred horizontally in every case, even at zero width.
        EXPECT_NEAR(layout.card.left, (c.clientW - c.expectedW) / 2, 1e-3) << c.name;
    }
}

TEST(CardDialog, PlainCardLayout) {
    CardDialogSpec dialog;
    CardLayout l = LayoutCardWith(dialog, 1000, 800, FakeMetrics(1, false));
    // The card is centred both ways: (1000 - 460) / 2 = 270 and (800 - 148) / 2 = 326. The buttons
    // end 24 DIP inside the card's right and bottom edges (706, 450), with cancel 10 DIP left of
    // ok.
    ExpectRect(l.card, 270, 326, 730, 474, "card");  // 148 high
    ExpectRect(l.ok, 618, 414, 706, 450, "ok at least 88 wide");
    ExpectRect(l.cancel, 528, 414, 608, 450, "cancel at least 80 wide");
    // Long labels widen their buttons: text + 36.
    dialog.okLabel = L"Delete everything";  // 170 + 36
    l = LayoutCardWith(dialog, 1000, 800, FakeMetrics(1, false));
    EXPECT_NEAR(l.ok.right - l.ok.left, 206, 1e-3);
    EXPECT_NEAR(l.cancel.right, l.ok.left - 10, 1e-3);
    // At scale 2 every DIP doubles.
    l = LayoutCardWith(CardDialogSpec(), 2000, 1600, FakeMetrics(2, false));
    // A 920 by 296 card centred in 2000 by 1600: (2000 - 920) / 2 = 540 and (1600 - 296) / 2 =
    // 652.
    ExpectRect(l.card, 540, 652, 1460, 948, "card at scale 2");
}

TEST(CardDialog, RowsFieldAndBodyStackInOrder) {
    // Content sits 28 DIP inside the card, spanning 298..702. A 120 DIP label column then leaves
    // the value column at 418..702, 284 wide.
    CardLayout l = LayoutCardWith(RichSpec(), 1000, 1000, FakeMetrics(1, false));
    // 24 + 36 + (12 + 40) + (36 + 44 + 12) + 44 + 28 + 36 + 24 = 336
    ExpectRect(l.card, 270, 332, 730, 668, "card");
    // Body top is 332 + 24 + 36 + 12 = 404.
    ExpectRect(l.body, 298, 404, 702, 448, "body");
    // The choice row comes first although it is the second row.
    ExpectRect(l.rowLabels[1], 298, 456, 418, 500, "choice label");
    ASSERT_EQ(l.rowHits[1].size(), 3u);
    // The 284 DIP value column is split evenly among the three options. Each chip is inset 7 DIP
    // from the 44 DIP row: 456 + 7 = 463 and 500 - 7 = 493.
    ExpectRect(l.rowHits[1][0], 418, 463, 418 + 284.0f / 3, 493, "chip a");
    ExpectRect(l.rowHits[1][2], 418 + 2 * 284.0f / 3, 463, 702, 493, "chip c");
    ExpectRect(l.fieldLabel, 298, 500, 418, 544, "field caption");
    // The field box is inset 4 DIP from its caption row: 500 + 4 = 504 and 544 - 4 = 540.
    ExpectRect(l.field, 418, 504, 702, 540, "field");
    // Check boxes last, from the value column.
    ExpectRect(l.rowLabels[0], 0, 0, 0, 0, "check row has no label rectangle");
    ASSERT_EQ(l.rowHits[0].size(), 1u);
    ExpectRect(l.rowHits[0][0], 418, 544, 702, 580, "check box");
    ExpectRect(l.ok, 618, 608, 706, 644, "ok");

    // Without a caption the field spans the card under a 16 DIP gap; English
    // labels get a wider column.
    CardDialogSpec dialog = RichSpec();
    dialog.fieldLabel.clear();
    l = LayoutCardWith(dialog, 1000, 1000, FakeMetrics(1, true));
    float top = l.card.top;
    ExpectRect(l.field, 298, top + 124 + 44 + 16, 702, top + 124 + 44 + 56, "uncaptioned field");
    // English widens the label column from 120 to 150 DIP.
    EXPECT_NEAR(l.rowLabels[1].right, 298 + 150, 1e-3);
}

TEST(CardDialog, HoverAndClickTargets) {
    CardLayout l = LayoutCardWith(RichSpec(), 1000, 1000, FakeMetrics(1, false));
    // The hover codes here are 1 for ok, 2 for cancel, and 100 + 16 * row + option for row
    // targets. Row 1, option 1 gives 117 and row 0 gives 100. The field, the body and the outside
    // give 0.
    struct Case {
        int x, y;
        bool infoOnly;
        int hover;
        CardClick::Kind click;
        int row, option;
    } cases[] = {
        {650, 620, false, 1, CardClick::kOk, -1, -1},
        {560, 620, false, 2, CardClick::kCancel, -1, -1},
        {560, 620, true, 0, CardClick::kNone, -1, -1},  // a notice card has no cancel button
        {560, 470, false, 100 + 16 + 1, CardClick::kRow, 1, 1},
        {430, 470, false, 100 + 16, CardClick::kRow, 1, 0},
        {600, 560, false, 100, CardClick::kRow, 0, 0},
        {500, 520, false, 0, CardClick::kField, -1, -1},
        {300, 420, false, 0, CardClick::kNone, -1, -1},  // body
        {10, 10, false, 0, CardClick::kNone, -1, -1},    // outside the card
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardHoverAt(l, c.infoOnly, c.x, c.y), c.hover) << c.x << "," << c.y;
        CardClick click = CardClickAt(l, c.infoOnly, c.x, c.y);
        EXPECT_EQ(click.kind, c.click) << c.x << "," << c.y;
        EXPECT_EQ(click.row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(click.option, c.option) << c.x << "," << c.y;
    }
}

TEST(CardDialog, RowClicksFlipCheckBoxesAndPickChoices) {
    std::vector<CardDialogSpec::Row> rows = RichSpec().rows;
    rows[1].value = 7;  // outside the options: nothing selected yet
    // Clicking a check-box row flips its value between 0 and 1, and clicking a choice row stores
    // the option index. A row or option out of range leaves every value unchanged.
    ApplyRowClick(rows, 0, 0);
    EXPECT_EQ(rows[0].value, 1u);
    ApplyRowClick(rows, 0, 0);
    EXPECT_EQ(rows[0].value, 0u);
    ApplyRowClick(rows, 1, 2);
    EXPECT_EQ(rows[1].value, 2u);
    ApplyRowClick(rows, 1, 5);  // no such option
    ApplyRowClick(rows, 4, 0);  // no such row
    EXPECT_EQ(rows[1].value, 2u);
}

TEST(CardDialog, KeysConfirmOrCancel) {
    using A = CardKeyAction;
    struct Case {
        WPARAM key;
        bool destructive, infoOnly;
        A expected;
    } keyDown[] = {
        {VK_RETURN, false, false, A::kConfirm}, {VK_RETURN, true, false, A::kCancel},
        {VK_ESCAPE, false, false, A::kCancel},  {VK_ESCAPE, false, true, A::kConfirm},
        {VK_ESCAPE, true, false, A::kCancel},   {'A', false, false, A::kNone},
    };
    // Enter confirms, except on a destructive card, where it cancels. Esc cancels, except on a
    // notice card, where it confirms. Other keys do nothing.
    for (const Case& c : keyDown) EXPECT_EQ(CardKeyDown(c.key, c.destructive, c.infoOnly), c.expected) << c.key;
    // From the text field Enter always confirms; Esc cancels unless a notice.
    EXPECT_EQ(CardFieldKey(1, false), A::kConfirm);
    EXPECT_EQ(CardFieldKey(0, false), A::kCancel);
    EXPECT_EQ(CardFieldKey(0, true), A::kConfirm);
}

TEST(CardDialog, TextIsCleanedBeforeCallbacks) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"  New album ", L"New album"},
        {L"\tNew\r\nalbum\t", L"Newalbum"},
        {L"a\tb", L"ab"},
        {L" \r\n\t ", L""},
        {L"\v\fx y\f", L"x y"},
        {L"", L""},
    };
    // Tabs and line breaks are dropped even mid-text. Spaces survive inside and are trimmed only
    // at the ends, as are vertical tabs and form feeds.
    for (const Case& c : cases) EXPECT_EQ(CleanCardText(c.in), c.out) << c.in;

    CardDialogSpec dialog;
    // Confirm is blocked only when the card has a field, the text is empty and allowEmpty is off.
    EXPECT_FALSE(ConfirmBlocked(dialog, L""));  // no field
    dialog.hasField = true;
    EXPECT_TRUE(ConfirmBlocked(dialog, L""));
    EXPECT_FALSE(ConfirmBlocked(dialog, L"x"));
    dialog.allowEmpty = true;
    EXPECT_FALSE(ConfirmBlocked(dialog, L""));
}

TEST(CardDialog, TextFieldSitsInTheFieldBox) {
    // At scale 1 the edit box is inset 12 DIP from each side and centred vertically at 24 px high:
    // 418 + 12 = 430, 284 - 24 = 260, 504 + (36 - 24) / 2 = 510. At 1.5 the inset is 18 and the 36
    // px height fills the box.
    RECT r = CardEditRect(D2D1::RectF(418, 504, 702, 540), 1);
    EXPECT_EQ(r.left, 430);
    EXPECT_EQ(r.top, 510);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 24);
    r = CardEditRect(D2D1::RectF(418, 504, 702, 540), 1.5f);
    EXPECT_EQ(r.left, 436);
    EXPECT_EQ(r.top, 504);
    EXPECT_EQ(r.right - r.left, 248);
    EXPECT_EQ(r.bottom - r.top, 36);
    EXPECT_EQ(CardEditRect(D2D1::RectF(0, 0, 10, 40), 1).right, 12);  // never a negative width
}

TEST(CardDialog, AboutAndMessageCards) {
    // The about card is a notice carrying the product title, the version and the default ok label.
    // MessageCardSpec builds a notice from its title and body, with no field.
    CardDialogSpec about = AboutCardSpec();
    EXPECT_EQ(about.title, L"Quillmere");
    EXPECT_EQ(about.body, L"版本 0.7.0");
    EXPECT_TRUE(about.infoOnly);
    EXPECT_EQ(about.okLabel, L"好");
    CardDialogSpec message = MessageCardSpec(L"T", L"Body");
    EXPECT_EQ(message.title, L"T");
    EXPECT_EQ(message.body, L"Body");
    EXPECT_TRUE(message.infoOnly);
    EXPECT_FALSE(message.hasField);
}
