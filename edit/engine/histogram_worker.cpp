/*
 * Serves histogram requests on one background thread through a single job slot and a single
 * result, both guarded by one mutex. RequestHistogram starts the thread when none runs, overwrites
 * the slot and notifies. HistogramThread waits for a pending job and holds off until 100 ms have
 * passed since the previous render started. It then takes the newest job and renders it with the
 * lock released. RunJob counts the final and before-curve histograms, publishes them under the
 * lock and invalidates the window. TakeHistogram hands the result out once; CancelHistogram sets
 * stop, empties the slot and joins the thread outside the lock.
 */
#include "edit/engine/histogram_worker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "base/clock.h"
#include "base/worker_threads.h"
#include "edit/engine/histogram_renderer.h"

namespace {

// Minimum gap in milliseconds between the starts of two renders, compared against NowMs values.
constexpr double kThrottleMs = 100;

// One request as handed over by the UI thread; after the worker takes it, the slot holds a default
// job whose null pixels would fail the worker's size check.
struct HistogramJob {
    std::shared_ptr<const std::vector<uint8_t>> pixels;
    int width = 0;
    int height = 0;
    Recipe recipe;
    HWND window = nullptr;
};

// Shared between the UI thread and the worker; job, pending, stop, result, ready and thread are
// only read or written with mutex held.
struct HistogramWorker {
    std::mutex mutex;
    std::condition_variable wake;
    HistogramJob job;  // the slot
    bool pending = false;
    bool stop = false;
    HistogramResult result;
    // Set while result holds a render not yet handed out; a newer render overwrites an untaken
    // one.
    bool ready = false;
    std::thread thread;
    HistogramRenderFunction renderForTesting;
};

// Never destroyed: a thread object still joinable when static objects are
// destroyed would end the process; a running worker simply ends with it.
HistogramWorker& Worker() {
    static HistogramWorker* worker = new HistogramWorker;
    return *worker;
}

// The worker thread's renderer: the device, or the test's stand-in for it.
struct JobRenderer {
    HistogramRenderer device;
    // A reference to Worker().renderForTesting; when that function is empty the device renders
    // instead.
    const HistogramRenderFunction& standIn;

    // recipe may differ from job.recipe (the before-curve recipe); out, w and h receive the
    // rendered pixels and their size.
    bool Render(const HistogramJob& job, const Recipe& recipe, std::vector<uint8_t>& out, uint32_t& w,
                uint32_t& h) {
        const uint8_t* pixels = job.pixels->data();
        if (standIn) return standIn(pixels, uint32_t(job.width), uint32_t(job.height), recipe, out, w, h);
        return RenderForHistogram(device, pixels, uint32_t(job.width), uint32_t(job.height), recipe, out, w, h);
    }
};

// Runs on the worker thread with the lock released. A failed first render publishes nothing, so an
// older result stays; a failed before-curve render still publishes the final histogram with empty
// before-curve pixels.
void RunJob(JobRenderer& renderer, const HistogramJob& job, std::shared_ptr<const std::vector<uint8_t>>& lastBuffer) {
    if (job.pixels != lastBuffer) {
        // Keeping the buffer alive keeps its address a valid key of the uploaded bitmap.
        lastBuffer = job.pixels;
        // The comparison is by shared_ptr identity, not content, so a different buffer holding the
        // same bytes still drops the source.
        DropHistogramSource(renderer.device);
    }
    HistogramResult result;
    result.recipe = job.recipe;
    result.source = job.pixels.get();

    std::vector<uint8_t> rendered;
    uint32_t width = 0, height = 0;
    if (!renderer.Render(job, job.recipe, rendered, width, height)) return;
    CountHistogram(rendered.data(), width, height, result.final);

    // When the before-curve recipe gives the same image, the one render serves both histograms and
    // its pixels are moved instead of rendered again.
    if (BeforeCurveMatchesFinal(job.recipe)) {
        result.beforeCurve = result.final;
        result.beforeCurvePixels = std::move(rendered);
        result.width = width;
        result.height = height;
    } else if (renderer.Render(job, BeforeCurveRecipe(job.recipe), result.beforeCurvePixels, result.width,
                               result.height)) {
        CountHistogram(result.beforeCurvePixels.data(), result.width, result.height, result.beforeCurve);
    } else {
        // The output parameters may hold partial data after a failed render, so they are reset to
        // an empty image.
        result.beforeCurvePixels.clear();
        result.width = result.height = 0;
    }

    HistogramWorker& w = Worker();
    {
        std::lock_guard lock(w.mutex);
        // Overwrites any result the UI thread has not taken yet; only the newest is kept.
        w.result = std::move(result);
        w.ready = true;
    }
    // Invalidation happens outside the lock and asks for no background erase.
    if (job.window) InvalidateRect(job.window, nullptr, FALSE);
}

void HistogramThread() {
    HistogramWorker& w = Worker();
    // The device renderer lives for the thread's lifetime and is released on this thread after the
    // loop ends.
    JobRenderer renderer{{}, w.renderForTesting};
    std::shared_ptr<const std::vector<uint8_t>> lastBuffer;
    // Far in the past, so the first request is not throttled.
    double lastStart = -1e9;

    std::unique_lock lock(w.mutex);
    for (;;) {
        // The predicate covers spurious wakeups and a notify sent before this wait began.
        w.wake.wait(lock, [&] { return w.stop || w.pending; });
        if (w.stop) break;
        // Throttle: requests arriving now only replace the job in the slot.
        for (double now = NowMs(); !w.stop && now < lastStart + kThrottleMs; now = NowMs()) {
            // Truncated to whole milliseconds plus one, so the wait ends after the gap rather than
            // just before it; lastStart 1000 and now 1040.6 give 59 + 1 = 60 ms.
            const auto remaining = std::chrono::milliseconds(int64_t(lastStart + kThrottleMs - now) + 1);
            // Only stop ends this wait early; a new request notifies but fails the predicate, so
            // it just replaces the job in the slot.
            w.wake.wait_for(lock, remaining, [&] { return w.stop; });
        }
        if (w.stop) break;
        // Taking the job leaves an empty slot, and pending stays false until the next request.
        HistogramJob job = std::exchange(w.job, HistogramJob{});
        w.pending = false;
        lock.unlock();
        // The gap is measured from this start, not from the render's end, so a render longer than
        // 100 ms is followed by the next at once.
        lastStart = NowMs();
        // Needs at least width * height * 4 bytes, e.g. 400 for 10 x 10; a skipped job still
        // counts as a start for the throttle.
        if (job.pixels && !job.pixels->empty() && job.width > 0 && job.height > 0 &&
            job.pixels->size() >= size_t(job.width) * size_t(job.height) * 4)
            RunJob(renderer, job, lastBuffer);
        lock.lock();
    }
    lock.unlock();
    // The device is released on the thread that used it, after the lock is dropped.
    ReleaseHistogramDevice(renderer.device);
}

}  // namespace

void RequestHistogram(HWND window, std::shared_ptr<const std::vector<uint8_t>> pixels, int width, int height,
                      const Recipe& recipe) {
    HistogramWorker& w = Worker();
    {
        std::lock_guard lock(w.mutex);
        // After CancelHistogram the thread was moved out and joined, so it is not joinable here;
        // stop is reset first or the new thread would leave its loop at once.
        if (!w.thread.joinable()) {
            w.stop = false;
            // Refused: this request is simply not served; the next one tries again.
            if (!TryStartThread(w.thread, HistogramThread)) return;
        }
        // Replaces any job still waiting; that earlier request gets no result.
        w.job = HistogramJob{std::move(pixels), width, height, recipe, window};
        w.pending = true;
    }
    // Notified after the lock is released, so the worker does not wake only to block on the mutex.
    w.wake.notify_all();
}

bool TakeHistogram(HistogramResult& result) {
    HistogramWorker& w = Worker();
    std::lock_guard lock(w.mutex);
    if (!w.ready) return false;
    // Leaves a default result behind, so the next publish starts from a defined state.
    result = std::exchange(w.result, HistogramResult{});
    w.ready = false;
    return true;
}

void CancelHistogram() {
    HistogramWorker& w = Worker();
    std::thread thread;
    {
        std::lock_guard lock(w.mutex);
        w.stop = true;
        // Emptying the slot drops the waiting job's reference to its pixel buffer.
        w.job = HistogramJob{};
        w.pending = false;
        // Moving the thread out leaves w.thread not joinable, which lets the next RequestHistogram
        // start a new worker.
        thread = std::move(w.thread);
    }
    w.wake.notify_all();
    // Joined outside the lock, because the worker needs the mutex to see stop and leave its loop.
    if (thread.joinable()) thread.join();
}

bool HistogramRequestWaitingForTesting() {
    HistogramWorker& w = Worker();
    std::lock_guard lock(w.mutex);
    return w.pending;
}

// Written without the lock; the header asks for it to be set only while no worker runs.
void SetHistogramRenderForTesting(HistogramRenderFunction render) { Worker().renderForTesting = std::move(render); }
