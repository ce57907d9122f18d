// The shortcuts overlay: a card-like panel listing every keyboard shortcut in
// one to three columns, opened by F1 and closed by Esc, F1, Enter, "/" or a
// press outside it. It only displays the keys; the key map, the edit panel and
// the library handle them. UI thread only. The panel and column layout are
// pure functions below.
#pragma once

#include <windows.h>
#include <d2d1.h>

#include <string>
#include <vector>

#include "ui/scroll_edges.h"

struct ShortcutRow {
    const wchar_t* label;
    const wchar_t* keys;  // several keys separated by " / "
};
struct ShortcutSection {
    const wchar_t* title;
    std::vector<ShortcutRow> rows;
};
// Ten sections in display order; texts are translation keys.
const std::vector<ShortcutSection>& ShortcutRows();

void ToggleShortcutsOverlay();
void CloseShortcutsOverlay();
// Open, also while closing.
bool IsShortcutsOverlayOpen();
bool IsShortcutsOverlayClosing();
// The overlay's share of the main window's input (after the card's).
bool ShortcutsOverlayHandleInput(UINT msg, WPARAM wParam, LPARAM lParam);
void PaintShortcutsOverlay(double width, double height);
// One animation step: ends a finished closing fade; true while it needs frames.
bool ShortcutsOverlayAnimationStep(double nowMs);
// Panel for the client size; columns out.
D2D1_RECT_F LayoutShortcutsOverlay(double width, double height, int& columns);
// Widest column the current language's texts need, cached per display scale.
float ShortcutColumnWidth();

// --- Pure seams ---

std::vector<std::wstring> SplitKeys(const std::wstring& text);

struct ShortcutsPanel {
    D2D1_RECT_F panel{};
    int columns = 1;
    float contentHeight = 0;
};
// columnWidth matters only in English, where the texts may need fewer columns
// or a wider panel.
ShortcutsPanel LayoutShortcutsPanel(double width, double height, float scale, bool english, float columnWidth);
// Column of each section: the first of the lowest columns at its turn.
// sectionHeights are in pixels; heights out holds the final column heights.
std::vector<int> AssignShortcutColumns(const std::vector<float>& sectionHeights, int columns,
                                       std::vector<float>* heights = nullptr);
// Scroll offset kept within the content: 0 up to 8 DIP below the last section;
// with the edges that cut sections off.
ScrollView ClampShortcutScroll(double scroll, float contentHeight, float clipHeight, float scale);
