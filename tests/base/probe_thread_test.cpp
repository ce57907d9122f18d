// The background probe's thread: a refused start is no error and runs
// nothing, a job that ends is joined, and a job that hangs lets the wait end
// at its deadline and may finish after its owner is gone.
#include "base/probe_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "base/worker_threads.h"

namespace {

using namespace std::chrono_literals;

std::chrono::steady_clock::time_point In(std::chrono::milliseconds span) {
    return std::chrono::steady_clock::now() + span;
}

TEST(ProbeThread, ARefusedThreadRunsNothingAndLeavesNothingToWaitFor) {
    SetThreadStartRefusedForTesting(true);
    ProbeThread probe;
    bool ran = false;
    EXPECT_FALSE(probe.Start([&] { ran = true; }));
    SetThreadStartRefusedForTesting(false);
    EXPECT_FALSE(probe.Start([&] { ran = true; })) << "only the first start counts";
    EXPECT_TRUE(probe.Finish(In(0ms)));
    EXPECT_FALSE(ran);
}

TEST(ProbeThread, AJobThatEndsIsJoined) {
    ProbeThread probe;
    std::atomic<bool> ran{false};
    ASSERT_TRUE(probe.Start([&] { ran = true; }));
    EXPECT_TRUE(probe.Finish(In(60s)));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(probe.Finish(In(0ms))) << "nothing left to wait for";
}

TEST(ProbeThread, AHungJobEndsTheWaitAtItsDeadlineAndFinishesAfterItsOwnerIsGone) {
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
        EXPECT_FALSE(probe.Finish(In(20ms)));
    }
    EXPECT_EQ(done.wait_for(0ms), std::future_status::timeout) << "the wait ended while the job still ran";
    release->set_value();
    EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
}

}  // namespace
