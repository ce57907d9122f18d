// Card menus: the program's pop-up menus, dark rounded panels drawn inside the
// main window, with check marks, colour swatches, shortcut hints and submenus
// that open on hover. One menu tree at a time. An item's action runs after the
// menus have closed (a toggle item's with the menus still open), so it may show
// another menu or a card. UI thread only. The tree's layout, hit testing and
// keyboard moves are in MenuTree, which takes the client size and the text
// measurement from its caller and can be tested without a window.
// A level taller than the window leaves it keeps 8 DIP from the top and the
// bottom and scrolls its rows instead (wheel, arrow strips, keyboard), so every
// command it offers stays within reach.
#pragma once

#include <windows.h>
#include <d2d1.h>

#include <functional>
#include <string>
#include <vector>

struct CardMenuItem {
    std::wstring label;
    std::wstring shortcut;
    std::function<void()> action;
    bool checked = false;
    bool enabled = true;
    bool separator = true;  // a default item is a separator; builders clear it
    bool toggle = false;    // flips checked, runs the action, keeps the menus open
    D2D1_COLOR_F swatch{0, 0, 0, 0};
    std::vector<CardMenuItem> submenu;
};

// Opens a menu with its top-left corner at the client point, kept inside the window.
void ShowCardMenu(POINT point, std::vector<CardMenuItem> items);
// Opens a menu whose bottom edge lies 4 DIP above the point.
void ShowCardMenuAbove(POINT point, std::vector<CardMenuItem> items);
void CloseAllMenus();
bool IsMenuOpen();
// The menus' share of the main window's input.
bool MenuHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
void PaintMenus();
// True for 150 ms after a root menu was shown.
bool MenuAnimating(double nowMs);

// --- The menu tree, without a window ---

struct MenuLevel {
    std::vector<CardMenuItem> items;
    D2D1_RECT_F rect{};
    std::vector<D2D1_RECT_F> itemRects;
    int hover = -1;
    bool hasSwatch = false;
    // Where the rows show; itemRects lie where the rows are drawn now, moved up
    // by the scroll offset, and only their part inside the view is drawn and hit.
    D2D1_RECT_F view{};
    float scroll = 0;
};

// True when the level's rows are taller than its view.
bool MenuLevelOverflows(const MenuLevel& level);
// Scrolls the rows to the offset, kept within the rows; true when it moved.
bool ScrollMenuLevel(MenuLevel& level, float offset);
// Scrolls so the item's whole row is in view.
void ScrollMenuRowIntoView(MenuLevel& level, int index);

struct MenuMetrics {
    float scale = 1;
    float clientWidth = 0, clientHeight = 0;
    std::function<float(const std::wstring& text)> textWidth;  // slot 2, pixels
};

struct MenuHit {
    bool found = false;
    int level = -1;
    int item = -1;  // -1: a level's margin or a separator
};

// What an input step asks of its caller.
struct MenuOutcome {
    bool handled = false;
    bool repaint = false;
    std::function<void()> run;  // an activated item's action, run after the step
};

MenuLevel LayoutMenuLevel(std::vector<CardMenuItem> items, float x, float y, float parentLeft,
                          const MenuMetrics& metrics);
// Estimated height of a menu of these items, in DIPs.
float EstimatedMenuHeight(const std::vector<CardMenuItem>& items);

class MenuTree {
public:
    std::vector<MenuLevel> levels;

    void Show(int x, int y, std::vector<CardMenuItem> items, const MenuMetrics& metrics);
    bool Empty() const { return levels.empty(); }
    void OpenSubmenu(size_t level, int index, const MenuMetrics& metrics);
    // Closes the menus (unless the item toggles) and hands back its action.
    MenuOutcome ActivateMenuItem(size_t level, int index, const MenuMetrics& metrics);
    MenuHit HitTest(int x, int y) const;
    // Next enabled non-separator item of the deepest level in the direction,
    // wrapping; from no hover, the first (down) or the last (up); scrolled into view.
    void MoveMenuHover(int direction);
    // Points are client pixels, also for WM_MOUSEWHEEL (whose message carries
    // screen pixels: the window's handler converts them).
    MenuOutcome HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, const MenuMetrics& metrics);
};
