#include "viewer/slideshow_timeline.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Slides, decoder and viewer as plain fields; photos in notDecoded are not ready.
struct FakeHost : SlideHost {
    int32_t count = 5;
    int32_t current = 0;
    bool hasCurrent = false;
    int32_t shownPhoto = -1;  // photo of the current slide
    int32_t previousPhoto = -1;
    int32_t staged = -1;
    bool freezeFails = false;
    int freezes = 0;
    std::set<int32_t> notDecoded;
    int32_t ahead = -1;
    double currentClock = 0, previousClock = 0;

    int32_t PhotoCount() const override { return count; }
    int32_t CurrentIndex() const override { return current; }
    bool HasCurrentSlide() const override { return hasCurrent; }
    bool PrepareCurrentSlide() override {
        if (notDecoded.count(current)) return false;
        hasCurrent = true;
        shownPhoto = current;
        return true;
    }
    bool PrepareNextSlide(int32_t index) override {
        if (notDecoded.count(index)) return false;
        staged = index;
        return true;
    }
    bool FreezeCrossfade() override {
        ++freezes;
        if (freezeFails) return false;
        previousPhoto = -2;  // the frozen mix
        return true;
    }
    void ShowStagedSlide(bool frozen) override {
        if (!frozen) previousPhoto = shownPhoto;
        shownPhoto = staged;
        staged = -1;
    }
    void DropStagedSlide() override { staged = -1; }
    void ReleasePreviousSlide() override { previousPhoto = -1; }
    void SetSlideClocks(double c, double p) override {
        currentClock = c;
        previousClock = p;
    }
    void DecodeAhead(int32_t index) override { ahead = index; }
    void MakeCurrent(int32_t index) override { current = index; }
};

// A slideshow started at time 0 on the host's current photo.
struct Show {
    FakeHost host;
    SlideTimeline t;
    double now = 0;
    void Start() { AdvanceTimeline(t, host, 0); }
    void To(double ms) {
        now = ms;
        AdvanceTimeline(t, host, ms);
    }
    // Ticks every 10 ms up to ms.
    void RunTo(double ms) {
        while (now + 10 <= ms) To(now + 10);
        To(ms);
    }
};

TEST(SlideshowTimeline, FirstSlideHoldsSixSecondsLaterOnesSevenAndAHalf) {
    Show r;
    r.host.current = 4;  // the last photo: the show continues with the first
    r.Start();
    EXPECT_EQ(r.host.shownPhoto, 4);
    r.RunTo(5990);
    EXPECT_EQ(r.host.shownPhoto, 4);
    r.RunTo(6000);
    EXPECT_EQ(r.host.shownPhoto, 0);
    EXPECT_EQ(r.host.current, 0);
    EXPECT_EQ(r.host.ahead, -1);
    EXPECT_TRUE(r.t.crossfading);
    EXPECT_EQ(r.t.crossfadeMs, 1500);
    EXPECT_EQ(r.host.previousPhoto, 4);
    r.RunTo(7490);
    EXPECT_TRUE(r.t.crossfading);
    r.RunTo(7500);
    EXPECT_FALSE(r.t.crossfading);
    EXPECT_EQ(r.host.previousPhoto, -1);
    r.RunTo(13490);
    EXPECT_EQ(r.host.current, 0);
    r.RunTo(13500);
    EXPECT_EQ(r.host.current, 1);
}

TEST(SlideshowTimeline, ManualStepsWrapBothWaysAndCountFromThePendingIndex) {
    EXPECT_EQ(WrapSlideIndex(0, -1, 5), 4);
    EXPECT_EQ(WrapSlideIndex(4, +1, 5), 0);
    EXPECT_EQ(WrapSlideIndex(0, +1, 1), 0);  // one photo: stays
    EXPECT_EQ(WrapSlideIndex(0, -1, 0), 0);

    Show r;
    r.host.notDecoded = {1, 2};
    r.Start();
    StepTimeline(r.t, r.host, +1, true);
    StepTimeline(r.t, r.host, +1, true);
    EXPECT_EQ(r.t.pendingIndex, 2);
    EXPECT_EQ(r.host.ahead, 2);  // the decoder works on it ahead
    r.To(100);
    EXPECT_EQ(r.host.current, 0);  // not decoded yet: the show waits on the old slide
    r.host.notDecoded.clear();
    r.To(110);
    EXPECT_EQ(r.host.current, 2);
    EXPECT_EQ(r.t.crossfadeMs, 400);
    EXPECT_EQ(r.t.slideDurationMs, 6400);

    StepTimeline(r.t, r.host, -1, true);
    StepTimeline(r.t, r.host, -1, true);
    StepTimeline(r.t, r.host, -1, true);
    r.To(120);
    EXPECT_EQ(r.host.current, 4);  // 2 - 3 wraps to the last

    Show single;
    single.host.count = 1;
    single.Start();
    StepTimeline(single.t, single.host, +1, true);
    EXPECT_EQ(single.t.pendingIndex, -1);
    single.RunTo(20000);
    EXPECT_EQ(single.host.current, 0);
}

TEST(SlideshowTimeline, PauseFreezesClocksAndAutoAdvanceButNotManualSteps) {
    Show r;
    r.Start();
    r.RunTo(1000);
    TogglePauseTimeline(r.t, r.host, 1000);
    r.RunTo(20000);
    EXPECT_EQ(r.t.slideElapsed, 1000);
    EXPECT_EQ(r.host.currentClock, 1000);
    EXPECT_EQ(r.host.current, 0);
    EXPECT_FALSE(TimelineMoves(r.t, true));

    // Right while paused: the next slide comes with its 400 ms crossfade, then holds still.
    StepTimeline(r.t, r.host, +1, true);
    r.To(20010);
    EXPECT_EQ(r.host.current, 1);
    EXPECT_TRUE(r.t.crossfadeWhilePaused);
    EXPECT_TRUE(TimelineMoves(r.t, true));
    r.RunTo(20410);
    EXPECT_FALSE(r.t.crossfading);
    EXPECT_EQ(r.host.currentClock, 0);
    r.RunTo(40000);
    EXPECT_EQ(r.host.current, 1);

    // Resume: the paused wall time never counts.
    TogglePauseTimeline(r.t, r.host, 40000);
    r.RunTo(46390);
    EXPECT_EQ(r.host.current, 1);
    r.RunTo(46400);
    EXPECT_EQ(r.host.current, 2);
}

TEST(SlideshowTimeline, ManualStepDuringACrossfadeFreezesTheMixFirst) {
    Show r;
    r.Start();
    r.RunTo(6200);  // crossfade 0 -> 1 running
    ASSERT_TRUE(r.t.crossfading);
    r.host.freezeFails = true;
    StepTimeline(r.t, r.host, +1, true);
    r.To(6210);
    EXPECT_EQ(r.host.current, 1);    // the step waits; pending stays
    EXPECT_EQ(r.t.pendingIndex, 2);
    EXPECT_EQ(r.host.staged, -1);    // the prepared frame was dropped
    r.host.freezeFails = false;
    r.To(6220);
    EXPECT_EQ(r.host.current, 2);
    EXPECT_EQ(r.host.previousPhoto, -2);
    EXPECT_EQ(r.host.freezes, 2);
    EXPECT_EQ(r.t.crossfadeMs, 400);
}

TEST(SlideshowTimeline, TimeGoingBackwardsAndSlowDecodesAreHarmless) {
    Show r;
    r.host.notDecoded = {0};
    r.Start();
    r.To(3000);
    EXPECT_FALSE(r.host.hasCurrent);
    EXPECT_FALSE(TimelineMoves(r.t, false));
    r.host.notDecoded.clear();
    r.To(3500);  // ready now: its clock starts here, not at the start
    EXPECT_EQ(r.t.slideElapsed, 0);
    r.To(4000);
    r.To(3000);  // a negative step changes nothing
    EXPECT_EQ(r.t.slideElapsed, 500);
    r.To(3100);
    EXPECT_EQ(r.t.slideElapsed, 600);
}

TEST(SlideshowTimeline, PausedAutoAdvanceWaitsEvenWhenTheDecodeFinished) {
    Show r;
    r.host.notDecoded = {1};
    r.Start();
    r.RunTo(6000);  // due, but photo 1 not decoded
    EXPECT_EQ(r.t.pendingIndex, 1);
    TogglePauseTimeline(r.t, r.host, 6000);
    r.host.notDecoded.clear();
    r.RunTo(9000);
    EXPECT_EQ(r.host.current, 0);
    TogglePauseTimeline(r.t, r.host, 9000);
    r.To(9010);
    EXPECT_EQ(r.host.current, 1);
}

TEST(FadeToward, StepsNeverOvershoot) {
    EXPECT_EQ(FadeToward(0, 1, 0.3), 0.3);
    EXPECT_EQ(FadeToward(0.9, 1, 0.3), 1);
    EXPECT_EQ(FadeToward(0.2, 0, 0.3), 0);
    EXPECT_EQ(FadeToward(0.5, 0.5, 0.3), 0.5);
}

}  // namespace
