/*
 * Scroll arithmetic for a card menu whose rows are kept in content coordinates. Clamping goes
 * through ClampScrollView with no tail.
 */
#include "ui/menu_scroll.h"

#include <algorithm>

#include "ui/scroll_edges.h"

float ClampMenuScroll(float offset, float contentHeight, float viewportHeight) {
    // A negative viewport counts as 0; with 500 of rows in a 200 viewport the offset is held
    // within 0..300.
    return static_cast<float>(ClampScrollView(offset, contentHeight, std::max(0.0f, viewportHeight)).offset);
}

float ScrollToShowRow(float offset, MenuRowSpan row, float contentHeight, float viewportHeight) {
    float viewport = std::max(0.0f, viewportHeight);
    float next = offset;
    // The bottom is fixed first and the top second, so a row taller than the viewport ends with
    // its top in view. With offset 0, viewport 200 and row 250..290 the result is 90.
    if (row.bottom > next + viewport) next = row.bottom - viewport;
    if (row.top < next) next = row.top;
    return ClampMenuScroll(next, contentHeight, viewport);
}

MenuRowWindow VisibleMenuRows(const std::vector<MenuRowSpan>& rows, float offset, float viewportHeight) {
    MenuRowWindow window;
    int n = static_cast<int>(rows.size());
    float bottom = offset + std::max(0.0f, viewportHeight);
    while (window.first < n && rows[static_cast<size_t>(window.first)].bottom <= offset) ++window.first;
    window.end = window.first;
    while (window.end < n && rows[static_cast<size_t>(window.end)].top < bottom) ++window.end;
    return window;
}
