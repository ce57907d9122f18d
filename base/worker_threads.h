// Starting a worker thread, and ending a group of them that sleep on one
// condition variable.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Tests: while set, TryStartThread is refused as the system refuses a thread.
void SetThreadStartRefusedForTesting(bool refused);
bool ThreadStartRefusedForTesting();

// Starts body on thread, or returns false with the system's reason when it
// refuses a thread: std::thread throws then, and an exception must not end
// the program.
template <class Body>
bool TryStartThread(std::thread& thread, Body&& body, std::string* reason = nullptr) {
    try {
        if (ThreadStartRefusedForTesting())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        thread = std::thread(std::forward<Body>(body));
        return true;
    } catch (const std::system_error& error) {
        if (reason) *reason = error.what();
        return false;
    }
}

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
