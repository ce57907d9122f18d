/*
 * Carries slideshow media commands from the UI thread to a single worker thread that makes the
 * slow platform calls. MediaControl::Post appends a command to a mutex-guarded queue. The worker,
 * started detached on the first Post, pops commands one at a time and hands each to a
 * MediaHandoff. Only the worker reads or changes the hand-off's session and flags, so they need no
 * lock.
 */
#include "viewer/media_control.h"

#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/scoped_win.h"
#include "viewer/media_session_winrt.h"

void MediaHandoff::Handle(MediaCmd cmd, MediaSessionSource& source) {
    int32_t status = 0;
    bool accepted = false;
    switch (cmd) {
    case MediaCmdCapture:
        // Capture starts from a clean state, so a capture after a missed restore still forgets the
        // earlier session.
        session.reset();
        captured = wasPlaying = pausedByUs = false;
        session = source.CurrentSession();
        if (!session) return;
        // A session whose status cannot be read is dropped; Pause, Resume and Restore then do
        // nothing until the next capture.
        if (!session->ReadPlaybackStatus(status)) {
            session.reset();
            return;
        }
        captured = true;
        wasPlaying = status == kMediaStatusPlaying;
        // A player that is already playing is left alone. A silent one is asked to play, and
        // wasPlaying false records that it was silent before the slideshow.
        if (!wasPlaying) session->TryPlay(accepted);
        return;
    case MediaCmdPause:
        if (!captured || !session->ReadPlaybackStatus(status)) return;
        // pausedByUs is set only when the player accepted the pause, so Resume and Restore restart
        // only what this hand-off paused, never music the user paused.
        if (status == kMediaStatusPlaying && session->TryPause(accepted) && accepted) pausedByUs = true;
        return;
    case MediaCmdResume:
        if (!captured || !pausedByUs) return;
        if (session->TryPlay(accepted) && accepted) pausedByUs = false;
        return;
    case MediaCmdRestore:
        if (captured && session->ReadPlaybackStatus(status)) {
            const bool playing = status == kMediaStatusPlaying;
            // Restore undoes only this hand-off's own changes. If it was playing and we paused it,
            // it plays again. If it was silent and is now playing, it is paused. If it was playing
            // and the user paused it, it stays paused.
            if (wasPlaying) {
                if (pausedByUs && !playing) session->TryPlay(accepted);
            } else if (playing) {
                session->TryPause(accepted);
            }
        }
        // Forgotten whatever happened: the next slideshow captures afresh.
        session.reset();
        captured = wasPlaying = pausedByUs = false;
        return;
    }
}

namespace {

struct MediaQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MediaCmd> queue;
    bool stopped = false;
};

void MediaControlWorker(MediaQueue* control) {
    // The worker joins the multithreaded apartment that the WinRT calls require. If that fails,
    // stopped makes every later Post drop its command.
    const ScopedComInit com(COINIT_MULTITHREADED);
    if (!com) {
        std::lock_guard<std::mutex> lock(control->mutex);
        control->stopped = true;
        control->queue.clear();
        return;
    }
    SystemMediaSessionSource source;
    MediaHandoff handoff;
    for (;;) {
        MediaCmd cmd;
        {
            std::unique_lock<std::mutex> lock(control->mutex);
            // The predicate guards against spurious wakeups. The lock is released before Handle,
            // so Post never waits on a media call.
            control->wake.wait(lock, [&] { return !control->queue.empty(); });
            cmd = control->queue.front();
            control->queue.pop_front();
        }
        handoff.Handle(cmd, source);
    }
}

// Created on first use and never destroyed: the detached worker may outlive
// every static destructor.
MediaQueue* StartMediaControl() {
    // If this returns null, the function-local static stays null and every Post drops its command.
    MediaQueue* control = new (std::nothrow) MediaQueue;
    if (!control) return nullptr;
    try {
        // std::thread may throw when no thread can be created; the queue is then freed and null
        // returned.
        std::thread(MediaControlWorker, control).detach();
    } catch (...) {
        delete control;
        return nullptr;
    }
    return control;
}

}  // namespace

void MediaControl::Post(MediaCmd cmd) {
    // Thread-safe one-time start, also against concurrent first calls.
    static MediaQueue* const control = StartMediaControl();
    if (!control) return;
    try {
        {
            std::lock_guard<std::mutex> lock(control->mutex);
            // stopped is read under the same lock the worker sets it under.
            if (control->stopped) return;
            control->queue.push_back(cmd);
        }
        // Notifying after the lock is released lets the worker take the lock at once.
        control->wake.notify_one();
    } catch (...) {
        // Out of memory: the command is dropped; the slideshow goes on without it.
    }
}
