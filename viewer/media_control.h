// Media playback hand-off: a slideshow plays with the user's music. Starting
// asks the system's current media session to play, pausing and resuming the
// slideshow pause and resume it, and stopping leaves the session as it was
// before. The media calls may take long, so the UI thread only queues commands
// for one worker thread. The hand-off rules are a pure state machine over a
// MediaSession seam; the system session lives in media_session_winrt.
#pragma once

#include <cstdint>
#include <memory>

enum MediaCmd : int32_t {
    MediaCmdCapture = 0,  // slideshow started
    MediaCmdPause = 1,    // slideshow paused
    MediaCmdResume = 2,   // slideshow resumed
    MediaCmdRestore = 3,  // slideshow stopped
};

inline constexpr int32_t kMediaStatusPlaying = 4;

// One media session. Each call blocks until the platform answered; false when
// the call failed (a session that vanished, a refused request).
class MediaSession {
public:
    virtual ~MediaSession() = default;
    virtual bool ReadPlaybackStatus(int32_t& status) = 0;
    // accepted: whether the player took the request.
    virtual bool TryPlay(bool& accepted) = 0;
    virtual bool TryPause(bool& accepted) = 0;
};

// Where sessions come from; null when there is no current session (or no
// session manager at all).
class MediaSessionSource {
public:
    virtual ~MediaSessionSource() = default;
    virtual std::unique_ptr<MediaSession> CurrentSession() = 0;
};

// The worker's state between commands; commands are handled strictly in order.
struct MediaHandoff {
    std::unique_ptr<MediaSession> session;
    bool captured = false;
    bool wasPlaying = false;
    bool pausedByUs = false;

    // A failing call ends the command's handling; the state stays usable.
    void Handle(MediaCmd cmd, MediaSessionSource& source);
};

// The queue of the one media worker, created with the first command of the
// process and never destroyed.
struct MediaControl {
    // Queues a command; never blocks on the media calls. Dropped after the worker
    // ended on a fatal error, or when the worker cannot be started.
    static void Post(MediaCmd cmd);
};
inline void MediaCaptureForSlideshow() { MediaControl::Post(MediaCmdCapture); }
inline void MediaPauseForSlideshow() { MediaControl::Post(MediaCmdPause); }
inline void MediaResumeForSlideshow() { MediaControl::Post(MediaCmdResume); }
inline void MediaRestoreAfterSlideshow() { MediaControl::Post(MediaCmdRestore); }
