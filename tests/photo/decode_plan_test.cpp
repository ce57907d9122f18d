#include "photo/decode_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using S = DecodeSource;

DecodeRequest Request(uint32_t frameW, uint32_t frameH, uint32_t boxW, uint32_t boxH, bool full, DecodeMode mode,
                      int orientation = 1, int turns = 0) {
    // Plenty of memory: no cap unless a case lowers it.
    return {{frameW, frameH}, boxW, boxH, full, mode, orientation, turns, 64ull << 30};
}

// Which sources each mode tries, in order, and which unreduced frames take turns.
TEST(PlanDecode, SourcesAndTheHugeDecodeLockByModeAndSize) {
    struct Case {
        const char* name;
        DecodeRequest request;
        std::vector<DecodeSource> sources;
        bool lock;
        bool readFileData;
    };
    const Case cases[] = {
        {"quick preview of a camera photo", Request(6000, 4000, 1920, 1080, false, DecodeMode::Preview),
         {S::Preview, S::Reduced, S::ReducedProvisional}, false, true},
        {"sharp: the frame's own pixels", Request(6000, 4000, 1920, 1080, false, DecodeMode::Sharp),
         {S::Reduced}, false, true},
        {"exact: the frame's own pixels", Request(6000, 4000, 1920, 1080, false, DecodeMode::Exact),
         {S::Reduced}, false, true},
        {"thumbnail: embedded first, no file data", Request(4000, 3000, 160, 160, false, DecodeMode::Thumbnail),
         {S::Thumbnail, S::Preview, S::Reduced, S::ReducedProvisional}, false, false},
        {"small thumbnail frame: no preview", Request(2000, 1500, 160, 160, false, DecodeMode::Thumbnail),
         {S::Thumbnail, S::Reduced, S::ReducedProvisional}, false, false},
        {"full request: preview only, never reduced", Request(6000, 4000, 6000, 6000, true, DecodeMode::Full),
         {S::Preview}, false, true},
        {"full request of a huge frame waits its turn", Request(8000, 6000, 8000, 8000, true, DecodeMode::Full),
         {S::Preview}, true, true},
        {"4,000,000 px: no preview", Request(2000, 2000, 1920, 1080, false, DecodeMode::Preview),
         {S::Reduced, S::ReducedProvisional}, false, true},
        {"just over: preview", Request(2001, 2000, 1920, 1080, false, DecodeMode::Preview),
         {S::Preview, S::Reduced, S::ReducedProvisional}, false, true},
        {"fits the box: nothing to reduce", Request(300, 200, 1920, 1080, false, DecodeMode::Preview), {}, false,
         true},
        {"no box: nothing to reduce", Request(1200, 800, 0, 400, false, DecodeMode::Sharp), {}, false, true},
        {"40,000,000 px: no lock", Request(8000, 5000, 0, 0, false, DecodeMode::Exact), {}, false, true},
        {"just over: lock", Request(8001, 5000, 0, 0, false, DecodeMode::Exact), {}, true, true},
        {"huge, reducible: lock only if the reduction fails",
         Request(8000, 6000, 400, 300, false, DecodeMode::Sharp), {S::Reduced}, true, true},
        {"huge thumbnail never locks", Request(8000, 6000, 0, 0, false, DecodeMode::Thumbnail),
         {S::Thumbnail, S::Preview}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodePlan plan = PlanDecode(c.request);
        EXPECT_EQ(plan.sources, c.sources);
        EXPECT_EQ(plan.lockUnreducedFrame, c.lock);
        EXPECT_EQ(plan.readFileData, c.readFileData);
        EXPECT_EQ(plan.exactColor, c.request.mode == DecodeMode::Exact);
    }
}

// The geometry: the box turns with a transposed frame, a full request's box is
// lowered to the memory budget, the preview threshold and the provisional target.
TEST(PlanDecode, GeometryThresholdsAndTurns) {
    {
        // Orientation 6 transposes: box 1080 x 1920 in frame coordinates, target 1080 x 720.
        DecodePlan plan = PlanDecode(Request(6000, 4000, 1920, 1080, false, DecodeMode::Preview, 6));
        EXPECT_EQ(plan.shown, (Size32{4000, 6000}));
        EXPECT_EQ(plan.box, (Size32{1080, 1920}));
        EXPECT_EQ(plan.target, (Size32{1080, 720}));
        EXPECT_EQ(plan.previewThreshold, 972u);
        EXPECT_TRUE(plan.provisionalPreview);
        EXPECT_EQ(plan.provisionalTarget, (Size32{864, 576}));
        EXPECT_EQ(plan.orientation, 6);
        EXPECT_EQ(plan.displayTurns, 0);
    }
    {
        // A display quarter turn cancels the odd orientation.
        DecodePlan plan = PlanDecode(Request(6000, 4000, 1920, 1080, false, DecodeMode::Preview, 6, 1));
        EXPECT_EQ(plan.shown, (Size32{6000, 4000}));
        EXPECT_EQ(plan.target, (Size32{1620, 1080}));
        EXPECT_EQ(plan.orientation, 6);
        EXPECT_EQ(plan.displayTurns, 1);
    }
    {
        // Full requests: half the frame width serves; no provisional preview.
        DecodePlan plan = PlanDecode(Request(6000, 4000, 6000, 6000, true, DecodeMode::Preview));
        EXPECT_EQ(plan.previewThreshold, 3000u);
        EXPECT_FALSE(plan.provisionalPreview);
        EXPECT_EQ(plan.target, (Size32{6000, 4000}));
    }
    {
        // 96,000,000 bytes free: a budget of 4,000,000 px for a 100,000,000 px frame, s = 0.2.
        DecodeRequest request = Request(10000, 10000, 10000, 10000, true, DecodeMode::Full);
        request.availableBytes = 96000000;
        DecodePlan plan = PlanDecode(request);
        EXPECT_EQ(plan.box, (Size32{2001, 2001}));
        EXPECT_EQ(plan.target, (Size32{2001, 2001}));
        EXPECT_TRUE(plan.lockUnreducedFrame);  // the lock goes by the frame, not the capped box
        request.fullRequest = false;  // only full requests are capped
        EXPECT_EQ(PlanDecode(request).box, (Size32{10000, 10000}));
    }
}

}  // namespace
