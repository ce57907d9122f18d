/*
 * Checks ClampScrollView, which clamps a scroll offset and reports the largest allowed offset and
 * whether content is cut off above or below the view.
 */
#include "ui/scroll_edges.h"

#include <gtest/gtest.h>

namespace {

// The tail lengthens the range past the content: 495 of content plus an 8 tail in a 500 view gives
// a largest offset of 3, while a 0.25 overshoot still counts as not cut at the bottom.
TEST(ScrollEdges, OffsetStaysWithinTheContentAndNamesTheCutEdges) {
    struct Case {
        const char* what;
        double offset, content, visible, tail;
        double clamped, maxOffset;
        bool cutTop, cutBottom;
    } cases[] = {
        {"fits", 40, 300, 500, 0, 0, 0, false, false},
        {"exactly fits", 0, 500, 500, 0, 0, 0, false, false},
        {"a rounding over", 0, 500.25, 500, 0, 0, 0.25, false, false},
        {"at the start", 0, 900, 500, 0, 0, 400, false, true},
        {"above the start", -30, 900, 500, 0, 0, 400, false, true},
        {"in the middle", 150, 900, 500, 0, 150, 400, true, true},
        {"at the end", 400, 900, 500, 0, 400, 400, true, false},
        {"past the end", 5000, 900, 500, 0, 400, 400, true, false},
        {"end with a tail", 5000, 900, 500, 8, 408, 408, true, false},
        {"the tail alone adds a little scroll", 50, 495, 500, 8, 3, 3, true, false},
        {"no room at all", 100, 900, 0, 0, 100, 900, true, true},
    };
    for (const Case& c : cases) {
        ScrollView v = ClampScrollView(c.offset, c.content, c.visible, c.tail);
        EXPECT_DOUBLE_EQ(v.offset, c.clamped) << c.what;
        EXPECT_DOUBLE_EQ(v.maxOffset, c.maxOffset) << c.what;
        EXPECT_EQ(v.cutTop, c.cutTop) << c.what;
        EXPECT_EQ(v.cutBottom, c.cutBottom) << c.what;
    }
}

}  // namespace
