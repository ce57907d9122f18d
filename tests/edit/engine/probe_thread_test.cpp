// The background probe's thread: a refused start is no error and runs
// nothing, a job that ends is joined, and a job that hangs lets the wait end
// at its bound and may finish after its owner is gone.
#include "edit/engine/probe_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "base/worker_threads.h"
#include "edit/engine/edited_photo.h"
#include "edit/engine/effect_backend.h"

namespace {

using namespace std::chrono_literals;

struct RefusedThreads {
    RefusedThreads() { SetThreadStartRefusedForTesting(true); }
    ~RefusedThreads() { SetThreadStartRefusedForTesting(false); }
};

TEST(ProbeThread, ARefusedThreadRunsNothingAndLeavesNothingToWaitFor) {
    {
        RefusedThreads refused;
        ProbeThread probe;
        bool ran = false;
        EXPECT_FALSE(probe.Start([&] { ran = true; }));
        SetThreadStartRefusedForTesting(false);
        EXPECT_FALSE(probe.Start([&] { ran = true; })) << "only the first start counts";
        EXPECT_TRUE(probe.Finish(0ms));
        EXPECT_FALSE(ran);
    }
    // The viewer's own probe (this is the test program's one call): refused,
    // it neither throws nor holds the exit, and the backend is still chosen
    // when the first edited photo asks for it.
    {
        RefusedThreads refused;
        EXPECT_FALSE(PrepareEditedPhotoDrawing());
    }
    EXPECT_TRUE(FinishEditedPhotoPreparation(0ms));
    EXPECT_FALSE(ChosenEffectBackend().reason.empty());
}

TEST(ProbeThread, AJobThatEndsIsJoined) {
    ProbeThread probe;
    std::atomic<bool> ran{false};
    ASSERT_TRUE(probe.Start([&] { ran = true; }));
    EXPECT_TRUE(probe.Finish(60s));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(probe.Finish(0ms)) << "nothing left to wait for";
}

TEST(ProbeThread, AHungJobEndsTheWaitAtItsBoundAndFinishesAfterItsOwnerIsGone) {
    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::future<void> done = finished->get_future();
    {
        ProbeThread probe;
        ASSERT_TRUE(probe.Start([released, finished] {
            released.wait();
            finished->set_value();
        }));
        EXPECT_FALSE(probe.Finish(20ms));
    }
    EXPECT_EQ(done.wait_for(0ms), std::future_status::timeout) << "the wait ended while the job still ran";
    release->set_value();
    EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
}

}  // namespace
