/*
 * The full-screen keyboard shortcuts panel: its table of sections, layout into balanced columns,
 * fade in and out, wheel scrolling and input capture. One static OverlayState holds the open and
 * closing flags, the fade start, the scroll offset and the cached column width. Toggle and close
 * start a 250 ms fade that ShortcutsOverlayAnimationStep finishes on the animation timer. Layout
 * and paint both place sections with the same shortest-column rule, and layout stores the content
 * height that paint then clamps the scroll against.
 */
#include "ui/shortcuts_overlay.h"

#include <windowsx.h>

#include <algorithm>

#include "base/clock.h"
#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "ui/card_menu.h"
#include "ui/draw.h"
#include "ui/scroll_edges.h"
#include "ui/text_formats.h"
#include "ui/ui_hooks.h"
#include "ui/ui_overlay.h"
#include "ui/ui_paint.h"

namespace {

struct OverlayState {
    bool open = false;
    bool closing = false;
    double startMs = 0;
    double scroll = 0;
    float contentHeight = 0;
    float columnWidth = 0;
    // The scale columnWidth was measured at; 0 means not measured yet.
    float columnWidthScale = 0;
};

OverlayState& Overlay() {
    static OverlayState state;
    return state;
}

float SectionHeight(const ShortcutSection& section, float scale) {
    // A 34 DIP heading, 30 per row and a 14 gap below, scaled: three rows give 138 times the
    // scale.
    return (34 + 30 * static_cast<float>(section.rows.size()) + 14) * scale;
}

// While the overlay is open it swallows these mouse and keyboard messages; messages outside the
// set still reach the rest of the window.
bool InOverlayInputSet(UINT msg) {
    switch (msg) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MOUSEWHEEL: case WM_XBUTTONDOWN: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
    case WM_CONTEXTMENU:
        return true;
    default:
        return false;
    }
}

}  // namespace

const std::vector<ShortcutSection>& ShortcutRows() {
    // Titles, labels and keys are source strings passed through Tr when drawn; alternative keys
    // are separated by " / ", which SplitKeys relies on.
    static const std::vector<ShortcutSection> rows = {
        {L"翻页", {{L"下一张", L"→ / 空格 / 滚轮"}, {L"上一张", L"← / Backspace"}, {L"第一张 / 最后一张", L"Home / End"}}},
        {L"缩放",
         {{L"原图 1:1 ↔ 适合屏幕", L"Z / 双击"},
          {L"放大 / 缩小", L"Ctrl+滚轮 / + / -"},
          {L"原图 100%", L"Ctrl+1"},
          {L"适合屏幕", L"Ctrl+0"},
          {L"移动画面", L"按住拖动"}}},
        {L"显示",
         {{L"全屏", L"F / Enter"},
          {L"照片信息", L"I"},
          {L"色彩管理 开 / 关", L"Ctrl+Shift+M"},
          {L"幻灯片播放", L"Ctrl+Enter"},
          {L"向左 / 向右旋转（只改显示）", L"Ctrl+[ / Ctrl+]"}}},
        {L"选片",
         {{L"打星", L"1 ~ 5"},
          {L"色标：红 黄 绿 蓝 紫", L"6 / 7 / 8 / 9 / 0"},
          {L"清除星级", L"右键 → 评分"},
          {L"拒绝 / 取消拒绝", L"X / U"},
          {L"收藏", L"."}}},
        {L"并排对比",
         {{L"进入 / 退出对比", L"C"},
          {L"换右边的候选", L"← / →"},
          {L"选中另一边", L"Tab / 点击"},
          {L"右边换到左边", L"↑"},
          {L"左右互换", L"↓"}}},
        {L"编辑",
         {{L"编辑照片", L"E"},
          {L"按住看原图", L"M"},
          {L"调整 / 滤镜 / 裁剪", L"A / F / C"},
          {L"滑块回到 0", L"双击"},
          {L"按住 Alt：显示裁剪九宫格", L"Alt"},
          {L"撤销 / 重做", L"Ctrl+Z / Ctrl+Shift+Z"},
          {L"完成", L"Enter"},
          {L"放弃更改", L"Esc"}}},
        {L"文件",
         {{L"复制图片", L"Ctrl+C"},
          {L"拷贝编辑", L"Ctrl+Shift+C"},
          {L"粘贴编辑", L"Ctrl+Shift+V"},
          {L"在文件夹中显示", L"Ctrl+E"},
          {L"打开其他照片", L"Ctrl+O"},
          {L"删除（进回收站）", L"Delete"},
          {L"连同名 RAW 一起删", L"Shift+Delete"},
          {L"撤销删除", L"Ctrl+Z"}}},
        {L"图库",
         {{L"打开照片", L"双击 / Enter"},
          {L"多选", L"Ctrl+点击 / Shift+点击 / 拉框"},
          {L"全选", L"Ctrl+A"},
          {L"隐藏 / 取消隐藏", L"Ctrl+L"},
          {L"缩略图大小", L"Ctrl+滚轮 / + / -"},
          {L"看图时回到图库", L"Esc"}}},
        {L"其他", {{L"右键菜单", L"右键 / 菜单键"}, {L"快捷键一览", L"F1 / ?"}, {L"退出 / 返回上一层", L"Esc"}}},
        {L"幻灯片播放", {{L"暂停 / 继续", L"空格"}, {L"上一张 / 下一张", L"← / →"}, {L"退出幻灯片", L"Esc"}}},
    };
    return rows;
}

std::vector<std::wstring> SplitKeys(const std::wstring& text) {
    std::vector<std::wstring> parts;
    const std::wstring separator = L" / ";
    size_t start = 0;
    // "F / Enter" gives {"F", "Enter"}; text without the separator, such as "1 ~ 5", stays one
    // part, and an empty text gives one empty part.
    for (size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<int> AssignShortcutColumns(const std::vector<float>& sectionHeights, int columns,
                                       std::vector<float>* heightsOut) {
    columns = std::max(columns, 1);
    std::vector<float> heights(static_cast<size_t>(columns), 0.0f);
    std::vector<int> assignment;
    for (float h : sectionHeights) {
        // Each section goes to the currently shortest column; min_element takes the first of equal
        // columns, so ties go left to right.
        size_t lowest = static_cast<size_t>(std::min_element(heights.begin(), heights.end()) - heights.begin());
        assignment.push_back(static_cast<int>(lowest));
        heights[lowest] += h;
    }
    if (heightsOut) *heightsOut = heights;
    return assignment;
}

ShortcutsPanel LayoutShortcutsPanel(double w, double h, float scale, bool english, float columnWidth) {
    auto dp = [scale](float v) { return v * scale; };
    ShortcutsPanel out;
    float width = static_cast<float>(w), height = static_cast<float>(h);
    float pw = std::min(dp(1040), width - dp(48));
    // The width is at most 1040 DIP and 48 less than the window; 900 or more gives three columns,
    // 600 or more two.
    int n = pw >= dp(900) ? 3 : pw >= dp(600) ? 2 : 1;
    if (english) {
        // need(c) is both side margins plus the gaps plus c measured columns. At scale 1 with
        // three columns of 340 it is 1132, so a 1040 panel widens to 1132 if the window allows it.
        auto need = [&](int c) { return dp(56) + (c - 1) * dp(28) + c * columnWidth; };
        if (pw < need(n)) pw = std::min(need(n), width - dp(48));
        while (n > 1 && pw < need(n)) --n;
    }
    std::vector<float> sections;
    for (const ShortcutSection& section : ShortcutRows()) sections.push_back(SectionHeight(section, scale));
    std::vector<float> heights;
    AssignShortcutColumns(sections, n, &heights);
    // The tallest column is the content height; heights always has at least one entry because
    // columns is at least 1.
    out.contentHeight = *std::max_element(heights.begin(), heights.end());
    // Title margin, title, gap, content and bottom margin, capped 48 DIP short of the window
    // height.
    float ph = std::min(dp(24) + dp(36) + dp(16) + out.contentHeight + dp(20), height - dp(48));
    pw = std::max(pw, 0.0f);
    ph = std::max(ph, 0.0f);
    // The panel is centred; a window too small for the margins gives a zero-sized panel at its
    // centre.
    float left = (width - pw) / 2, top = (height - ph) / 2;
    out.panel = D2D1::RectF(left, top, left + pw, top + ph);
    out.columns = n;
    return out;
}

ScrollView ClampShortcutScroll(double scroll, float contentHeight, float clipHeight, float scale) {
    // The tail leaves 8 DIP of space below the last section at full scroll.
    return ClampScrollView(scroll, contentHeight, clipHeight, 8.0 * scale);
}

float ShortcutColumnWidth() {
    OverlayState& s = Overlay();
    float scale = CurrentUiHost().scale;
    // Measuring every row is slow, so the width is kept until the display scale changes.
    if (s.columnWidthScale == scale && s.columnWidthScale != 0) return s.columnWidth;
    float widest = 0;
    for (const ShortcutSection& section : ShortcutRows()) {
        widest = std::max(widest, MeasureSlotTextWidth(Tr(section.title), 5));
        for (const ShortcutRow& row : section.rows) {
            // Same sums PaintShortcutsOverlay uses: the label, a 4 DIP gap and 8 more; each key
            // adds its text, 14 of cap padding and a 6 gap.
            float w = MeasureSlotTextWidth(Tr(row.label), 2) + Dp(4) + Dp(8);
            for (const std::wstring& part : SplitKeys(Tr(row.keys))) {
                w += MeasureSlotTextWidth(part, 4) + Dp(14) + Dp(6);
            }
            widest = std::max(widest, w);
        }
    }
    s.columnWidth = widest;
    s.columnWidthScale = scale;
    return widest;
}

D2D1_RECT_F LayoutShortcutsOverlay(double width, double height, int& columns) {
    bool english = UiEnglish();
    // Measured column widths matter only for English, whose texts are longer; otherwise 0 is
    // passed and unused.
    ShortcutsPanel layout =
        LayoutShortcutsPanel(width, height, CurrentUiHost().scale, english, english ? ShortcutColumnWidth() : 0);
    // The content height is stored here as a side effect; paint relies on calling this layout
    // before it clamps the scroll.
    Overlay().contentHeight = layout.contentHeight;
    columns = layout.columns;
    return layout.panel;
}

void ToggleShortcutsOverlay() {
    OverlayState& s = Overlay();
    // A second toggle while fully open starts the close fade instead of closing at once.
    if (s.open && !s.closing) {
        s.closing = true;
        s.startMs = NowMs();
        TheUiHooks().startAnimationTimer();
        return;
    }
    // Reached when closed or while closing: opening again restarts the fade from zero with the
    // scroll at the top, after dropping pointer capture and closing open menus.
    ReleaseUiPointer();
    CloseAllMenus();
    s.open = true;
    s.closing = false;
    s.scroll = 0;
    s.startMs = NowMs();
    TheUiHooks().startAnimationTimer();
    InvalidateMain();
}

void CloseShortcutsOverlay() {
    OverlayState& s = Overlay();
    // Nothing happens when already closed or closing, so repeated close requests do not restart
    // the fade.
    if (!s.open || s.closing) return;
    s.closing = true;
    s.startMs = NowMs();
    TheUiHooks().startAnimationTimer();
}

bool IsShortcutsOverlayOpen() { return Overlay().open; }
bool IsShortcutsOverlayClosing() { return Overlay().open && Overlay().closing; }

bool ShortcutsOverlayAnimationStep(double nowMs) {
    OverlayState& s = Overlay();
    if (!s.open) return false;
    // True keeps the timer running for the 250 ms fade.
    if (nowMs - s.startMs < 250) return true;
    if (s.closing) {
        // At the end of a close the overlay is cleared and true is returned once more so the
        // cleared frame is painted; after an open completes it returns false.
        s.open = false;
        s.closing = false;
        return true;
    }
    return false;
}

bool ShortcutsOverlayHandleInput(UINT msg, WPARAM wParam, LPARAM lParam) {
    OverlayState& s = Overlay();
    if (!s.open || !InOverlayInputSet(msg)) return false;
    // During the close fade every message in the set is eaten without effect.
    if (s.closing) return true;
    switch (msg) {
    case WM_KEYDOWN:
        // VK_OEM_2 is the slash and question mark key on US layouts, matching the "F1 / ?" row.
        if (wParam == VK_ESCAPE || wParam == VK_F1 || wParam == VK_RETURN || wParam == VK_OEM_2) {
            CloseShortcutsOverlay();
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        SIZE client = ClientSize();
        int columns = 1;
        // The panel is laid out again from the client size so the hit test matches what was
        // painted.
        D2D1_RECT_F panel = LayoutShortcutsOverlay(client.cx, client.cy, columns);
        if (!RectContains(panel.left, panel.top, panel.right, panel.bottom, GET_X_LPARAM(lParam),
                          GET_Y_LPARAM(lParam))) {
            CloseShortcutsOverlay();
        }
        return true;
    }
    case WM_MOUSEWHEEL:
        // One 120-unit notch moves 60 DIP, and turning the wheel away lowers the offset; overshoot
        // is clamped at the next paint.
        s.scroll -= Dp(60) * GET_WHEEL_DELTA_WPARAM(wParam) / 120.0;
        InvalidateMain();
        return true;
    default:
        return true;
    }
}

void PaintShortcutsOverlay(double width, double height) {
    OverlayState& s = Overlay();
    if (!s.open) return;
    float p = FadeProgress(s.startMs, s.closing);
    int n = 1;
    D2D1_RECT_F panel = LayoutShortcutsOverlay(width, height, n);
    DrawCardBackdrop(width, height, panel, p);
    float x0 = panel.left + Dp(28);
    float cw = panel.right - panel.left - Dp(56);
    D2D1_RECT_F titleRect = D2D1::RectF(x0, panel.top + Dp(24), x0 + cw, panel.top + Dp(60));
    DrawTextLine(Tr(L"快捷键"), GetTextFormat(0), titleRect, p, White(1));
    // Drawn into the same rectangle as the title with another format, at 45 percent of the fade.
    DrawTextLine(Tr(L"Esc 或再按 F1 关闭"), GetTextFormat(7), titleRect, 0.45f * p, White(1));

    D2D1_RECT_F clip = D2D1::RectF(panel.left + Dp(12), panel.top + Dp(76), panel.right - Dp(12), panel.bottom - Dp(12));
    const ScrollView view = ClampShortcutScroll(s.scroll, s.contentHeight, clip.bottom - clip.top, CurrentUiHost().scale);
    // Writing the clamped offset back keeps wheel overshoot from piling up beyond the ends.
    s.scroll = view.offset;
    {
        ScopedClip scoped(clip);
        // Column width after subtracting the 28 DIP gaps between n columns.
        float colw = (cw - (n - 1) * Dp(28)) / n;
        std::vector<float> heights(static_cast<size_t>(n), 0.0f);
        for (const ShortcutSection& section : ShortcutRows()) {
            size_t c = static_cast<size_t>(std::min_element(heights.begin(), heights.end()) - heights.begin());
            float x = x0 + c * (colw + Dp(28));
            float y = clip.top + heights[c] - static_cast<float>(s.scroll);
            DrawTextInRect(Tr(section.title), 5, D2D1::RectF(x, y + Dp(8), x + colw, y + Dp(30)), 0.5f * p, White(1));
            float ry = y + Dp(34);
            for (const ShortcutRow& row : section.rows) {
                float k = x + colw;
                std::vector<std::wstring> parts = SplitKeys(Tr(row.keys));
                // Keys are laid out right to left from the column's right edge, so the last key
                // sits against the edge and the label fills what is left.
                for (size_t i = parts.size(); i-- > 0;) {
                    float kw = MeasureSlotTextWidth(parts[i], 4);
                    D2D1_RECT_F cap =
                        D2D1::RectF(k - kw - Dp(14), ry + Dp(15) - Dp(11), k, ry + Dp(15) + Dp(11));
                    FillRounded(cap, Dp(5), White(0.1f * p));
                    DrawTextInRect(parts[i], 4, D2D1::RectF(cap.left + Dp(7), cap.top, k, cap.bottom), 0.9f * p,
                                   White(1));
                    k = cap.left - Dp(6);
                }
                DrawTextInRect(Tr(row.label), 2, D2D1::RectF(x, ry, k - Dp(4), ry + Dp(30)), p, White(1));
                ry += Dp(30);
            }
            // Adding the same SectionHeight that layout used keeps paint's column choice identical
            // to AssignShortcutColumns.
            heights[c] += SectionHeight(section, CurrentUiHost().scale);
        }
    }
    // Without the hint the window's last sections would look like the end of the list.
    DrawScrollEdgeHints(clip, view.cutTop, view.cutBottom, kPanelDark, p);
    ResetTransform();
}
