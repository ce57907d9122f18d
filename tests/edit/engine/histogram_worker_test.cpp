/*
 * Drives the histogram worker through RequestHistogram, TakeHistogram and CancelHistogram. It uses
 * an injected clock and a test renderer, and watches a window's update region to see when a result
 * was published. A request carries a window, shared pixels, a size and a recipe. Renders after the
 * first are throttled by the injected clock, so tests move time with SetNow. The last test runs
 * the real renderer on its own.
 */
#include "edit/engine/histogram_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/worker_threads.h"
#include "edit/engine/histogram_renderer.h"
#include "edit/engine/recipe_text.h"

namespace {

// Fake time in milliseconds. The test thread writes it while the worker reads it through the
// injected clock and the test renderer, hence the mutex.
double fakeNow = 0;
std::mutex fakeNowMutex;
double FakeNow() {
    std::lock_guard lock(fakeNowMutex);
    return fakeNow;
}
void SetNow(double ms) {
    std::lock_guard lock(fakeNowMutex);
    fakeNow = ms;
}

// Shown, since a hidden window keeps no update region; its first paint is
// taken as done, so only the worker's repaint leaves one.
HWND SmallShownWindow() {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                  10, 10, nullptr, nullptr, nullptr, nullptr);
    if (window) ValidateRect(window, nullptr);
    return window;
}

// One call of the stand-in renderer: what it was asked and when.
struct RenderCall {
    std::wstring recipe;
    double at = 0;
};

// The worker with a stand-in renderer that copies its input (a LUT in the
// recipe turns every byte to 200, so the two sets can be told apart), an
// injected clock and a small window that receives the repaints.
class HistogramWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetNow(1000);
        SetClockForTesting(FakeNow);
        // The test renderer copies its input and records each call's recipe text and time under
        // mutex_, because the worker calls it while the test reads calls_.
        SetHistogramRenderForTesting([this](const uint8_t* pixels, uint32_t w, uint32_t h, const Recipe& recipe,
                                            std::vector<uint8_t>& out, uint32_t& ow, uint32_t& oh) {
            out.assign(pixels, pixels + size_t(w) * h * 4);
            if (!recipe.lut.empty()) std::memset(out.data(), 200, out.size());
            ow = w;
            oh = h;
            std::lock_guard lock(mutex_);
            calls_.push_back({RecipeToString(recipe), FakeNow()});
            return true;
        });
        window_ = SmallShownWindow();
        ASSERT_NE(window_, nullptr);
        // Two opaque BGRA pixels, matching the 2 x 1 size every Request passes.
        pixels_ = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255});
    }
    void TearDown() override {
        // Cancelling and taking any leftover result leaves the worker with nothing waiting before
        // the hooks are reset.
        CancelHistogram();
        HistogramResult leftover;
        TakeHistogram(leftover);
        SetHistogramRenderForTesting({});
        SetClockForTesting(nullptr);
        SetThreadStartRefusedForTesting(false);
        DestroyWindow(window_);
    }

    void Request(const wchar_t* recipe, HWND window = nullptr) {
        RequestHistogram(window ? window : window_, pixels_, 2, 1, ParseRecipe(recipe));
    }
    size_t CallCount() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    std::vector<RenderCall> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits (5 s at most) until the stand-in was called count times.
    bool WaitForCalls(size_t count) {
        return WaitUntil([&] { return CallCount() >= count; });
    }
    // Waits until the worker published and asked window for a repaint, then
    // forgets the repaint.
    bool WaitForRepaint(HWND window = nullptr) {
        HWND w = window ? window : window_;
        // GetUpdateRect reports a region once the worker has invalidated the window. ValidateRect
        // then clears it, so the next wait sees only a new repaint.
        const bool repainted = WaitUntil([&] { return GetUpdateRect(w, nullptr, FALSE) != FALSE; });
        ValidateRect(w, nullptr);
        return repainted;
    }
    template <class Predicate>
    static bool WaitUntil(Predicate done) {
        // Polls every millisecond for up to 5 s. A false return lets an ASSERT fail instead of the
        // test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    HWND window_ = nullptr;
    std::shared_ptr<std::vector<uint8_t>> pixels_;
    std::mutex mutex_;
    std::vector<RenderCall> calls_;
};

TEST_F(HistogramWorkerTest, RendersTheFirstRequestAtOnceAndThenOnlyTheNewestAfter100Ms) {
    Request(L"exp=0.01");
    ASSERT_TRUE(WaitForCalls(1));
    // Nine more requests arrive 5 ms apart, from 1010 to 1050 ms, with exposures 0.015 up to
    // 0.095. All fall within 100 ms of the first render, so they wait and each replaces the last.
    for (int i = 2; i <= 10; ++i) {
        SetNow(1000 + 5 * i);
        Request((L"exp=0.0" + std::to_wstring(i - 1) + L"5").c_str());
    }
    // This repaint belongs to the first result; the clock still reads 1050, so no second render
    // has run.
    ASSERT_TRUE(WaitForRepaint());
    // At 1100 ms, 100 ms after the first render, only the newest waiting request, exp=0.095, is
    // rendered.
    SetNow(1100);
    ASSERT_TRUE(WaitForCalls(2));
    ASSERT_TRUE(WaitForRepaint());
    const std::vector<RenderCall> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].recipe, L"exp=0.01");
    EXPECT_EQ(calls[0].at, 1000);
    EXPECT_EQ(calls[1].recipe, L"exp=0.095");
    EXPECT_GE(calls[1].at, 1100);
}

TEST_F(HistogramWorkerTest, RendersTheBeforeCurveSetOnlyWhenDownstreamStagesChangeSomething) {
    struct Case {
        const wchar_t* recipe;
        size_t renders;
        bool beforeEqualsFinal;
    } cases[] = {
        {L"exp=0.4", 1, true},
        {L"exp=0.4;curve_rgb=0,0;0.5,0.7;1,1;off=curve", 1, true},
        {L"exp=0.4;lut=test.cube;lutamt=0.5", 2, false},
    };
    double now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.recipe, c.recipe + wcslen(c.recipe)));
        const size_t before = CallCount();
        // Each case runs 1000 ms after the last, so throttling never holds it back.
        SetNow(now += 1000);
        Request(c.recipe);
        ASSERT_TRUE(WaitForRepaint());
        HistogramResult result;
        ASSERT_TRUE(TakeHistogram(result));
        const std::vector<RenderCall> calls = Calls();
        ASSERT_EQ(calls.size() - before, c.renders);
        EXPECT_TRUE(result.recipe.SameAs(ParseRecipe(c.recipe)));
        EXPECT_EQ(result.source, pixels_.get());
        ASSERT_TRUE(result.final.valid);
        ASSERT_TRUE(result.beforeCurve.valid);
        EXPECT_EQ(result.width, 2u);
        EXPECT_EQ(result.height, 1u);
        // The before-curve pixels are the input: no LUT reached them.
        EXPECT_EQ(result.beforeCurvePixels, *pixels_);
        // With one render, the before-curve set equals the final set. With the LUT, the test
        // renderer turns the final pixels to 200, so the sets differ.
        EXPECT_EQ(result.beforeCurve.bins == result.final.bins, c.beforeEqualsFinal);
        if (c.renders == 2) {
            // The extra render is the before-curve one, run on a recipe without the LUT.
            EXPECT_EQ(calls.back().recipe.find(L"lut"), std::wstring::npos) << calls.back().recipe;
        }
    }
}

TEST_F(HistogramWorkerTest, HandsOutEachResultOnceAndOnlyTheNewest) {
    Request(L"exp=0.1");
    ASSERT_TRUE(WaitForRepaint());
    SetNow(2000);
    Request(L"exp=0.2");
    ASSERT_TRUE(WaitForRepaint());
    HistogramResult result;
    ASSERT_TRUE(TakeHistogram(result));
    EXPECT_TRUE(result.recipe.SameAs(ParseRecipe(L"exp=0.2")));
    EXPECT_EQ(result.final.pixelCount, 2.0);
    // A taken result is gone, so the second take finds nothing. The exp=0.1 result had already
    // been replaced before the take.
    EXPECT_FALSE(TakeHistogram(result));
}

TEST_F(HistogramWorkerTest, CancelDropsTheWaitingRequestAndALaterRequestStartsAgain) {
    Request(L"exp=0.1");
    ASSERT_TRUE(WaitForCalls(1));
    Request(L"exp=0.2");  // throttled: waits in the slot
    // Cancel empties the waiting slot, so exp=0.2 is never rendered and only two calls appear.
    CancelHistogram();
    EXPECT_FALSE(HistogramRequestWaitingForTesting());
    SetNow(5000);
    Request(L"exp=0.3");
    ASSERT_TRUE(WaitForCalls(2));
    ASSERT_TRUE(WaitForRepaint());
    const std::vector<RenderCall> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].recipe, L"exp=0.3");
}

TEST_F(HistogramWorkerTest, AnEmptyBufferGivesNoResultAndNoRepaint) {
    HWND other = SmallShownWindow();
    ASSERT_NE(other, nullptr);
    // An empty buffer is dropped without a render or a repaint. A second window is used so the
    // later repaint of window_ cannot be mistaken for one.
    RequestHistogram(other, std::make_shared<std::vector<uint8_t>>(), 2, 1, ParseRecipe(L"exp=0.1"));
    ASSERT_TRUE(WaitUntil([] { return !HistogramRequestWaitingForTesting(); }));
    SetNow(2000);
    Request(L"exp=0.2");  // served after the empty job, on the same thread
    ASSERT_TRUE(WaitForRepaint());
    HistogramResult result;
    ASSERT_TRUE(TakeHistogram(result));
    EXPECT_TRUE(result.recipe.SameAs(ParseRecipe(L"exp=0.2")));
    EXPECT_EQ(CallCount(), 1u);
    EXPECT_FALSE(GetUpdateRect(other, nullptr, FALSE));
    DestroyWindow(other);
}

TEST_F(HistogramWorkerTest, ARefusedThreadLeavesNothingPendingAndTheNextRequestTriesAgain) {
    // With thread start refused, the first request is neither rendered nor left waiting, and only
    // exp=0.2 is ever rendered.
    SetThreadStartRefusedForTesting(true);
    Request(L"exp=0.1");
    EXPECT_FALSE(HistogramRequestWaitingForTesting());
    SetThreadStartRefusedForTesting(false);
    Request(L"exp=0.2");
    ASSERT_TRUE(WaitForRepaint());
    const std::vector<RenderCall> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].recipe, L"exp=0.2");
}

// The worker's real renderer on its own device: an unedited picture comes
// back byte for byte, and the uploaded bitmap is reused until it is dropped.
TEST(HistogramRenderer, RendersAnUneditedPictureUnchangedAndUploadsAgainAfterADrop) {
    std::vector<uint8_t> pixels(8 * 4 * 4);
    // 8 x 4 opaque pixels with varied colour bytes, i * 7 cut to 8 bits.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 4 == 3) ? 255 : uint8_t(i * 7);
    HistogramRenderer renderer;
    std::vector<uint8_t> out;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(RenderForHistogram(renderer, pixels.data(), 8, 4, Recipe{}, out, w, h));
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(out, pixels);

    const std::vector<uint8_t> first = pixels;
    // Every blue byte becomes 1, at the same address and size.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 1;
    ASSERT_TRUE(RenderForHistogram(renderer, pixels.data(), 8, 4, Recipe{}, out, w, h));
    EXPECT_EQ(out, first);  // same address and size: the bitmap kept
    DropHistogramSource(renderer);
    // After DropHistogramSource the changed pixels are uploaded and come back as they are.
    ASSERT_TRUE(RenderForHistogram(renderer, pixels.data(), 8, 4, Recipe{}, out, w, h));
    EXPECT_EQ(out, pixels);

    // A null buffer or a zero width fails.
    EXPECT_FALSE(RenderForHistogram(renderer, nullptr, 8, 4, Recipe{}, out, w, h));
    EXPECT_FALSE(RenderForHistogram(renderer, pixels.data(), 0, 4, Recipe{}, out, w, h));
}

}  // namespace
