// The slideshow's clock and playlist as a pure state machine: slide durations,
// crossfades, pause, manual and automatic steps. The time comes in as an
// argument and every effect on slides, the decoder and the viewer goes through
// SlideHost, so the rules run under tests with a fake host and a made-up clock.
#pragma once

#include <cstdint>

inline constexpr double kFirstSlideMs = 6000.0;
inline constexpr double kSlideHoldMs = 6000.0;
inline constexpr double kAutoCrossfadeMs = 1500.0;
inline constexpr double kManualCrossfadeMs = 400.0;

struct SlideTimeline {
    double slideElapsed = 0;  // the current slide's time on screen, pauses excluded
    bool paused = false;
    bool crossfading = false;
    bool crossfadeWhilePaused = false;  // a manual step's crossfade completes even while paused
    double crossfadeElapsed = 0;
    double crossfadeMs = kAutoCrossfadeMs;
    double slideDurationMs = kFirstSlideMs;
    double lastTickMs = 0;
    int32_t pendingIndex = -1;
    bool manualStep = false;
    double previousClockMs = 0;  // the outgoing slide's motion clock
};

// What the timeline asks of the slides, the decoder and the viewer.
class SlideHost {
public:
    virtual ~SlideHost() = default;
    virtual int32_t PhotoCount() const = 0;
    virtual int32_t CurrentIndex() const = 0;
    virtual bool HasCurrentSlide() const = 0;
    // Makes the current photo's slide; false while it is not decoded yet.
    virtual bool PrepareCurrentSlide() = 0;
    // Makes the slide of index into a staging frame; false while not decoded.
    virtual bool PrepareNextSlide(int32_t index) = 0;
    // Freezes the visible crossfade into the previous slot; false on failure.
    virtual bool FreezeCrossfade() = 0;
    // The staged frame becomes the current slide; unless frozen, the old current
    // slide becomes the previous one.
    virtual void ShowStagedSlide(bool frozen) = 0;
    virtual void DropStagedSlide() = 0;
    virtual void ReleasePreviousSlide() = 0;
    // Motion clocks of the current and the outgoing slide.
    virtual void SetSlideClocks(double currentMs, double previousMs) = 0;
    // The decoder works on index ahead (-1: nothing ahead).
    virtual void DecodeAhead(int32_t index) = 0;
    // The viewer's current photo becomes index.
    virtual void MakeCurrent(int32_t index) = 0;
};

// ((base + step) mod n + n) mod n; base itself when n < 2.
int32_t WrapSlideIndex(int32_t base, int32_t step, int32_t n);

// Steps the playlist from the pending index, else the current one; nothing with
// fewer than two photos.
void StepTimeline(SlideTimeline& t, SlideHost& host, int32_t step, bool manual);

// Advances slides and clocks to nowMs (a time going backwards counts as 0).
void AdvanceTimeline(SlideTimeline& t, SlideHost& host, double nowMs);

// Flips pause after advancing to nowMs; the paused time never counts.
void TogglePauseTimeline(SlideTimeline& t, SlideHost& host, double nowMs);

// True while frames should be painted continuously (the window not minimised).
bool TimelineMoves(const SlideTimeline& t, bool hasCurrentSlide);

// Moves value toward target by at most step, never past it.
double FadeToward(double value, double target, double step);
