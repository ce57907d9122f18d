#include "ui/shortcuts_overlay.h"

#include <gtest/gtest.h>

TEST(ShortcutsOverlay, TableHasTenSectionsAndFiftyOneRows) {
    const std::vector<ShortcutSection>& sections = ShortcutRows();
    ASSERT_EQ(sections.size(), 10u);
    size_t rows = 0;
    for (const ShortcutSection& s : sections) rows += s.rows.size();
    EXPECT_EQ(rows, 51u);
    EXPECT_STREQ(sections.front().title, L"翻页");
    EXPECT_STREQ(sections.back().title, L"幻灯片播放");
    EXPECT_STREQ(sections[8].rows[1].keys, L"F1 / ?");
}

TEST(ShortcutsOverlay, KeysSplitAtSpacedSlashes) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"Ctrl+滚轮 / + / -", {L"Ctrl+滚轮", L"+", L"-"}},
        {L"Ctrl+[ / Ctrl+]", {L"Ctrl+[", L"Ctrl+]"}},
        {L"1 ~ 5", {L"1 ~ 5"}},
        {L"a/b", {L"a/b"}},  // only " / " separates
        {L"", {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitKeys(c.text), c.parts) << c.text;
}

TEST(ShortcutsOverlay, ColumnsFollowTheWindowWidth) {
    struct Case {
        double width;
        bool english;
        float columnWidth;
        int columns;
        float panelWidth;
    } cases[] = {
        {647, false, 0, 1, 599},
        {648, false, 0, 2, 600},
        {947, false, 0, 2, 899},
        {948, false, 0, 3, 900},
        {2000, false, 0, 3, 1040},
        // English: the panel grows to fit three wide columns, up to the window - 48...
        {2000, true, 400, 3, 1312},
        // ...and uses fewer columns when they do not fit.
        {1000, true, 400, 2, 952},
        {700, true, 400, 1, 652},
        {2000, true, 100, 3, 1040},  // short texts keep the usual panel
    };
    for (const Case& c : cases) {
        ShortcutsPanel p = LayoutShortcutsPanel(c.width, 1000, 1, c.english, c.columnWidth);
        EXPECT_EQ(p.columns, c.columns) << c.width << " " << c.english;
        EXPECT_FLOAT_EQ(p.panel.right - p.panel.left, c.panelWidth) << c.width << " " << c.english;
        EXPECT_FLOAT_EQ(p.panel.left, static_cast<float>(c.width - c.panelWidth) / 2) << c.width;
    }
    // Scale 2: 1296 px is 648 DIP, two columns.
    EXPECT_EQ(LayoutShortcutsPanel(1296, 2000, 2, false, 0).columns, 2);
    EXPECT_EQ(LayoutShortcutsPanel(1294, 2000, 2, false, 0).columns, 1);
}

TEST(ShortcutsOverlay, SectionsGoToTheLowestColumnLeftmostOnATie) {
    std::vector<float> heights;
    std::vector<int> columns = AssignShortcutColumns({138, 198, 198, 198, 198, 288, 288, 228, 138, 138}, 3, &heights);
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(heights, (std::vector<float>{762, 624, 624}));
    // The real table at scale 1 gives the same heights; the panel holds the
    // tallest column plus its header and margins, within the window.
    ShortcutsPanel p = LayoutShortcutsPanel(2000, 1000, 1, false, 0);
    EXPECT_FLOAT_EQ(p.contentHeight, 762);
    EXPECT_FLOAT_EQ(p.panel.bottom - p.panel.top, 24 + 36 + 16 + 762 + 20);
    EXPECT_FLOAT_EQ(LayoutShortcutsPanel(2000, 600, 1, false, 0).panel.bottom -
                        LayoutShortcutsPanel(2000, 600, 1, false, 0).panel.top,
                    552);
    EXPECT_EQ(AssignShortcutColumns({10, 20}, 0).size(), 2u);  // never fewer than one column
}

TEST(ShortcutsOverlay, ScrollStopsEightDipBelowTheContentAndNamesTheCutEdges) {
    struct Case {
        double scroll;
        float content, clip, scale;
        double offset;
        bool cutTop, cutBottom;
    } cases[] = {
        {-5, 762, 500, 1, 0, false, true},
        {100, 762, 500, 1, 100, true, true},
        {1000, 762, 500, 1, 270, true, false},  // the last section's end shows, 8 DIP above the edge
        {1000, 762, 500, 2, 278, true, false},
        {50, 300, 500, 1, 0, false, false},  // content fits: no hint
    };
    for (const Case& c : cases) {
        ScrollView v = ClampShortcutScroll(c.scroll, c.content, c.clip, c.scale);
        EXPECT_DOUBLE_EQ(v.offset, c.offset) << c.scroll << " " << c.content;
        EXPECT_EQ(v.cutTop, c.cutTop) << c.scroll << " " << c.content;
        EXPECT_EQ(v.cutBottom, c.cutBottom) << c.scroll << " " << c.content;
    }
}
