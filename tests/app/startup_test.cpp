#include "app/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ui/ui_hooks.h"
#include "library/index/file_tracker.h"
#include "library/window/library_window.h"
#include "viewer/app_state.h"

TEST(Startup, DecodeThreadRule) {
    struct Case {
        unsigned processors;
        bool seekPenalty;
        int expected;
    };
    const Case cases[] = {{0, false, 1}, {1, false, 1}, {2, false, 1}, {3, false, 2},
                          {4, false, 3}, {8, false, 3}, {64, false, 3}, {8, true, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeThreadCount(c.processors, c.seekPenalty), c.expected) << c.processors;
    }
}

TEST(Startup, AbsolutePathRule) {
    EXPECT_EQ(MakeAbsolutePath(L""), L"");
    EXPECT_EQ(MakeAbsolutePath(L"C:\\a\\..\\b.jpg"), L"C:\\b.jpg");
    // An absolute form longer than the buffer keeps the path as given instead of
    // using a buffer the call did not fill.
    std::wstring relative = L"photos\\" + std::wstring(1100, L'd') + L"\\x.jpg";
    EXPECT_EQ(MakeAbsolutePath(relative), relative);
}

TEST(Startup, InstalledHooksGiveTheUiKitTheViewersStateAndEndItsDrags) {
    InstallLayerHooks();
    AppState& app = App();
    const float savedScale = app.dpiScale;
    const int savedX = app.mouseX, savedY = app.mouseY;
    app.dpiScale = 1.75f;
    EXPECT_FLOAT_EQ(CurrentUiHost().scale, 1.75f);
    EXPECT_FLOAT_EQ(Dp(10), 17.5f);
    app.dpiScale = savedScale;

    TheUiHooks().pointerMoved(12, 34);
    EXPECT_EQ(app.mouseX, 12);
    EXPECT_EQ(app.mouseY, 34);
    app.mouseX = savedX;
    app.mouseY = savedY;

    app.dragging = true;
    TheLibraryView().pressed = TheLibraryView().rubberBand = TheLibraryView().scrollbarDragging = true;
    TheUiHooks().endDrags();
    EXPECT_FALSE(app.dragging);
    EXPECT_FALSE(TheLibraryView().pressed);
    EXPECT_FALSE(TheLibraryView().rubberBand);
    EXPECT_FALSE(TheLibraryView().scrollbarDragging);

    // Moved files reach the library's model, not just a repaint.
    EXPECT_EQ(TheTrackerHooks().refreshLibraryIfOpen, &RefreshLibraryIfOpen);
}

namespace {

using namespace std::chrono_literals;

// The exit's wait on a thread of its own: a wait that never ended fails the
// test at the deadline instead of hanging the test program.
std::future<int> WaitAsTheExitDoes(std::shared_ptr<ProbeThread> warmUp, std::chrono::milliseconds bound) {
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> letGo = answer->get_future();
    std::thread([warmUp, answer, bound] {
        answer->set_value(FinishStartupThreads(*warmUp, std::chrono::steady_clock::now() + bound));
    }).detach();
    return letGo;
}

}  // namespace

// A hung graphics driver: the warm-up never returns from making its device,
// and the exit's wait still ends at its deadline, letting the thread go.
TEST(Startup, AWarmUpHungInTheDriverEndsTheExitsWaitAtItsDeadline) {
    auto inDriver = std::make_shared<std::promise<void>>();
    auto driverAnswers = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> entered = inDriver->get_future();
    std::shared_future<void> answered = driverAnswers->get_future().share();
    std::future<void> done = finished->get_future();
    auto warmUp = std::make_shared<ProbeThread>();
    ASSERT_TRUE(warmUp->Start([inDriver, answered, finished] {
        inDriver->set_value();
        answered.wait();
        finished->set_value();
    }));
    ASSERT_EQ(entered.wait_for(60s), std::future_status::ready);

    std::future<int> letGo = WaitAsTheExitDoes(warmUp, 50ms);
    ASSERT_EQ(letGo.wait_for(60s), std::future_status::ready) << "the exit waited past its deadline";
    EXPECT_EQ(letGo.get(), 1) << "the warm-up is let go; the effect probe never started here";
    EXPECT_EQ(done.wait_for(0ms), std::future_status::timeout) << "the wait ended while the warm-up still ran";
    warmUp.reset();  // the exit goes on and its objects go; the thread keeps running
    driverAnswers->set_value();
    EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
}

// A window closed before its first photo: the exit releases the warm-up, which
// then ends without going into the driver at all (here one that would hang).
TEST(Startup, AWarmUpReleasedByTheExitMakesNoDevice) {
    auto warmUp = std::make_shared<ProbeThread>();
    ASSERT_TRUE(warmUp->Start(WarmUpWithHungDriver));
    std::future<int> letGo = WaitAsTheExitDoes(warmUp, 60s);
    ASSERT_EQ(letGo.wait_for(120s), std::future_status::ready);
    EXPECT_EQ(letGo.get(), 0);
}
