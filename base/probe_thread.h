// A one-shot background job that shutdown waits for, but only so long: the
// job may sit in a graphics driver for seconds, or hang there, and a closed
// window must neither be held open by it nor tear down what it still uses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ProbeThread {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    ProbeThread() = default;
    // A job still running is let go, as Finish does after its wait.
    ~ProbeThread();
    ProbeThread(const ProbeThread&) = delete;
    ProbeThread& operator=(const ProbeThread&) = delete;

    // Runs job on a thread of its own. False when the system refused the
    // thread: the job has not run, and whoever needs its result does the work
    // itself. Only the first call starts anything; later ones return its answer.
    bool Start(std::function<void()> job);
    // Waits until deadline at most for the job (several jobs waited for in turn
    // share one deadline, so their waits together stay within it). True when
    // it ended (the thread is joined) or none was started; false when it is
    // still running: the thread is then let go and ends on its own or with the
    // process, so the job must touch nothing that exit destroys.
    bool Finish(Deadline deadline);

private:
    // Shared with the thread, which may outlive this object.
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    std::shared_ptr<Done> done_;
    std::thread thread_;
    bool asked_ = false;
    bool started_ = false;
};
