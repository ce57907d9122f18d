#include "app/hud_top_bar.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The bar at 1x with the windowed caption buttons (3 x 46) and an edit button
// whose text is 26 px wide: the toolbar's left edge is width - 384.
float ToolbarLeft(double width) { return LayoutToolbar(width, 1, 138, 26).back().left; }

TopBarWidths Widths(double width, float name, float marks = 0) {
    TopBarWidths w;
    w.toolbarLeft = ToolbarLeft(width);
    w.counter = 50;  // "13 / 16"
    w.name = name;
    w.marks = marks;
    w.ellipsis = 12;
    return w;
}

TEST(TopBarLayout, FillsFromTheRightByPriority) {
    struct Case {
        const char* what;
        double width;
        float marks;
        bool counter;
        bool name;
        bool elided;
        float nameRoom;
    };
    const Case cases[] = {
        {"wide: everything whole", 1280, 60, true, true, false, 732},  // right 880, name at 88
        {"medium: the name elided", 560, 0, true, true, true, 72},
        {"medium with a heart: the marks keep their room", 560, 38, true, true, true, 34},
        {"narrow: the counter alone", 480, 0, true, false, false, 0},
        {"tiny: nothing beside the toolbar", 300, 0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TopBarWidths w = Widths(c.width, 200, c.marks);
        const TopBarLayout bar = LayoutTopBar(w, 1);
        EXPECT_FLOAT_EQ(bar.right, w.toolbarLeft - 16);
        EXPECT_EQ(bar.counter, c.counter);
        EXPECT_EQ(bar.name, c.name);
        if (bar.counter) {
            EXPECT_FLOAT_EQ(bar.counterRect.left, 24);
            EXPECT_LE(bar.counterRect.left + w.counter, bar.right);
        }
        if (!bar.name) continue;
        EXPECT_EQ(bar.elided, c.elided);
        EXPECT_FLOAT_EQ(bar.nameRoom, c.nameRoom);
        EXPECT_FLOAT_EQ(bar.nameLeft, 24 + 50 + 14);  // after the counter
        // Nothing reaches under the toolbar: the name as drawn and its marks end before it.
        EXPECT_LE(bar.nameLeft + std::min(w.name, bar.nameRoom) + w.marks, bar.right + 0.01f);
    }

    // The counter goes only when even it does not fit; then the name would not fit either.
    TopBarWidths justCounter = Widths(0, 200);
    justCounter.toolbarLeft = 16 + 24 + 50;
    EXPECT_TRUE(LayoutTopBar(justCounter, 1).counter);
    justCounter.toolbarLeft -= 1;
    EXPECT_FALSE(LayoutTopBar(justCounter, 1).counter);
    EXPECT_FALSE(LayoutTopBar(justCounter, 1).name);

    // Sizes follow the scale.
    TopBarWidths hiDpi = Widths(0, 400);
    hiDpi.toolbarLeft = 1000;
    hiDpi.counter = 100;
    const TopBarLayout twice = LayoutTopBar(hiDpi, 2);
    EXPECT_FLOAT_EQ(twice.right, 968);
    EXPECT_FLOAT_EQ(twice.counterRect.left, 48);
    EXPECT_FLOAT_EQ(twice.nameLeft, 48 + 100 + 28);
    EXPECT_FLOAT_EQ(twice.counterRect.bottom, 112);

    // A name with room for no more than "…" is left out.
    TopBarWidths cramped = Widths(0, 200);
    cramped.toolbarLeft = 16 + 24 + 50 + 14 + 12;
    EXPECT_TRUE(LayoutTopBar(cramped, 1).counter);
    EXPECT_FALSE(LayoutTopBar(cramped, 1).name);
}

TEST(TopBarLayout, ElisionKeepsTheLongestStartThatFits) {
    auto tenEach = [](const std::wstring& text) { return 10.0f * static_cast<float>(text.size()); };
    EXPECT_EQ(ElideToWidth(L"IMG_1234.jpg", 120, tenEach), L"IMG_1234.jpg");  // fits exactly
    EXPECT_EQ(ElideToWidth(L"IMG_1234.jpg", 119, tenEach), L"IMG_1234.j\x2026");
    EXPECT_EQ(ElideToWidth(L"IMG_1234.jpg", 55, tenEach), L"IMG_\x2026");
    EXPECT_EQ(ElideToWidth(L"IMG_1234.jpg", 20, tenEach), L"I\x2026");
    EXPECT_EQ(ElideToWidth(L"IMG_1234.jpg", 19, tenEach), L"");
    EXPECT_EQ(ElideToWidth(L"", 0, tenEach), L"");
    // A character outside the basic plane stays whole.
    const std::wstring emoji = L"ab\xD83D\xDE00" L"cd.jpg";
    EXPECT_EQ(ElideToWidth(emoji, 40, tenEach), L"ab\x2026");
    EXPECT_EQ(ElideToWidth(emoji, 50, tenEach), L"ab\xD83D\xDE00\x2026");
}

TEST(TopBarLayout, MarksWidthReachesTheLastMark) {
    EXPECT_FLOAT_EQ(TopBarMarksWidth(false, false, 0, 0, 1), 0);
    EXPECT_FLOAT_EQ(TopBarMarksWidth(true, false, 0, 0, 1), 16 + 24);                     // the heart's box
    EXPECT_FLOAT_EQ(TopBarMarksWidth(true, true, 0, 0, 1), 16 + 22 + 10);                 // then the dot
    EXPECT_FLOAT_EQ(TopBarMarksWidth(false, false, 7, 0, 1), 16 + 4 * 16 + 7 + 6.5f);     // five stars
    EXPECT_FLOAT_EQ(TopBarMarksWidth(true, false, -1, 42, 1), 16 + 22 + 42);              // the badge text
    EXPECT_FLOAT_EQ(TopBarMarksWidth(true, false, 0, 0, 2), 2 * (16 + 24));
}

}  // namespace
