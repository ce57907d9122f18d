#include "ui/card_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An 800 x 600 client at scale 1, ten pixels per character.
MenuMetrics FakeMetrics() {
    MenuMetrics m;
    m.scale = 1;
    m.clientWidth = 800;
    m.clientHeight = 600;
    m.textWidth = [](const std::wstring& text) { return 10.0f * static_cast<float>(text.size()); };
    return m;
}

CardMenuItem Item(const wchar_t* label, bool enabled = true, std::function<void()> action = {}) {
    CardMenuItem item;
    item.label = label;
    item.enabled = enabled;
    item.separator = false;
    item.action = std::move(action);
    return item;
}

CardMenuItem WithSubmenu(const wchar_t* label) {
    CardMenuItem item = Item(label);
    item.submenu = {Item(L"A"), Item(L"B")};
    return item;
}

// Open, Copy (Ctrl+C), separator, More >.
std::vector<CardMenuItem> SampleItems() {
    CardMenuItem copy = Item(L"Copy");
    copy.shortcut = L"Ctrl+C";
    return {Item(L"Open"), copy, CardMenuItem(), WithSubmenu(L"More")};
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace

TEST(CardMenu, DefaultItemIsASeparator) {
    CardMenuItem item;
    EXPECT_TRUE(item.separator);
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.toggle);
    EXPECT_EQ(item.swatch.a, 0);
}

TEST(CardMenu, LevelSizeAndItemRows) {
    MenuLevel level = LayoutMenuLevel(SampleItems(), 100, 100, -1, FakeMetrics());
    // 32 + 40 (label) + 28 + 60 (hint) + 26 (submenu) + 18 = 204; 10 + 26 + 26 + 11 + 26 = 99.
    EXPECT_FLOAT_EQ(level.rect.left, 100);
    EXPECT_FLOAT_EQ(level.rect.right, 304);
    EXPECT_FLOAT_EQ(level.rect.bottom, 199);
    ASSERT_EQ(level.itemRects.size(), 4u);
    EXPECT_FLOAT_EQ(level.itemRects[0].left, 105);
    EXPECT_FLOAT_EQ(level.itemRects[0].top, 105);
    EXPECT_FLOAT_EQ(level.itemRects[0].right, 299);
    EXPECT_FLOAT_EQ(level.itemRects[2].top, 157);
    EXPECT_FLOAT_EQ(level.itemRects[2].bottom, 168);
    EXPECT_FLOAT_EQ(level.itemRects[3].bottom, 194);
    EXPECT_EQ(level.hover, -1);
    EXPECT_FALSE(level.hasSwatch);

    // Narrow items get the 180 minimum; a swatch adds 16.
    std::vector<CardMenuItem> small{Item(L"A")};
    EXPECT_FLOAT_EQ(LayoutMenuLevel(small, 0, 0, -1, FakeMetrics()).rect.right -
                        LayoutMenuLevel(small, 0, 0, -1, FakeMetrics()).rect.left,
                    180);
    std::vector<CardMenuItem> colours{Item(L"0123456789012345")};
    colours[0].swatch = {1, 0, 0, 1};
    MenuLevel swatched = LayoutMenuLevel(colours, 10, 10, -1, FakeMetrics());
    EXPECT_TRUE(swatched.hasSwatch);
    EXPECT_FLOAT_EQ(swatched.rect.right - swatched.rect.left, 32 + 16 + 160 + 18);
}

TEST(CardMenu, LevelsFitInsideTheWindow) {
    std::vector<CardMenuItem> tall(30, Item(L"Row"));
    struct Case {
        const char* name;
        std::vector<CardMenuItem> items;
        float x, y;
        float left, top;
    } cases[] = {
        {"room enough", SampleItems(), 100, 100, 100, 100},
        {"right edge: ends 8 inside", SampleItems(), 700, 100, 588, 100},
        {"bottom edge: moves up", SampleItems(), 100, 550, 100, 493},
        {"taller than the window: 8 from the top", tall, 100, 300, 100, 8},
        {"left of the window", SampleItems(), -50, 100, 8, 100},
    };
    for (const Case& c : cases) {
        MenuLevel level = LayoutMenuLevel(c.items, c.x, c.y, -1, FakeMetrics());
        EXPECT_FLOAT_EQ(level.rect.left, c.left) << c.name;
        EXPECT_FLOAT_EQ(level.rect.top, c.top) << c.name;
    }
}

TEST(CardMenu, SubmenuOpensRightOrLeftOfItsParent) {
    MenuTree tree;
    tree.Show(100, 100, SampleItems(), FakeMetrics());
    tree.OpenSubmenu(0, 3, FakeMetrics());
    ASSERT_EQ(tree.levels.size(), 2u);
    EXPECT_FLOAT_EQ(tree.levels[1].rect.left, 304 - 3);  // overlaps the parent by 3
    EXPECT_FLOAT_EQ(tree.levels[1].rect.top, 168 - 5);

    // At the right edge the root is moved to 588 and the submenu opens to its left.
    tree.Show(700, 100, SampleItems(), FakeMetrics());
    tree.OpenSubmenu(0, 3, FakeMetrics());
    ASSERT_EQ(tree.levels.size(), 2u);
    EXPECT_FLOAT_EQ(tree.levels[1].rect.right, 588 + 3);
    EXPECT_FLOAT_EQ(tree.levels[1].rect.left, 588 + 3 - 180);

    // Items without a submenu, and disabled ones, open nothing but close deeper levels.
    tree.OpenSubmenu(0, 0, FakeMetrics());
    EXPECT_EQ(tree.levels.size(), 1u);
    tree.levels[0].items[3].enabled = false;
    tree.OpenSubmenu(0, 3, FakeMetrics());
    EXPECT_EQ(tree.levels.size(), 1u);
}

TEST(CardMenu, KeyboardSkipsDisabledItemsAndWraps) {
    // A (disabled), B, separator, C, D (disabled)
    std::vector<CardMenuItem> items{Item(L"A", false), Item(L"B"), CardMenuItem(), Item(L"C"), Item(L"D", false)};
    struct Case {
        int from;
        int direction;
        int to;
    } cases[] = {
        {-1, +1, 1}, {1, +1, 3}, {3, +1, 1}, {-1, -1, 3}, {1, -1, 3}, {3, -1, 1},
        {0, +1, 1},  // from a disabled hover
    };
    for (const Case& c : cases) {
        MenuTree tree;
        tree.Show(10, 10, items, FakeMetrics());
        tree.levels[0].hover = c.from;
        tree.MoveMenuHover(c.direction);
        EXPECT_EQ(tree.levels[0].hover, c.to) << c.from << " " << c.direction;
    }
    MenuTree none;
    none.Show(10, 10, {Item(L"X", false), CardMenuItem()}, FakeMetrics());
    none.MoveMenuHover(+1);
    EXPECT_EQ(none.levels[0].hover, -1);
}

TEST(CardMenu, KeysOpenAndCloseLevels) {
    MenuTree tree;
    MenuMetrics m = FakeMetrics();
    tree.Show(100, 100, SampleItems(), m);
    // Right on an item without a submenu does nothing; Left on the root does nothing.
    tree.levels[0].hover = 0;
    tree.HandleMessage(WM_KEYDOWN, VK_RIGHT, 0, m);
    EXPECT_EQ(tree.levels.size(), 1u);
    tree.HandleMessage(WM_KEYDOWN, VK_LEFT, 0, m);
    EXPECT_EQ(tree.levels.size(), 1u);
    // Right on "More" opens it with its first item selected.
    tree.levels[0].hover = 3;
    EXPECT_TRUE(tree.HandleMessage(WM_KEYDOWN, VK_RIGHT, 0, m).handled);
    ASSERT_EQ(tree.levels.size(), 2u);
    EXPECT_EQ(tree.levels[1].hover, 0);
    // Esc closes one level at a time.
    tree.HandleMessage(WM_KEYDOWN, VK_ESCAPE, 0, m);
    EXPECT_EQ(tree.levels.size(), 1u);
    tree.HandleMessage(WM_KEYDOWN, VK_ESCAPE, 0, m);
    EXPECT_TRUE(tree.Empty());
}

TEST(CardMenu, ActivationClosesFirstAndHandsBackTheAction) {
    MenuMetrics m = FakeMetrics();
    int runs = 0;
    MenuTree tree;
    tree.Show(100, 100, {Item(L"Go", true, [&] { ++runs; })}, m);
    tree.levels[0].hover = 0;
    MenuOutcome out = tree.HandleMessage(WM_KEYDOWN, VK_RETURN, 0, m);
    EXPECT_TRUE(tree.Empty());  // closed before the action runs
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(out.run);
    out.run();
    EXPECT_EQ(runs, 1);

    // A toggle flips its check mark and keeps the menu open.
    CardMenuItem toggle = Item(L"Grid", true, [&] { ++runs; });
    toggle.toggle = true;
    tree.Show(100, 100, {toggle}, m);
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(150, 110), m);
    ASSERT_FALSE(tree.Empty());
    EXPECT_TRUE(tree.levels[0].items[0].checked);
    ASSERT_TRUE(out.run);

    // Disabled items, separators and margins do nothing.
    tree.Show(100, 100, {Item(L"Off", false, [&] { ++runs; }), CardMenuItem()}, m);
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(150, 110), m);
    EXPECT_FALSE(out.run);
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(150, 135), m);
    EXPECT_FALSE(out.run);
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(101, 101), m);
    EXPECT_FALSE(out.run);
    EXPECT_FALSE(tree.Empty());
    EXPECT_TRUE(tree.ActivateMenuItem(0, 7, m).handled);  // out of range: nothing
}

TEST(CardMenu, MouseButtonsHoverAndWheel) {
    MenuMetrics m = FakeMetrics();
    int runs = 0;
    MenuTree tree;
    std::vector<CardMenuItem> items = SampleItems();
    items[0].action = [&] { ++runs; };
    // A right press activates like a left press.
    tree.Show(100, 100, items, m);
    MenuOutcome out = tree.HandleMessage(WM_RBUTTONDOWN, 0, Point(150, 110), m);
    ASSERT_TRUE(out.run);
    EXPECT_TRUE(tree.Empty());
    // Hovering "More" opens its submenu; the margin keeps it; another item closes it.
    tree.Show(100, 100, items, m);
    tree.HandleMessage(WM_MOUSEMOVE, 0, Point(150, 180), m);
    EXPECT_EQ(tree.levels.size(), 2u);
    tree.HandleMessage(WM_MOUSEMOVE, 0, Point(101, 101), m);
    EXPECT_EQ(tree.levels.size(), 2u);
    tree.HandleMessage(WM_MOUSEMOVE, 0, Point(150, 110), m);
    EXPECT_EQ(tree.levels.size(), 1u);
    EXPECT_EQ(tree.levels[0].hover, 0);
    // A click outside every level closes the menus and is handled.
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(600, 500), m);
    EXPECT_TRUE(out.handled);
    EXPECT_TRUE(tree.Empty());
    // The wheel closes all levels.
    tree.Show(100, 100, items, m);
    tree.OpenSubmenu(0, 3, m);
    EXPECT_TRUE(tree.HandleMessage(WM_MOUSEWHEEL, 0, Point(150, 110), m).handled);
    EXPECT_TRUE(tree.Empty());
    // Middle-button and paint messages are not the menus'.
    tree.Show(100, 100, items, m);
    EXPECT_FALSE(tree.HandleMessage(WM_MBUTTONDOWN, 0, Point(150, 110), m).handled);
    EXPECT_FALSE(tree.HandleMessage(WM_PAINT, 0, 0, m).handled);
    EXPECT_EQ(runs, 0);
}

TEST(CardMenu, HitTestPrefersTheDeepestLevel) {
    MenuMetrics m = FakeMetrics();
    MenuTree tree;
    tree.Show(700, 100, SampleItems(), m);  // root at 588..792, submenu at 411..591
    tree.OpenSubmenu(0, 3, m);
    MenuHit hit = tree.HitTest(589, 170);  // where the two overlap: the submenu's margin
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.level, 1);
    EXPECT_EQ(hit.item, -1);
    hit = tree.HitTest(500, 175);
    EXPECT_EQ(hit.level, 1);
    EXPECT_EQ(hit.item, 0);
    hit = tree.HitTest(650, 160);  // the root's separator
    EXPECT_EQ(hit.level, 0);
    EXPECT_EQ(hit.item, -1);
    EXPECT_FALSE(tree.HitTest(10, 10).found);
    EXPECT_FLOAT_EQ(EstimatedMenuHeight(SampleItems()), 99);
}

namespace {

// Thirty rows (790 DIP with the margins) in a 400 high client: the root takes
// 8..392 and shows its rows between two 14 DIP arrow strips, 22..378.
MenuMetrics ShortMetrics() {
    MenuMetrics m = FakeMetrics();
    m.clientHeight = 400;
    return m;
}

std::vector<CardMenuItem> TallItems() {
    std::vector<CardMenuItem> items(30, Item(L"Row"));
    items[29].label = L"Last";
    items[28].submenu = {Item(L"A"), Item(L"B")};
    return items;
}

WPARAM Wheel(int notches) { return MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))); }

}  // namespace

TEST(CardMenu, TallMenuKeepsItsMarginsAndScrolls) {
    MenuMetrics m = ShortMetrics();
    MenuTree tree;
    tree.Show(100, 300, TallItems(), m);
    const MenuLevel& root = tree.levels[0];
    EXPECT_FLOAT_EQ(root.rect.top, 8);
    EXPECT_FLOAT_EQ(root.rect.bottom, 392);
    EXPECT_FLOAT_EQ(root.view.top, 22);
    EXPECT_FLOAT_EQ(root.view.bottom, 378);
    EXPECT_TRUE(MenuLevelOverflows(root));
    EXPECT_FALSE(MenuLevelOverflows(LayoutMenuLevel(SampleItems(), 100, 100, -1, m)));

    // The wheel scrolls instead of closing, three rows a notch, up to the last row.
    MenuOutcome out = tree.HandleMessage(WM_MOUSEWHEEL, Wheel(-1), Point(150, 100), m);
    EXPECT_TRUE(out.handled);
    ASSERT_FALSE(tree.Empty());
    EXPECT_FLOAT_EQ(tree.levels[0].scroll, 78);
    EXPECT_FLOAT_EQ(tree.levels[0].itemRects[0].top, 22 - 78);
    for (int i = 0; i < 20; ++i) tree.HandleMessage(WM_MOUSEWHEEL, Wheel(-1), Point(150, 100), m);
    EXPECT_FLOAT_EQ(tree.levels[0].scroll, 30 * 26 - 356);
    EXPECT_FLOAT_EQ(tree.levels[0].itemRects[29].bottom, 378);

    // The last row is now under the pointer and a click runs it.
    int runs = 0;
    tree.levels[0].items[29].action = [&] { ++runs; };
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(150, 370), m);
    ASSERT_TRUE(out.run);
    out.run();
    EXPECT_EQ(runs, 1);

    // A press on the bottom arrow strip scrolls a row and activates nothing;
    // a row scrolled under the top strip is out of reach there.
    tree.Show(100, 300, TallItems(), m);
    out = tree.HandleMessage(WM_LBUTTONDOWN, 0, Point(150, 385), m);
    EXPECT_FALSE(out.run);
    EXPECT_FLOAT_EQ(tree.levels[0].scroll, 26);
    EXPECT_EQ(tree.HitTest(150, 15).item, -1);
    EXPECT_TRUE(tree.HitTest(150, 15).found);
}

TEST(CardMenu, WheelOverALevelThatFitsClosesAndScrollingClosesSubmenus) {
    MenuMetrics m = ShortMetrics();
    MenuTree tree;
    // The submenu fits: the wheel over it closes everything.
    tree.Show(100, 300, TallItems(), m);
    tree.HandleMessage(WM_KEYDOWN, VK_UP, 0, m);  // Last
    tree.HandleMessage(WM_KEYDOWN, VK_UP, 0, m);  // the row with the submenu
    tree.HandleMessage(WM_KEYDOWN, VK_RIGHT, 0, m);
    ASSERT_EQ(tree.levels.size(), 2u);
    D2D1_RECT_F sub = tree.levels[1].rect;
    tree.HandleMessage(WM_MOUSEWHEEL, Wheel(1), Point(static_cast<int>(sub.left) + 20, static_cast<int>(sub.top) + 10), m);
    EXPECT_TRUE(tree.Empty());
    // Scrolling the root closes its open submenu, which hung on a row that moved.
    tree.Show(100, 300, TallItems(), m);
    tree.HandleMessage(WM_KEYDOWN, VK_UP, 0, m);
    tree.HandleMessage(WM_KEYDOWN, VK_UP, 0, m);
    tree.HandleMessage(WM_KEYDOWN, VK_RIGHT, 0, m);
    ASSERT_EQ(tree.levels.size(), 2u);
    tree.HandleMessage(WM_MOUSEWHEEL, Wheel(1), Point(110, 100), m);
    EXPECT_EQ(tree.levels.size(), 1u);
}

TEST(CardMenu, KeyboardKeepsTheHighlightedRowInView) {
    MenuMetrics m = ShortMetrics();
    MenuTree tree;
    tree.Show(100, 300, TallItems(), m);
    auto inView = [&](int index) {
        const MenuLevel& l = tree.levels[0];
        const D2D1_RECT_F& r = l.itemRects[static_cast<size_t>(index)];
        return r.top >= l.view.top - 0.01f && r.bottom <= l.view.bottom + 0.01f;
    };
    // Up from no highlight wraps to the last row, which scrolls to the end.
    tree.HandleMessage(WM_KEYDOWN, VK_UP, 0, m);
    EXPECT_EQ(tree.levels[0].hover, 29);
    EXPECT_TRUE(inView(29));
    // Down wraps to the first row and back to the top.
    tree.HandleMessage(WM_KEYDOWN, VK_DOWN, 0, m);
    EXPECT_EQ(tree.levels[0].hover, 0);
    EXPECT_FLOAT_EQ(tree.levels[0].scroll, 0);
    // Stepping down past the visible rows follows the highlight.
    for (int i = 0; i < 15; ++i) {
        tree.HandleMessage(WM_KEYDOWN, VK_DOWN, 0, m);
        EXPECT_TRUE(inView(tree.levels[0].hover)) << "row " << tree.levels[0].hover;
    }
    EXPECT_GT(tree.levels[0].scroll, 0);
}
