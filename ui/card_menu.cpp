/*
 * Lays out, steers and paints cascading pop-up menus drawn inside the main window. A MenuTree
 * holds a stack of levels: Show lays out the root and OpenSubmenu adds each deeper level beside
 * its parent row, so the vector's back is always the deepest open submenu. LayoutMenuLevel sizes
 * each level from its text widths and keeps it 8 DIPs inside the client area; a level too tall for
 * that room scrolls its rows between two arrow strips. Window messages go through
 * MenuHandleMessage into MenuTree::HandleMessage, which changes the tree and returns a
 * MenuOutcome; Finish then asks for a repaint and runs the chosen action. One static MenuState
 * holds the tree and its opening time, and PaintMenus draws it.
 */
#include "ui/card_menu.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/clock.h"
#include "ui/draw.h"
#include "ui/menu_scroll.h"
#include "ui/scroll_edges.h"
#include "ui/text_formats.h"
#include "ui/ui_hooks.h"
#include "ui/ui_overlay.h"
#include "ui/ui_paint.h"

namespace {

// The menus shown on the main window, plus the time they were shown, which drives the 150 ms
// opening animation in MenuAnimating.
struct MenuState {
    MenuTree tree;
    double startMs = 0;
};

MenuState& Menus() {
    static MenuState state;
    return state;
}

// Rebuilt on every call from the current client size and host scale. Labels and shortcuts are both
// measured with text slot 2.
MenuMetrics RealMetrics() {
    SIZE client = ClientSize();
    MenuMetrics m;
    m.scale = CurrentUiHost().scale;
    m.clientWidth = static_cast<float>(client.cx);
    m.clientHeight = static_cast<float>(client.cy);
    m.textWidth = [](const std::wstring& text) { return MeasureSlotTextWidth(text, 2); };
    return m;
}

bool Inside(const D2D1_RECT_F& r, int x, int y) { return RectContains(r.left, r.top, r.right, r.bottom, x, y); }

bool Selectable(const CardMenuItem& item) { return !item.separator && item.enabled; }

// The scroll arrows' strip at each end of an overflowing level, in DIPs.
constexpr float kArrowStrip = 14;
// One wheel notch scrolls three rows.
constexpr float kWheelRows = 3;
// Height of a non-separator row in DIPs, also the step of an arrow-strip press and of one wheel
// row; separators are 11.
constexpr float kRowHeight = 26;

// Scrolling shifts every row by the same amount, so this span does not change with scroll; an
// empty level gives 0.
float ContentHeight(const MenuLevel& level) {
    if (level.itemRects.empty()) return 0;
    return level.itemRects.back().bottom - level.itemRects.front().top;
}

float ViewHeight(const MenuLevel& level) { return std::max(0.0f, level.view.bottom - level.view.top); }

MenuRowSpan ContentRow(const MenuLevel& level, size_t index) {
    float origin = level.view.top - level.scroll;
    return {level.itemRects[index].top - origin, level.itemRects[index].bottom - origin};
}

// Runs after the tree has been updated (non-toggle items have already closed every level), so an
// action may open a new menu without the tree being changed afterwards.
void Finish(const MenuOutcome& outcome) {
    if (outcome.repaint) InvalidateMain();
    if (outcome.run) outcome.run();
}

}  // namespace

// Unscaled DIPs: 5 of padding at top and bottom, 26 per row, 11 per separator. Three rows and a
// separator give 10 + 78 + 11 = 99.
float EstimatedMenuHeight(const std::vector<CardMenuItem>& items) {
    float e = 2 * 5;
    for (const CardMenuItem& item : items) e += item.separator ? 11 : 26;
    return e;
}

// Width is 32 DIPs of check-mark and margin room, 16 more for a swatch column, the widest label,
// 28 plus the widest shortcut, 26 for a submenu chevron and 18 at the end, never under 180. At
// scale 1, a 100 px label alone gives 150, so the level is 180 wide. Without textWidth the text
// widths count as 0.
MenuLevel LayoutMenuLevel(std::vector<CardMenuItem> items, float x, float y, float parentLeft,
                          const MenuMetrics& m) {
    auto dp = [&m](float v) { return v * m.scale; };
    MenuLevel level;
    float lw = 0, hw = 0;
    bool sub = false;
    for (const CardMenuItem& item : items) {
        if (item.separator) continue;
        if (m.textWidth) {
            lw = std::max(lw, m.textWidth(item.label));
            if (!item.shortcut.empty()) hw = std::max(hw, m.textWidth(item.shortcut));
        }
        sub |= !item.submenu.empty();
        level.hasSwatch |= item.swatch.a > 0;
    }
    float W = std::max(dp(32) + (level.hasSwatch ? dp(16) : 0) + lw + (hw > 0 ? dp(28) + hw : 0) +
                           (sub ? dp(26) : 0) + dp(18),
                       dp(180));
    float H = dp(EstimatedMenuHeight(items));
    float cw = m.clientWidth, ch = m.clientHeight;
    // Crossing the right margin, a submenu (parentLeft >= 0) flips to the left of its parent,
    // overlapping it by 3 DIPs, while the root is pushed left to end at the margin. The later
    // clamp to the left margin wins for levels wider than the client.
    if (x + W > cw - dp(8)) x = parentLeft >= 0 ? parentLeft + dp(3) - W : cw - dp(8) - W;
    // Taller than the room between the 8 DIP margins: the level takes all of
    // that room and its rows scroll between two arrow strips.
    float room = ch - dp(16);
    bool overflow = H > room;
    // At least two arrow strips tall, so the view between them never turns negative.
    if (overflow) H = std::max(room, dp(2 * kArrowStrip));
    // Moved up to clear the bottom margin, but never above the top margin.
    if (y + H > ch - dp(8)) y = std::max(ch - dp(8) - H, dp(8));
    x = std::max(x, dp(8));
    level.rect = D2D1::RectF(x, y, x + W, y + H);
    // The view is inset 5 DIPs at the sides and, vertically, by an arrow strip when overflowing or
    // by the 5 DIP padding otherwise. Its bottom never rises above its top.
    float pad = dp(overflow ? kArrowStrip : 5);
    level.view = D2D1::RectF(x + dp(5), y + pad, x + W - dp(5), std::max(y + pad, y + H - pad));
    float top = y + pad;
    // Rows are stacked down from the view's top in screen coordinates, as if unscrolled;
    // ScrollMenuLevel moves them later.
    for (const CardMenuItem& item : items) {
        float h = dp(item.separator ? 11 : 26);
        level.itemRects.push_back(D2D1::RectF(x + dp(5), top, x + W - dp(5), top + h));
        top += h;
    }
    level.items = std::move(items);
    return level;
}

// Half a pixel of slack keeps rounding in the scaled heights from counting as overflow.
bool MenuLevelOverflows(const MenuLevel& level) { return ContentHeight(level) > ViewHeight(level) + 0.5f; }

// Moves every row rect by the clamped change, so itemRects stay in screen coordinates at all
// times. A false result means nothing moved, and callers then keep submenus open and skip their
// own follow-up.
bool ScrollMenuLevel(MenuLevel& level, float offset) {
    float next = ClampMenuScroll(offset, ContentHeight(level), ViewHeight(level));
    float moved = next - level.scroll;
    if (moved == 0) return false;
    for (D2D1_RECT_F& r : level.itemRects) {
        r.top -= moved;
        r.bottom -= moved;
    }
    level.scroll = next;
    return true;
}

// Indexes out of range are ignored.
void ScrollMenuRowIntoView(MenuLevel& level, int index) {
    if (index < 0 || index >= static_cast<int>(level.itemRects.size())) return;
    ScrollMenuLevel(level, ScrollToShowRow(level.scroll, ContentRow(level, static_cast<size_t>(index)),
                                           ContentHeight(level), ViewHeight(level)));
}

// Replaces any open levels. A parentLeft of -1 marks the root, whose right-edge overflow shifts it
// instead of flipping it.
void MenuTree::Show(int x, int y, std::vector<CardMenuItem> items, const MenuMetrics& metrics) {
    levels.clear();
    levels.push_back(LayoutMenuLevel(std::move(items), static_cast<float>(x), static_cast<float>(y), -1, metrics));
}

// The levels deeper than level are cut before the item is checked, so hovering a plain row also
// closes a sibling's submenu. The child overlaps the parent's right edge by 3 DIPs and starts 5
// DIPs above the row, so its first row, below 5 DIPs of padding, lines up with that row.
void MenuTree::OpenSubmenu(size_t level, int index, const MenuMetrics& metrics) {
    if (level >= levels.size()) return;
    levels.resize(level + 1);
    const MenuLevel& parent = levels[level];
    if (index < 0 || index >= static_cast<int>(parent.items.size())) return;
    const CardMenuItem& item = parent.items[static_cast<size_t>(index)];
    if (item.submenu.empty() || !item.enabled || item.separator) return;
    float scale = metrics.scale;
    MenuLevel child = LayoutMenuLevel(item.submenu, parent.rect.right - 3 * scale,
                                      parent.itemRects[static_cast<size_t>(index)].top - 5 * scale,
                                      parent.rect.left, metrics);
    levels.push_back(std::move(child));
}

// Always reports handled, even for a bad index or an unselectable row. A submenu row opens its
// level with hover on row 0. A toggle flips its check and stays open; any other item closes every
// level.
MenuOutcome MenuTree::ActivateMenuItem(size_t level, int index, const MenuMetrics& metrics) {
    MenuOutcome outcome;
    outcome.handled = true;
    if (level >= levels.size() || index < 0 || index >= static_cast<int>(levels[level].items.size())) return outcome;
    CardMenuItem& item = levels[level].items[static_cast<size_t>(index)];
    if (!Selectable(item)) return outcome;
    if (!item.submenu.empty()) {
        OpenSubmenu(level, index, metrics);
        if (levels.size() > level + 1) levels[level + 1].hover = 0;
        outcome.repaint = true;
        return outcome;
    }
    // Copied before levels.clear() destroys the item it belongs to.
    outcome.run = item.action;
    outcome.repaint = true;
    if (item.toggle) {
        item.checked = !item.checked;
    } else {
        levels.clear();
    }
    return outcome;
}

// Searches deepest first, so a submenu overlapping its parent wins. A point inside a level but in
// an arrow strip or padding reports the level with no row; separators are never hit.
MenuHit MenuTree::HitTest(int x, int y) const {
    MenuHit hit;
    for (size_t i = levels.size(); i-- > 0;) {
        const MenuLevel& level = levels[i];
        if (!Inside(level.rect, x, y)) continue;
        hit.found = true;
        hit.level = static_cast<int>(i);
        // A row scrolled under an arrow strip is out of reach there.
        if (!Inside(level.view, x, y)) return hit;
        for (size_t j = 0; j < level.itemRects.size(); ++j) {
            if (!level.items[j].separator && Inside(level.itemRects[j], x, y)) hit.item = static_cast<int>(j);
        }
        return hit;
    }
    return hit;
}

// Works on the deepest level only, wrapping and skipping separators and disabled rows. With no
// hover, down starts at the first row and up at the last. After n tries a level with nothing
// selectable keeps its hover; with 4 rows and hover 3, down lands on 0.
void MenuTree::MoveMenuHover(int direction) {
    if (levels.empty()) return;
    MenuLevel& level = levels.back();
    int n = static_cast<int>(level.items.size());
    int h = level.hover;
    for (int step = 0; step < n; ++step) {
        if (h < 0 || h >= n) h = direction < 0 ? n - 1 : 0;
        else h = (h + direction + n) % n;
        if (Selectable(level.items[static_cast<size_t>(h)])) {
            level.hover = h;
            ScrollMenuRowIntoView(level, h);
            return;
        }
    }
}

MenuOutcome MenuTree::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, const MenuMetrics& metrics) {
    MenuOutcome outcome;
    if (levels.empty()) return outcome;
    // Read for every message, but meaningful only for mouse ones; the caller has already turned
    // wheel coordinates into client ones.
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    size_t deepest = levels.size() - 1;
    switch (msg) {
    case WM_KEYDOWN:
        outcome.handled = true;
        switch (wParam) {
        case VK_RETURN:
        case VK_SPACE:
            return ActivateMenuItem(deepest, levels[deepest].hover, metrics);
        case VK_ESCAPE:
        case VK_LEFT:
            // Esc and Left close the deepest submenu. At the root only Esc closes the menu; Left
            // just repaints.
            if (levels.size() >= 2) levels.pop_back();
            else if (wParam == VK_ESCAPE) levels.clear();
            outcome.repaint = true;
            break;
        case VK_UP:
            MoveMenuHover(-1);
            outcome.repaint = true;
            break;
        case VK_DOWN:
            MoveMenuHover(+1);
            outcome.repaint = true;
            break;
        // Right opens only the hovered row's submenu; ActivateMenuItem still refuses disabled
        // rows.
        case VK_RIGHT: {
            int hover = levels[deepest].hover;
            if (hover >= 0 && hover < static_cast<int>(levels[deepest].items.size()) &&
                !levels[deepest].items[static_cast<size_t>(hover)].submenu.empty()) {
                return ActivateMenuItem(deepest, hover, metrics);
            }
            break;
        }
        default:
            break;
        }
        return outcome;
    // Swallowed so they do not reach the window underneath while a menu is open.
    case WM_KEYUP: case WM_CHAR: case WM_CONTEXTMENU: case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_XBUTTONDOWN:
        outcome.handled = true;
        return outcome;
    case WM_MOUSEMOVE: {
        outcome.handled = true;
        MenuHit hit = HitTest(x, y);
        if (hit.found) {
            MenuLevel& level = levels[static_cast<size_t>(hit.level)];
            // A new row under the pointer opens its submenu or, through the cut in OpenSubmenu,
            // closes the previous one. Moving onto a gap changes hover without calling
            // OpenSubmenu, so open submenus stay; moving outside every level changes nothing.
            if (hit.item != level.hover) {
                level.hover = hit.item;
                if (hit.item >= 0) OpenSubmenu(static_cast<size_t>(hit.level), hit.item, metrics);
                outcome.repaint = true;
            }
        }
        return outcome;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: {
        MenuHit hit = HitTest(x, y);
        if (hit.found) {
            if (hit.item >= 0) return ActivateMenuItem(static_cast<size_t>(hit.level), hit.item, metrics);
            outcome.handled = true;
            // A press on an arrow strip scrolls one row that way.
            MenuLevel& level = levels[static_cast<size_t>(hit.level)];
            float step = kRowHeight * metrics.scale;
            // Only presses in the strips above or below the view scroll. Presses on separators or
            // side padding do nothing but are still consumed.
            float by = y < level.view.top ? -step : y >= level.view.bottom ? step : 0;
            if (by != 0 && ScrollMenuLevel(level, level.scroll + by)) {
                // Deeper levels hung on rows that have now moved, so they close.
                levels.resize(static_cast<size_t>(hit.level) + 1);
                outcome.repaint = true;
            }
            return outcome;
        }
        // A press outside every level closes all menus and is consumed.
        levels.clear();
        outcome.handled = true;
        outcome.repaint = true;
        return outcome;
    }
    case WM_MOUSEWHEEL: {
        outcome.handled = true;
        outcome.repaint = true;
        MenuHit hit = HitTest(x, y);
        // The wheel outside the menus, or over a level that cannot scroll, closes all menus.
        if (!hit.found || !MenuLevelOverflows(levels[static_cast<size_t>(hit.level)])) {
            levels.clear();
            return outcome;
        }
        // Over a level that overflows the wheel scrolls it; its submenus hung
        // on rows that have moved, so they close.
        size_t at = static_cast<size_t>(hit.level);
        // One notch is WHEEL_DELTA; a positive delta scrolls toward the top. At scale 1.5 one
        // notch moves 3 x 26 x 1.5 = 117 px.
        float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        if (ScrollMenuLevel(levels[at], levels[at].scroll - notches * kWheelRows * kRowHeight * metrics.scale)) {
            levels.resize(at + 1);
            // A different row now lies under the pointer.
            levels[at].hover = HitTest(x, y).item;
        }
        return outcome;
    }
    default:
        return outcome;
    }
}

// --- The menus on the main window ---

void ShowCardMenu(POINT point, std::vector<CardMenuItem> items) {
    // An empty list shows nothing. The start time and the animation timer drive the fade-in.
    if (items.empty()) return;
    ReleaseUiPointer();
    MenuState& s = Menus();
    s.tree.Show(point.x, point.y, std::move(items), RealMetrics());
    s.startMs = NowMs();
    TheUiHooks().startAnimationTimer();
    InvalidateMain();
}

// Places the menu so its estimated bottom sits 4 DIPs above the point, not below the top of the
// client. The estimate ignores the clamping and overflow that LayoutMenuLevel applies. Three rows
// at scale 1 give 88, so a point at y 300 opens the menu at 208.
void ShowCardMenuAbove(POINT point, std::vector<CardMenuItem> items) {
    float e = Dp(EstimatedMenuHeight(items));
    int y = static_cast<int>(std::max(0.0f, static_cast<float>(point.y) - e - Dp(4)));
    ShowCardMenu(POINT{point.x, y}, std::move(items));
}

void CloseAllMenus() {
    MenuState& s = Menus();
    if (s.tree.Empty()) return;
    s.tree.levels.clear();
    InvalidateMain();
}

bool IsMenuOpen() { return !Menus().tree.Empty(); }

bool MenuAnimating(double nowMs) { return IsMenuOpen() && nowMs - Menus().startMs < 150; }

// Returns false with no menu open, leaving the message to the window.
bool MenuHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    MenuState& s = Menus();
    if (s.tree.Empty()) return false;
    if (msg == WM_MOUSEMOVE) {
        TheUiHooks().pointerMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    }
    // Wheel messages carry screen coordinates; hit testing needs client ones.
    if (msg == WM_MOUSEWHEEL) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (HWND window = CurrentUiHost().window) ScreenToClient(window, &p);
        lParam = MAKELPARAM(p.x, p.y);
    }
    MenuOutcome outcome = s.tree.HandleMessage(msg, wParam, lParam, RealMetrics());
    Finish(outcome);
    return outcome.handled;
}

namespace {

// From the left: a check mark 8 to 18 DIPs in, an optional swatch column at 24 and then the label.
// From the right: a 10 DIP margin, the submenu chevron and the shortcut. Alpha is 0.3 when
// disabled, 1 when hovered and 0.9 otherwise.
void PaintMenuRow(const MenuLevel& level, size_t i) {
    const CardMenuItem& item = level.items[i];
    const D2D1_RECT_F& ir = level.itemRects[i];
    float cy = (ir.top + ir.bottom) / 2;
    if (item.separator) {
        FillRect(D2D1::RectF(ir.left + Dp(5), cy, ir.right - Dp(5), cy + Dp(1)), White(0.10f));
        return;
    }
    // Mouse hover can rest on a disabled row, since HitTest skips only separators, but such a row
    // gets no highlight.
    bool hovered = static_cast<int>(i) == level.hover && item.enabled;
    if (hovered) FillRounded(ir, Dp(5), kAccentBlue);
    float a = !item.enabled ? 0.3f : hovered ? 1.0f : 0.9f;
    if (item.checked) {
        D2D1_POINT_2F p0{ir.left + Dp(8), cy}, p1{ir.left + Dp(11.5f), cy + Dp(3.5f)},
            p2{ir.left + Dp(18), cy - Dp(3.5f)};
        StrokeLine(p0, p1, White(a), Dp(1.6f));
        StrokeLine(p1, p2, White(a), Dp(1.6f));
    }
    float tr = ir.right - Dp(10);
    if (!item.submenu.empty()) {
        float t = tr - Dp(3), h = Dp(1.75f);
        // Hovered, the chevron's 0.55 x 1.8 comes to about 0.99.
        D2D1_COLOR_F chevron = White(0.55f * (hovered ? 1.8f : a));
        StrokeLine({t - h, cy - Dp(3.5f)}, {t + h, cy}, chevron, Dp(1.5f));
        StrokeLine({t + h, cy}, {t - h, cy + Dp(3.5f)}, chevron, Dp(1.5f));
        tr -= Dp(18);
    }
    if (!item.shortcut.empty()) {
        DrawTextLine(item.shortcut, GetTextFormat(17), D2D1::RectF(ir.left, ir.top, tr, ir.bottom),
                     hovered ? 1.0f : 0.5f * a, White(1));
    }
    float ll = ir.left + Dp(24);
    if (level.hasSwatch) {
        if (item.swatch.a > 0) {
            D2D1_COLOR_F fill = item.swatch;
            fill.a *= a;
            FillCircle({ll + Dp(5), cy}, Dp(4.5f), fill);
            StrokeCircle({ll + Dp(5), cy}, Dp(4.5f), White(0.25f * a), Dp(1));
        }
        ll += Dp(16);
    }
    DrawTextLine(item.label, GetTextFormat(2), D2D1::RectF(ll, ir.top, tr, ir.bottom), a, White(1));
}

// Where rows continue beyond a cut edge: the rows fade into the panel there and
// a small chevron in the arrow strip points the way.
void PaintScrollCues(const MenuLevel& level) {
    if (!MenuLevelOverflows(level)) return;
    const D2D1_RECT_F& v = level.view;
    const D2D1_COLOR_F panel{0.157f, 0.157f, 0.157f, 1};
    float cx = (v.left + v.right) / 2, h = Dp(4), band = Dp(3);
    auto fade = [&](float edge, float inward) {
        for (int i = 0; i < 4; ++i) {
            float a = edge + inward * band * static_cast<float>(i), b = a + inward * band;
            D2D1_COLOR_F c = panel;
            c.a = 0.8f - 0.2f * static_cast<float>(i);
            FillRect(D2D1::RectF(v.left, std::min(a, b), v.right, std::max(a, b)), c);
        }
    };
    if (level.scroll > 0.5f) {
        fade(v.top, 1);
        DrawScrollChevron(cx, (level.rect.top + v.top) / 2, h, false, White(0.7f));
    }
    // Safe to read: an overflowing level always has rows, since an empty one has content height 0.
    float contentBottom = level.itemRects.back().bottom;
    if (contentBottom > v.bottom + 0.5f) {
        fade(v.bottom, -1);
        DrawScrollChevron(cx, (v.bottom + level.rect.bottom) / 2, h, true, White(0.7f));
    }
}

}  // namespace

// Levels are painted in order, so each submenu covers its parent. The shadow is four rounded rects
// shifted 4 DIPs down and widening by 4, 9, 14 and 19 DIPs; each adds 9% black, so it darkens near
// the panel. The two outlines straddle the edge: dark outside, faint light inside.
void PaintMenus() {
    const MenuTree& tree = Menus().tree;
    if (tree.Empty()) return;
    float r = Dp(8);
    for (const MenuLevel& level : tree.levels) {
        const D2D1_RECT_F& R = level.rect;
        for (int i = 0; i < 4; ++i) {
            float s = Dp(5.0f * i + 4);
            FillRounded(D2D1::RectF(R.left - s / 2, R.top + Dp(4), R.right + s / 2, R.bottom + Dp(4) + s), r + s / 2,
                        D2D1::ColorF(0, 0, 0, 0.09f));
        }
        DrawFrostedBackdrop(R, r, D2D1::ColorF(0.157f, 0.157f, 0.157f, 0.75f), Dp(10), 1);
        float half = Dp(0.5f);
        StrokeRounded(D2D1::RectF(R.left - half, R.top - half, R.right + half, R.bottom + half), r + half,
                      D2D1::ColorF(0, 0, 0, 0.5f), Dp(1));
        StrokeRounded(D2D1::RectF(R.left + half, R.top + half, R.right - half, R.bottom - half), r - half,
                      White(0.12f), Dp(1));
        std::vector<MenuRowSpan> rows;
        for (size_t i = 0; i < level.itemRects.size(); ++i) rows.push_back(ContentRow(level, i));
        // Only rows that meet the view are painted, under a clip that cuts rows half under an
        // arrow strip. The scroll cues come after the clip so they can draw in the strips.
        MenuRowWindow shown = VisibleMenuRows(rows, level.scroll, ViewHeight(level));
        {
            ScopedClip clip(level.view);
            for (int i = shown.first; i < shown.end; ++i) PaintMenuRow(level, static_cast<size_t>(i));
        }
        PaintScrollCues(level);
    }
}

