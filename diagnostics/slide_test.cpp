#include "diagnostics/slide_test.h"

#include <cmath>
#include <set>

#include "base/number_format.h"
#include "base/self_test_report.h"
#include "viewer/slide_motion.h"
#include "viewer/slideshow_timeline.h"

namespace {

// A playlist of count photos; photos in notDecoded are not ready yet.
struct PlaylistModel : SlideHost {
    int32_t count = 0;
    int32_t current = 0;
    // hasCurrent is set only through PrepareCurrentSlide, which tells the timeline whether the
    // current photo could be shown.
    bool hasCurrent = false;
    // -1 means nothing is staged; PrepareNextSlide sets it, and showing or dropping the staged
    // slide clears it.
    int32_t staged = -1;
    std::set<int32_t> notDecoded;
    // currentClock keeps the last clock that the timeline handed to the current slide; the pause
    // checks read it to see whether Ken Burns progress stopped.
    double currentClock = 0;

    int32_t PhotoCount() const override { return count; }
    int32_t CurrentIndex() const override { return current; }
    bool HasCurrentSlide() const override { return hasCurrent; }
    // Preparing succeeds unless the current index is listed in notDecoded, which lets a check hold
    // a photo back as still decoding.
    bool PrepareCurrentSlide() override { return hasCurrent = notDecoded.count(current) == 0; }
    bool PrepareNextSlide(int32_t index) override {
        if (notDecoded.count(index)) return false;
        staged = index;
        return true;
    }
    bool FreezeCrossfade() override { return true; }
    void ShowStagedSlide(bool) override { staged = -1; }
    void DropStagedSlide() override { staged = -1; }
    void ReleasePreviousSlide() override {}
    void SetSlideClocks(double c, double) override { currentClock = c; }
    void DecodeAhead(int32_t) override {}
    void MakeCurrent(int32_t index) override { current = index; }
};

struct Show {
    PlaylistModel list;
    SlideTimeline t;
    explicit Show(int32_t count, int32_t start = 0) {
        list.count = count;
        list.current = start;
        // The first advance at time 0 starts the timeline, so every later Tick is measured from
        // zero.
        AdvanceTimeline(t, list, 0);
    }
    void Tick(double now) { AdvanceTimeline(t, list, now); }
    // The current photo after one manual step.
    int32_t StepNow(int32_t step, double now) {
        // The final true argument to StepTimeline marks the step as a manual one.
        StepTimeline(t, list, step, true);
        Tick(now);
        return list.current;
    }
};

// Samples 64 seeds at 101 evenly spaced progress values, and requires every pose to reach every
// edge of a 1920 x 1080 screen, within a millionth of a pixel.
bool CoversScreen(double a, double b) {
    for (uint32_t seed = 0; seed < 64; ++seed) {
        for (int k = 0; k <= 100; ++k) {
            const SlidePlacement p = KenBurnsPlacement(a, b, 1920, 1080, seed, k / 100.0);
            if (!(p.left <= 1e-6 && p.top <= 1e-6 && p.left + p.width >= 1919.999999 &&
                  p.top + p.height >= 1079.999999))
                return false;
        }
    }
    return true;
}

struct SweepResult {
    // Each flag starts true and is cleared by the first pose that breaks its rule.
    bool footprint = true, deterministic = true, monotonic = true, oneDirection = true, continuous = true,
         zoomRange = true;
};

SweepResult Sweep() {
    // The sweep covers 5 image sizes on 3 screens with 128 seeds each, sampled at 1001 points per
    // seed: 1,921,920 poses.
    const double images[][2] = {{6000, 4000}, {4000, 6000}, {10000, 500}, {500, 10000}, {160, 120}};
    const double screens[][2] = {{1920, 1080}, {3840, 2160}, {1080, 1920}};
    SweepResult r;
    for (const auto& im : images) {
        for (const auto& sc : screens) {
            const double a = im[0], b = im[1], c = sc[0], d = sc[1];
            const double base = SlideFitScale(a, b, c, d);
            // ix and iy give the letterbox margins of the plain fit. For example, 4000 x 6000 on
            // 1920 x 1080 fits at 0.18, which is 720 pixels wide, so ix = (1920 - 720) / 2 = 600
            // and iy = 0.
            const double ix = (c - std::min(c, a * base)) / 2, iy = (d - std::min(d, b * base)) / 2;
            for (uint32_t seed = 0; seed < 128; ++seed) {
                const SlidePlacement p0 = KenBurnsPlacement(a, b, c, d, seed, 0);
                const SlidePlacement p1 = KenBurnsPlacement(a, b, c, d, seed, 1);
                const double dx = (p1.left + p1.width / 2) - (p0.left + p0.width / 2);
                const double dy = (p1.top + p1.height / 2) - (p0.top + p0.height / 2);
                // The zoom between the first and the last pose is taken relative to the base fit,
                // and it must lie between 6 and 10 percent.
                const double range = std::fabs(p1.scale - p0.scale) / base;
                if (!(range >= 0.059999 && range <= 0.100001)) r.zoomRange = false;
                SlidePlacement q = p0;
                for (int k = 0; k <= 1000; ++k) {
                    const SlidePlacement p = KenBurnsPlacement(a, b, c, d, seed, k / 1000.0);
                    const SlidePlacement again = KenBurnsPlacement(a, b, c, d, seed, k / 1000.0);
                    // Each pose must be at least as large as the base fit, and it must still reach
                    // out to the margins of that fit.
                    if (!(p.scale >= base && p.left <= ix + 1e-8 && p.top <= iy + 1e-8 &&
                          p.left + p.width >= c - ix - 1e-8 && p.top + p.height >= d - iy - 1e-8))
                        r.footprint = false;
                    if (again.scale != p.scale || again.left != p.left || again.top != p.top) r.deterministic = false;
                    // A step whose change of scale has the opposite sign to the total change means
                    // the zoom turned back.
                    if ((p.scale - q.scale) * (p1.scale - p0.scale) < -1e-12) r.monotonic = false;
                    const double mx = (p.left + p.width / 2) - (q.left + q.width / 2);
                    const double my = (p.top + p.height / 2) - (q.top + q.height / 2);
                    // The centre's movement between two samples must never point against the total
                    // pan, on either axis.
                    if (dx * mx < -1e-8 || dy * my < -1e-8) r.oneDirection = false;
                    // Between samples 1/1000 apart, the scale may move by at most 1.6e-4 of the
                    // base, and each edge by less than 2 pixels.
                    if (!(std::fabs(p.scale - q.scale) <= base * 1.6e-4 && std::fabs(p.left - q.left) < 2 &&
                          std::fabs(p.top - q.top) < 2))
                        r.continuous = false;
                    q = p;
                }
            }
        }
    }
    return r;
}

bool CrossfadeWeightsHold() {
    double lastIn = 0, lastOut = 1;
    for (int k = 0; k <= 1000; ++k) {
        const double t = k / 1000.0;
        const double in = CrossfadeWeight(t);
        const double out = 1 - in;
        const double want = (3 - 2 * t) * t * t;
        // The weight must equal smoothstep (3 - 2t)t² within 1e-15; at t = 0.5 that is 2 * 0.25 =
        // 0.5. The incoming weight must never fall and the outgoing weight must never rise.
        if (std::fabs(in - want) > 1e-15 || in + out < 0.999999999999 || out > lastOut || in < lastIn) return false;
        lastIn = in;
        lastOut = out;
    }
    return true;
}

bool LoopsWholePlaylist() {
    // Seven steps starting from 3 should show 4, 5, 6, 0, 1, 2 and 3, which covers all seven
    // photos and ends back at the start.
    const int32_t n = 7, start = 3;
    Show show(n, start);
    std::set<int32_t> seen{start};
    double now = 0;
    for (int32_t i = 0; i < n; ++i) {
        now += 10;
        seen.insert(show.StepNow(+1, now));
        now += 500;  // let the manual crossfade finish
        show.Tick(now);
    }
    return static_cast<int32_t>(seen.size()) == n && show.list.current == start;
}

bool PreviousNextWrap() {
    Show first(5, 0);
    Show last(5, 4);
    return first.StepNow(-1, 10) == 4 && last.StepNow(+1, 10) == 0;
}

bool SingleOrEmptyStays() {
    Show single(1, 0);
    Show empty(0, 0);
    // Stepping a playlist of one or of none must leave no pending slide, even after a long tick.
    StepTimeline(single.t, single.list, +1, true);
    StepTimeline(empty.t, empty.list, -1, true);
    single.Tick(50000);
    return single.t.pendingIndex < 0 && empty.t.pendingIndex < 0 && single.list.current == 0 &&
           WrapSlideIndex(0, 1, 1) == 0;
}

bool PauseFreezesClock() {
    Show show(3);
    show.Tick(2000);
    TogglePauseTimeline(show.t, show.list, 2000);
    show.Tick(5000);
    show.Tick(30000);
    // The expected pose is the Ken Burns position frozen at 2000 ms of progress, compared with the
    // pose that the slide's recorded clock produces.
    const SlidePlacement atPause = KenBurnsPlacement(4000, 3000, 1920, 1080, 9, 2000 / kSlideMotionMs);
    const SlidePlacement now = KenBurnsPlacement(4000, 3000, 1920, 1080, 9, show.list.currentClock / kSlideMotionMs);
    return show.t.slideElapsed == 2000 && show.list.currentClock == 2000 && now.scale == atPause.scale &&
           now.left == atPause.left && show.list.current == 0;
}

bool ResumeExcludesPausedTime() {
    Show show(3);
    show.Tick(1000);
    TogglePauseTimeline(show.t, show.list, 1000);
    // The 59000 ms spent paused must not count: 1000 ms before the pause plus 4000 ms after it
    // makes 5000.
    show.Tick(60000);
    TogglePauseTimeline(show.t, show.list, 60000);
    show.Tick(64000);
    const bool heldStill = show.t.slideElapsed == 5000 && show.list.current == 0;
    show.Tick(65000);  // 6000 ms of showing: now due
    return heldStill && show.list.current == 1;
}

bool NegativeDeltaIgnored() {
    Show show(3);
    show.Tick(1000);
    // A tick that goes back in time adds nothing. The next tick, at 600, adds only 600 - 400 =
    // 200, so the backward time becomes the new reference.
    show.Tick(400);
    const bool unchanged = show.t.slideElapsed == 1000;
    show.Tick(600);
    return unchanged && show.t.slideElapsed == 1200;
}

bool PauseHoldsAutoAdvance() {
    Show show(4);
    show.list.notDecoded = {1};
    // The slide is due at 6000 ms, but photo 1 is still listed as not decoded, so the show stays
    // on photo 0.
    show.Tick(6000);  // due; its photo is still decoding
    TogglePauseTimeline(show.t, show.list, 6000);
    show.list.notDecoded.clear();  // the decode finishes while paused
    show.Tick(9000);
    const bool held = show.list.current == 0;
    // Resume: the waiting slide arrives with its 1500 ms crossfade; a manual step
    // while paused cuts that crossfade short.
    TogglePauseTimeline(show.t, show.list, 9000);
    show.Tick(9100);
    TogglePauseTimeline(show.t, show.list, 9100);
    const bool fading = show.t.crossfading && show.list.current == 1;
    StepTimeline(show.t, show.list, +1, true);
    show.Tick(9200);
    // The manual step cuts short the resumed 1500 ms fade, and the fade that replaces it uses the
    // manual crossfade length.
    return held && fading && show.list.current == 2 && show.t.crossfadeMs == kManualCrossfadeMs;
}

}  // namespace

void RunSlideshowChecks(int32_t& passed, int32_t& failed, std::wstring& text) {
    // TestLog adds each Check's outcome to passed or failed and writes its label into text.
    TestLog log{passed, failed, text};
    // SlideFitScale is the smaller of the two screen/image ratios: 1080 / 6000 = 0.18 for the
    // portrait photo, and 1920 / 10000 = 0.192 for the panorama.
    log.Check(CoversScreen(4000, 3000) && CoversScreen(6000, 4000) &&
                  std::fabs(SlideFitScale(4000, 6000, 1920, 1080) - 0.18) < 1e-9 &&
                  std::fabs(SlideFitScale(10000, 2000, 1920, 1080) - 0.192) < 1e-9,
              L"Ken Burns fills screen for 4:3 / 3:2, keeps portrait and panorama whole");
    const SweepResult sweep = Sweep();
    log.Check(sweep.footprint, L"Ken Burns fit footprint / landscape, portrait, panorama, small images / 1080p and 4K");
    log.Check(sweep.deterministic, L"Ken Burns deterministic seed");
    log.Check(sweep.monotonic, L"Ken Burns monotonic zoom");
    log.Check(sweep.oneDirection, L"Ken Burns one-direction pan, including zoom-out");
    log.Check(sweep.continuous, L"Ken Burns continuous position and scale (1,921,920 sampled poses)");
    log.Check(sweep.zoomRange, L"Ken Burns 6-10 percent zoom range");
    log.Check(CrossfadeWeightsHold(), L"Crossfade complementary additive weights / endpoints / monotonic");
    log.Check(LoopsWholePlaylist(), L"Start in middle and loop entire playlist");
    log.Check(PreviousNextWrap(), L"Previous / next wrap");
    log.Check(SingleOrEmptyStays(), L"Single / empty playlist");
    log.Check(PauseFreezesClock(), L"Pause freezes playback clock and Ken Burns progress");
    log.Check(ResumeExcludesPausedTime(), L"Resume excludes paused wall time");
    log.Check(NegativeDeltaIgnored(), L"Clock ignores negative delta");
    log.Check(PauseHoldsAutoAdvance(),
              L"Pause holds pending automatic decode; manual navigation can interrupt paused fade");
    // A zero image width must give a scale of 0, and a progress of -1 must clamp to the pose at
    // progress 0.
    const SlidePlacement invalid = KenBurnsPlacement(0, 10, 10, 10, 1, 0.5);
    log.Check(invalid.scale == 0 && KenBurnsPlacement(10, 10, 10, 10, 1, -1).scale ==
                                        KenBurnsPlacement(10, 10, 10, 10, 1, 0).scale,
              L"Invalid dimensions and clamped progress");
}

int RunSlideshowSelfTest(const std::wstring& reportPath) {
    int32_t passed = 0, failed = 0;
    std::wstring lines;
    RunSlideshowChecks(passed, failed, lines);
    ReportFile report;
    if (!report.Open(reportPath, ReportMode::Replace)) return kTestExitReportFailed;
    report.Write(L"通过 " + WideDecimalText(passed) + L"，失败 " + WideDecimalText(failed) + L"\n" + lines);
    report.Close();
    // VerdictExitCode turns the failure count into the exit code once the report has been written.
    return VerdictExitCode(failed);
}
