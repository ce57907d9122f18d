// The straighten ruler's layout: which numbers are drawn (whole or not at
// all) and where the needle stops, for a ruler 248 pixels wide.
#include "edit/panel/straighten_ruler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 7 DIP per character: "-15" is 21 wide, "0" 7.
float Width(int degrees, float dip) { return 7.0f * dip * static_cast<float>(std::to_string(degrees).size()); }

std::vector<int> Labelled(const RulerLayout& layout) {
    std::vector<int> out;
    for (const RulerMark& mark : layout.marks)
        if (mark.labelled) out.push_back(mark.degrees);
    return out;
}

TEST(StraightenRuler, NumbersShowWholeOrNotAndTheNeedleStopsAboveTheOneUnderIt) {
    struct Case {
        const char* name;
        float straight, dip;
        std::vector<int> labelled;
        bool shortNeedle;
    };
    // The clip runs from 16 to 252 DIP, the centre is 134: the number d sits at
    // 134 + (d - straight) * 6 DIP, the needle's margin is 131..137.
    const Case cases[] = {
        {"upright: the 0 under the needle", 0, 1, {-15, 0, 15}, true},
        {"5.2: the -15 would be cut to 5 at the left edge", 5.2f, 1, {0, 15}, false},
        {"-5.2: the same for the 15 at the right edge", -5.2f, 1, {-15, 0}, false},
        {"the -15 just whole at the left edge", 2.9f, 1, {-15, 0, 15}, false},
        {"the -15 a little past it", 2.95f, 1, {0, 15}, false},
        {"the 0 just clear of the needle", 1.2f, 1, {-15, 0, 15}, false},
        {"the 0 touching the needle's margin", 1.0f, 1, {-15, 0, 15}, true},
        {"twice the pixels per DIP, the same picture", 5.2f, 2, {0, 15}, false},
        {"at the far end only the 45 and 30 fit", 40.0f, 1, {30, 45}, false},
        {"at 45 the 45 is under the needle", 45.0f, 1, {30, 45}, true},
    };
    for (const Case& c : cases) {
        const D2D1_RECT_F rect{10 * c.dip, 100 * c.dip, 258 * c.dip, 146 * c.dip};
        const RulerLayout layout =
            LayOutStraightenRuler(rect, c.straight, c.dip, [&](int d) { return Width(d, c.dip); });
        EXPECT_EQ(Labelled(layout), c.labelled) << c.name;
        EXPECT_FLOAT_EQ(layout.needleBottom, c.shortNeedle ? 118 * c.dip : 143 * c.dip) << c.name;
    }
}

TEST(StraightenRuler, TicksShowOnlyInsideTheClipEveryFifthLong) {
    const D2D1_RECT_F rect{0, 0, 248, 46};
    const RulerLayout layout = LayOutStraightenRuler(rect, 5.2f, 1, [](int) { return 14.0f; });
    ASSERT_FALSE(layout.marks.empty());
    // 124 + (d - 5.2) * 6 inside 6..242 (a tick 1 wide may touch the edge): -14 to 24.
    EXPECT_EQ(layout.marks.front().degrees, -14);
    EXPECT_EQ(layout.marks.back().degrees, 24);
    for (const RulerMark& mark : layout.marks) {
        EXPECT_FLOAT_EQ(mark.x, 124 + (mark.degrees - 5.2f) * 6) << mark.degrees;
        EXPECT_EQ(mark.major, mark.degrees % 5 == 0) << mark.degrees;
    }
}

}  // namespace
