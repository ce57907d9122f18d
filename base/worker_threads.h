// Ending a group of worker threads that sleep on one condition variable.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Raises the group's stop flag under its mutex (so no worker can miss the wake
// between testing the flag and going to sleep), wakes them all and joins them.
// Works for a plain bool guarded by the mutex and for an atomic one.
template <class Flag>
void StopAndJoinWorkers(std::mutex& mutex, Flag& stop, std::condition_variable& wake,
                        std::vector<std::thread>& threads) {
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
    threads.clear();
}
