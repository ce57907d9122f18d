/*
 * Runs the slideshow clock one tick at a time. AdvanceTimeline adds the elapsed time, ends a
 * finished crossfade and, once a slide's duration is up, asks StepTimeline for the next index.
 * StepTimeline only records that pending index and starts its decode. A later AdvanceTimeline
 * switches slides once the host can prepare that index. TogglePauseTimeline advances first, so the
 * time before a pause still counts.
 */
#include "viewer/slideshow_timeline.h"

int32_t WrapSlideIndex(int32_t base, int32_t step, int32_t n) {
    if (n < 2) return base;
    // The second modulo keeps negative steps in range: base 0, step -1, n 5 gives (-1 % 5 + 5) % 5
    // = 4.
    return ((base + step) % n + n) % n;
}

void StepTimeline(SlideTimeline& t, SlideHost& host, int32_t step, bool manual) {
    const int32_t n = host.PhotoCount();
    if (n < 2) return;
    // Steps taken before the switch build on the pending index, so two quick presses from photo 3
    // lead to photo 5.
    const int32_t base = t.pendingIndex >= 0 ? t.pendingIndex : host.CurrentIndex();
    t.pendingIndex = WrapSlideIndex(base, step, n);
    t.manualStep = manual;
    host.DecodeAhead(t.pendingIndex);
}

void AdvanceTimeline(SlideTimeline& t, SlideHost& host, double now) {
    double dt = now - t.lastTickMs;
    // Written as !(dt > 0) so that NaN is also treated as zero.
    if (!(dt > 0)) dt = 0;
    t.lastTickMs = now;

    if (!host.HasCurrentSlide()) {
        if (!host.PrepareCurrentSlide()) return;
        dt = 0;  // the slide starts its clock now
    }
    if (!t.paused) t.slideElapsed += dt;

    if (t.crossfading && (!t.paused || t.crossfadeWhilePaused)) {
        t.crossfadeElapsed += dt;
        if (!t.paused) t.previousClockMs += dt;  // the outgoing slide keeps moving
        if (t.crossfadeElapsed >= t.crossfadeMs) {
            t.crossfading = false;
            host.ReleasePreviousSlide();
        }
    }
    host.SetSlideClocks(t.slideElapsed, t.previousClockMs);

    if (!t.crossfading && t.pendingIndex < 0 && !t.paused && t.slideElapsed >= t.slideDurationMs) {
        StepTimeline(t, host, +1, false);
    }
    if (t.pendingIndex < 0) return;
    // An automatic step waits until the crossfade and the pause are over, while a manual step goes
    // ahead and replaces a running crossfade.
    if (!t.manualStep && (t.crossfading || t.paused)) return;
    if (!host.PrepareNextSlide(t.pendingIndex)) return;  // a later tick retries

    bool frozen = false;
    if (t.crossfading) {
        // A manual step interrupted the crossfade: the visible mix leaves as one picture.
        if (!host.FreezeCrossfade()) {
            host.DropStagedSlide();
            return;
        }
        frozen = true;
        t.previousClockMs = 0;
    } else {
        // The outgoing slide's motion continues from where the current slide's clock stopped.
        t.previousClockMs = t.slideElapsed;
    }
    host.ShowStagedSlide(frozen);
    t.crossfading = true;
    t.crossfadeElapsed = 0;
    t.crossfadeWhilePaused = t.manualStep;
    t.crossfadeMs = t.manualStep ? kManualCrossfadeMs : kAutoCrossfadeMs;
    t.slideElapsed = 0;
    // The duration includes the fade-in, so an automatic slide lasts 1500 + 6000 = 7500 ms.
    t.slideDurationMs = t.crossfadeMs + kSlideHoldMs;
    host.SetSlideClocks(0, t.previousClockMs);
    host.MakeCurrent(t.pendingIndex);
    t.pendingIndex = -1;
    t.manualStep = false;
    host.DecodeAhead(-1);
}

void TogglePauseTimeline(SlideTimeline& t, SlideHost& host, double now) {
    AdvanceTimeline(t, host, now);
    t.paused = !t.paused;
    // Resetting lastTickMs makes the next tick measure from the toggle, so time spent paused is
    // never added afterwards.
    t.lastTickMs = now;
}

bool TimelineMoves(const SlideTimeline& t, bool hasCurrentSlide) {
    if (t.crossfading && (!t.paused || t.crossfadeWhilePaused)) return true;
    if (!hasCurrentSlide || t.paused) return false;
    return t.slideElapsed < t.slideDurationMs;
}

double FadeToward(double value, double target, double step) {
    if (value < target) return value + step < target ? value + step : target;
    if (value > target) return value - step > target ? value - step : target;
    return value;
}
