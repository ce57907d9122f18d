// Scrolling a card menu whose rows do not fit the room the window leaves it:
// the rows live in content coordinates (0 at the first row's top) and the
// panel shows the part between the offset and offset + viewport. Pure
// functions of numbers, so the rules are tested without a window.
#pragma once

#include <vector>

struct MenuRowSpan {
    float top = 0;
    float bottom = 0;
};

// The offset kept between 0 and the largest useful offset (0 when the rows fit).
float ClampMenuScroll(float offset, float contentHeight, float viewportHeight);
// The offset that shows the whole row with the least movement; unchanged when
// it is already in view. A row taller than the viewport shows its top.
float ScrollToShowRow(float offset, MenuRowSpan row, float contentHeight, float viewportHeight);

// Rows [first, end) that have some part inside the viewport.
struct MenuRowWindow {
    int first = 0;
    int end = 0;
};
MenuRowWindow VisibleMenuRows(const std::vector<MenuRowSpan>& rows, float offset, float viewportHeight);
