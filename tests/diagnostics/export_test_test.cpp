// The aspect check of "--exporttest": a render that failed or came out empty
// never passes it, whatever the other one gave.
#include <gtest/gtest.h>

#include "diagnostics/export_test.h"

TEST(ExportTestAspect, PassesOnlyWhenBothRendersGaveAPictureOfTheSameShape) {
    struct Case {
        bool shrunkOk;
        uint32_t sw, sh;
        bool fullOk;
        uint32_t fw, fh;
        bool pass;
    } cases[] = {
        {true, 640, 427, true, 6000, 4000, true},   // within 0.01 of 3:2
        {true, 640, 480, true, 4000, 3000, true},   // exactly 4:3
        {true, 640, 480, true, 6000, 4000, false},
        {false, 0, 0, false, 0, 0, false},          // a missing photo: nothing rendered
        {true, 0, 0, true, 0, 0, false},            // rendered, but no size could be read
        {true, 640, 427, false, 0, 0, false},
        {false, 640, 427, true, 6000, 4000, false},
        {true, 640, 0, true, 6000, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShrunkKeepsAspect(c.shrunkOk, c.sw, c.sh, c.fullOk, c.fw, c.fh), c.pass)
            << c.sw << "x" << c.sh << (c.shrunkOk ? "" : " failed") << " against " << c.fw << "x" << c.fh
            << (c.fullOk ? "" : " failed");
    }
}
