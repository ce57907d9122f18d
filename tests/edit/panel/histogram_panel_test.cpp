// The adjust tab's histogram in a session without a window: which worker
// results it keeps, and the fade from the heights on screen to the newest.
#include "edit/panel/histogram_panel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "edit/engine/histogram_worker.h"
#include "edit/panel/edit_session.h"
#include "edit/panel/edit_tools.h"
#include "edit/panel/histogram_heights.h"
#include "support/scoped_ui_host.h"
#include "viewer/app_state.h"

namespace {

double fakeNow = 1000;
double FakeClock() { return fakeNow; }

// Every pixel at one level of red, green and blue.
HistogramResult ResultAt(int level, const void* source) {
    HistogramResult r;
    r.source = source;
    r.final.valid = true;
    r.final.pixelCount = 100;
    for (int c = 0; c < 3; ++c) r.final.bins[c][level] = 100;
    return r;
}

std::vector<float> Shown() {
    std::vector<float> out(kHistogramHeights);
    AnimatedHistogram(out.data());
    return out;
}

class HistogramPanelTest : public testing::Test {
protected:
    void SetUp() override {
        SetClockForTesting(FakeClock);
        fakeNow = 1000;
        savedReduced_ = Viewer().reducedMotion;
        Viewer().reducedMotion = false;
        TheEditSession() = EditSession{};
        TheEditSession().editing = true;
    }
    void TearDown() override {
        TheEditSession() = EditSession{};
        Viewer().reducedMotion = savedReduced_;
        SetClockForTesting(nullptr);
    }

    const int buffer_[1] = {0};
    const int olderBuffer_[1] = {0};
    ScopedUiHost host_;
    bool savedReduced_ = false;
};

TEST_F(HistogramPanelTest, TheFirstResultGrowsOutOfTheBaselineIn150Ms) {
    ASSERT_TRUE(AcceptHistogramResult(ResultAt(100, buffer_), buffer_));
    const EditSession& s = TheEditSession();
    EXPECT_TRUE(s.histogramShown);
    EXPECT_EQ(s.histogram.source, buffer_);
    EXPECT_FLOAT_EQ(Shown()[100], 0.0f);
    fakeNow += 75;
    EXPECT_FLOAT_EQ(Shown()[100], 0.47f);
    EXPECT_FLOAT_EQ(Shown()[256 + 101], 0.235f);
    fakeNow += 75;
    EXPECT_FLOAT_EQ(Shown()[512 + 100], 0.94f);
}

TEST_F(HistogramPanelTest, AResultOfAnOlderBufferIsDroppedAndTheHeightsStay) {
    ASSERT_TRUE(AcceptHistogramResult(ResultAt(100, buffer_), buffer_));
    fakeNow += 200;
    EXPECT_FALSE(AcceptHistogramResult(ResultAt(30, olderBuffer_), buffer_));
    EXPECT_FALSE(AcceptHistogramResult(ResultAt(30, nullptr), nullptr));
    EXPECT_EQ(TheEditSession().histogram.source, buffer_);
    EXPECT_FLOAT_EQ(Shown()[100], 0.94f);
    EXPECT_FLOAT_EQ(Shown()[30], 0.0f);
}

TEST_F(HistogramPanelTest, ASecondResultWithin150MsFadesOnFromTheHeightsReached) {
    ASSERT_TRUE(AcceptHistogramResult(ResultAt(100, buffer_), buffer_));
    fakeNow += 75;  // halfway: level 100 stands at 0.47
    ASSERT_TRUE(AcceptHistogramResult(ResultAt(30, buffer_), buffer_));
    EXPECT_FLOAT_EQ(Shown()[100], 0.47f);
    EXPECT_FLOAT_EQ(Shown()[30], 0.0f);
    fakeNow += 75;
    EXPECT_FLOAT_EQ(Shown()[100], 0.235f);
    EXPECT_FLOAT_EQ(Shown()[30], 0.47f);
    fakeNow += 75;
    EXPECT_FLOAT_EQ(Shown()[100], 0.0f);
    EXPECT_FLOAT_EQ(Shown()[30], 0.94f);
}

TEST_F(HistogramPanelTest, ReducedMotionShowsEachResultAtOnce) {
    Viewer().reducedMotion = true;
    ASSERT_TRUE(AcceptHistogramResult(ResultAt(100, buffer_), buffer_));
    EXPECT_FLOAT_EQ(Shown()[100], 0.94f);
    ASSERT_TRUE(AcceptHistogramResult(ResultAt(30, buffer_), buffer_));
    EXPECT_FLOAT_EQ(Shown()[100], 0.0f);
    EXPECT_FLOAT_EQ(Shown()[30], 0.94f);
}

// The worker's render replaced: each render waits until the test lets it
// finish, so a request made meanwhile stays waiting in the slot where the test
// can see it.
struct HeldRender {
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
};

bool WaitFor(const std::atomic<int>& value, int expected) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (value.load() < expected) {
        if (GetTickCount64() > deadline) return false;
        Sleep(1);  // paces the look; the count or the deadline decide
    }
    return true;
}

TEST_F(HistogramPanelTest, TheAdjustTabRequestsOnlyWhenTheRecipeChangedAndKeepsTheResult) {
    SetClockForTesting(nullptr);  // the worker's pacing runs on real time
    auto held = std::make_shared<HeldRender>();
    // Whatever fails, the worker is let go and stopped before the test ends.
    struct StopWorker {
        std::shared_ptr<HeldRender> held;
        ~StopWorker() {
            held->release = true;
            CancelHistogram();
            SetHistogramRenderForTesting({});
        }
    } stop{held};
    SetHistogramRenderForTesting([held](const uint8_t* pixels, uint32_t width, uint32_t height, const Recipe&,
                                        std::vector<uint8_t>& out, uint32_t& outWidth, uint32_t& outHeight) {
        ++held->started;
        while (!held->release.load()) Sleep(1);  // held until the test lets go (its fixture always does)
        out.assign(pixels, pixels + width * height * 4);
        outWidth = width;
        outHeight = height;
        return true;
    });
    EditSession& s = TheEditSession();
    auto copy = std::make_shared<PreviewPixels>();
    copy->width = 2;
    copy->height = 1;
    copy->bgra = {10, 20, 30, 255, 10, 20, 30, 255};
    s.previewPixels = copy;

    RefreshEditHistogram();
    EXPECT_TRUE(s.histogramRequested);
    ASSERT_TRUE(WaitFor(held->started, 1));
    RefreshEditHistogram();  // nothing changed: no request
    EXPECT_FALSE(HistogramRequestWaitingForTesting());
    s.working.sliders[0] = 0.5f;
    RefreshEditHistogram();
    EXPECT_TRUE(HistogramRequestWaitingForTesting());
    EXPECT_TRUE(s.histogramRecipe.SameAs(s.working));
    s.tab = 1;  // the other tabs send nothing
    s.working.sliders[0] = 0.7f;
    RefreshEditHistogram();
    EXPECT_FALSE(s.histogramRecipe.SameAs(s.working));
    s.tab = 0;

    held->release = true;
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!s.histogramShown && GetTickCount64() < deadline) {
        RefreshEditHistogram();
        Sleep(5);  // paces the polls; the shown histogram or the deadline decide
    }
    EXPECT_TRUE(s.histogramShown);
    EXPECT_EQ(s.histogram.source, &copy->bgra);
    EXPECT_EQ(s.histogram.final.bins[kHistogramRed][30], 2);
}

}  // namespace
