/*
 * Splits one ParallelFor call's indices between the calling thread and a pool of detached worker
 * threads that is built on first use and never destroyed. Run queues a shared Job and claims
 * indices from the job's atomic counter alongside any woken workers. It then waits on the pool's
 * single condition variable until the job's finished count reaches its count. Concurrent callers
 * queue separate jobs, and each caller drains its own.
 */
#include "edit/engine/software_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Job {
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    int helpersWanted = 0;  // pool threads that may still join
    std::atomic<int> next{0};
    int finished = 0;  // guarded by the pool mutex
};

int DefaultThreads() {
    unsigned n = std::thread::hardware_concurrency();
    // Zero means unknown and becomes 1; e.g. 16 hardware threads give 8.
    return static_cast<int>(std::clamp(n == 0 ? 1u : n, 1u, 8u));
}

std::atomic<int> g_limit{0};

class Pool {
public:
    Pool() {
        // Starts one worker fewer than DefaultThreads, since Run's caller also works.
        for (int i = 0; i + 1 < DefaultThreads(); ++i) threads_.emplace_back([this] { Work(); });
        for (auto& t : threads_) t.detach();  // lives until the process ends
    }

    void Run(int count, const std::function<void(int)>& task) {
        int limit = g_limit.load();
        int threads = limit > 0 ? std::min(limit, DefaultThreads()) : DefaultThreads();
        auto job = std::make_shared<Job>();
        job->task = &task;
        job->count = count;
        // E.g. 8 threads and 3 indices want 2 helpers; 0 skips the queue entirely.
        job->helpersWanted = std::min(threads - 1, count - 1);
        if (job->helpersWanted > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(job);
            wake_.notify_all();
        }
        int done = Drain(*job);
        std::unique_lock<std::mutex> lock(mutex_);
        job->finished += done;
        if (job->helpersWanted > 0) {
            // Nobody will join any more: every index is taken by now.
            jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
            job->helpersWanted = 0;
        }
        // Waits for helpers still running the indices they claimed; the helper whose count
        // completes the job notifies.
        wake_.wait(lock, [&] { return job->finished == job->count; });
    }

private:
    static int Drain(Job& job) {
        int done = 0;
        // Each post-increment claims one index; a claim at or past count ends the loop.
        for (int i = job.next++; i < job.count; i = job.next++) {
            (*job.task)(i);
            ++done;
        }
        return done;
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            std::shared_ptr<Job> job = jobs_.front();
            // The job leaves the queue only when its last wanted helper takes it.
            if (--job->helpersWanted <= 0) jobs_.pop_front();
            lock.unlock();
            int done = Drain(*job);
            lock.lock();
            job->finished += done;
            if (job->finished == job->count) wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> threads_;
};

// Never destroyed: its detached threads wait on its condition variable until the process ends.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

void ParallelFor(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    // A single index or a limit of 1 runs inline, without constructing the pool.
    if (count == 1 || EffectThreadLimit() == 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    ThePool().Run(count, task);
}

void SetEffectThreadLimit(int threads) { g_limit.store(std::max(0, threads)); }

int EffectThreadLimit() {
    int limit = g_limit.load();
    return limit > 0 ? std::min(limit, DefaultThreads()) : DefaultThreads();
}
