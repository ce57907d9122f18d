/*
 * Start wraps the job so that, when it returns, it sets a flag in the Done block it shares with
 * the thread. Finish waits on that flag until the deadline, then joins or detaches the thread.
 */
#include "base/probe_thread.h"

#include <utility>

#include "base/worker_threads.h"

ProbeThread::~ProbeThread() {
    // Destroying a still-joinable std::thread terminates the process, so the thread is detached
    // instead.
    if (thread_.joinable()) thread_.detach();
}

bool ProbeThread::Start(std::function<void()> job) {
    if (asked_) return started_;
    asked_ = true;
    auto done = std::make_shared<Done>();
    auto body = [done, job = std::move(job)] {
        job();
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->changed.notify_all();
    };
    started_ = TryStartThread(thread_, std::move(body));
    if (started_) done_ = std::move(done);
    return started_;
}

bool ProbeThread::Finish(Deadline deadline) {
    // After a join or a detach the thread is no longer joinable, so a second Finish returns true
    // at once.
    if (!thread_.joinable()) return true;
    bool ended = false;
    {
        std::unique_lock lock(done_->mutex);
        ended = done_->changed.wait_until(lock, deadline, [this] { return done_->done; });
    }
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
    return ended;
}
