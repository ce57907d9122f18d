/*
 * Checks three pure helpers of a scrolling menu with table-driven cases: clamping an offset into
 * the rows' range, moving the offset just far enough to show a highlighted row, and finding the
 * half-open run of rows touching the viewport.
 */
#include "ui/menu_scroll.h"

#include <gtest/gtest.h>

#include <vector>

// The upper bound is content minus viewport, never below zero; a viewport of -5 gives a bound of
// 500, not 505, so a negative viewport acts as zero.
TEST(MenuScroll, OffsetStaysWithinTheRows) {
    struct Case {
        const char* name;
        float offset, content, viewport, expected;
    } cases[] = {
        {"rows fit: always 0", 40, 100, 200, 0},
        {"negative offset", -30, 500, 200, 0},
        {"inside the range", 120, 500, 200, 120},
        {"past the end stops at content - viewport", 900, 500, 200, 300},
        {"no room at all: the whole content is the range", 900, 500, -5, 500},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ClampMenuScroll(c.offset, c.content, c.viewport), c.expected) << c.name;
    }
}

// The offset moves only as far as needed: a row below the view ends flush with its bottom, so 276
// - 200 gives 76, and a row taller than the view is aligned by its top.
TEST(MenuScroll, HighlightedRowIsKeptInView) {
    struct Case {
        const char* name;
        float offset;
        MenuRowSpan row;
        float expected;
    } cases[] = {
        // 500 of rows in a 200 viewport.
        {"already in view: no movement", 100, {150, 176}, 100},
        {"below the view: its bottom meets the view's bottom", 0, {250, 276}, 76},
        {"above the view: its top meets the view's top", 200, {52, 78}, 52},
        {"partly cut at the bottom", 0, {190, 216}, 16},
        {"partly cut at the top", 100, {90, 116}, 90},
        {"wrap to the first row", 300, {0, 26}, 0},
        {"wrap to the last row", 0, {474, 500}, 300},
        {"taller than the view shows its top", 0, {250, 500}, 250},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ScrollToShowRow(c.offset, c.row, 500, 200), c.expected) << c.name;
    }
}

// first and end form a half-open range: offset 26 with viewport 37 spans 26 to 63, so row 0
// (ending at 26) and row 3 (starting at 63) are both left out, giving 1 to 3.
TEST(MenuScroll, VisibleRowsAreThoseTouchingTheView) {
    // Rows of 26 with a separator of 11 as the third row.
    std::vector<MenuRowSpan> rows{{0, 26}, {26, 52}, {52, 63}, {63, 89}, {89, 115}, {115, 141}};
    struct Case {
        const char* name;
        float offset, viewport;
        int first, end;
    } cases[] = {
        {"top: the cut row counts", 0, 60, 0, 3},
        {"a row ending at the offset is out", 26, 37, 1, 3},
        {"middle, both ends cut", 40, 40, 1, 4},
        {"the end", 100, 41, 4, 6},
        {"everything", 0, 400, 0, 6},
    };
    for (const Case& c : cases) {
        MenuRowWindow w = VisibleMenuRows(rows, c.offset, c.viewport);
        EXPECT_EQ(w.first, c.first) << c.name;
        EXPECT_EQ(w.end, c.end) << c.name;
    }
}
