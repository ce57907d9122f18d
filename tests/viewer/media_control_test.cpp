/*
 * Drives MediaHandoff, which pauses and resumes a system media player around a slideshow, against
 * a fake session that logs every request in a call string. Capture asks the source for the current
 * session and records whether it was playing, starting it if not. Pause and Resume follow the
 * slideshow, and Restore returns the player to its state at capture and drops the session. Each
 * Scenario owns one player, one source and one handoff, so tests compare the call log and the
 * playing flag after a sequence of commands.
 */
#include "viewer/media_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A player: its status and every request it received.
struct FakePlayer {
    bool playing = false;
    // Refused requests are still logged but do not change playing.
    bool refuses = false;
    // A vanished player makes every call fail before anything is logged.
    bool vanished = false;
    std::string calls;
};

class FakeSession : public MediaSession {
public:
    explicit FakeSession(FakePlayer& p) : p_(p) {}
    bool ReadPlaybackStatus(int32_t& status) override {
        if (p_.vanished) return false;
        // Any status other than kMediaStatusPlaying counts as not playing.
        status = p_.playing ? kMediaStatusPlaying : 5;
        return true;
    }
    bool TryPlay(bool& accepted) override { return Request(true, accepted); }
    bool TryPause(bool& accepted) override { return Request(false, accepted); }

private:
    // Returns false for a failed call. Otherwise accepted tells whether the player took the
    // request, and only an accepted request changes the playing flag.
    bool Request(bool play, bool& accepted) {
        if (p_.vanished) return false;
        p_.calls += play ? "play;" : "pause;";
        accepted = !p_.refuses;
        if (accepted) p_.playing = play;
        return true;
    }
    FakePlayer& p_;
};

struct FakeSource : MediaSessionSource {
    FakePlayer* player = nullptr;  // null: no current session
    // Counts calls to CurrentSession, so a test can see that each Capture asks again.
    int captures = 0;
    std::unique_ptr<MediaSession> CurrentSession() override {
        ++captures;
        return player ? std::make_unique<FakeSession>(*player) : nullptr;
    }
};

struct Scenario {
    FakePlayer player;
    FakeSource source;
    MediaHandoff handoff;
    // The source points at this scenario's own player, so every session it hands out shares that
    // state.
    Scenario() { source.player = &player; }
    void Do(MediaCmd cmd) { handoff.Handle(cmd, source); }
};

TEST(MediaHandoff, PlayingMusicPausesAndResumesWithTheSlideshowAndKeepsPlaying) {
    Scenario s;
    s.player.playing = true;
    s.Do(MediaCmdCapture);
    EXPECT_TRUE(s.player.playing);
    s.Do(MediaCmdPause);
    EXPECT_FALSE(s.player.playing);
    s.Do(MediaCmdResume);
    EXPECT_TRUE(s.player.playing);
    s.Do(MediaCmdRestore);
    EXPECT_TRUE(s.player.playing);
    // Music already playing is neither started at capture nor touched at restore, so only the
    // slideshow's own pause and resume appear.
    EXPECT_EQ(s.player.calls, "pause;play;");
}

TEST(MediaHandoff, MusicTheSlideshowStartedIsPausedAgainAtStop) {
    Scenario s;
    s.Do(MediaCmdCapture);
    EXPECT_TRUE(s.player.playing);
    s.Do(MediaCmdRestore);
    EXPECT_FALSE(s.player.playing);
    // Capture started the music, so Restore pauses it again.
    EXPECT_EQ(s.player.calls, "play;pause;");
}

TEST(MediaHandoff, StopWhilePausedPlaysTheMusicAgain) {
    Scenario s;
    s.player.playing = true;
    s.Do(MediaCmdCapture);
    s.Do(MediaCmdPause);
    s.Do(MediaCmdRestore);
    EXPECT_TRUE(s.player.playing);
}

TEST(MediaHandoff, PausedByHandDuringAPausedSlideshowIsResumedAtStop) {
    Scenario s;
    s.player.playing = true;
    s.Do(MediaCmdCapture);
    s.Do(MediaCmdPause);
    // These changes bypass the fake session and leave no log entry. Restore still plays, because
    // the music was playing at capture.
    s.player.playing = true;   // the user plays ...
    s.player.playing = false;  // ... and pauses by hand
    s.Do(MediaCmdRestore);
    EXPECT_TRUE(s.player.playing);
}

TEST(MediaHandoff, NoSessionOrAFailingSessionDoesNothing) {
    Scenario s;
    s.source.player = nullptr;
    for (MediaCmd cmd : {MediaCmdCapture, MediaCmdPause, MediaCmdResume, MediaCmdRestore}) s.Do(cmd);
    // With no session, nothing is captured and no request reaches the player.
    EXPECT_FALSE(s.handoff.captured);
    EXPECT_EQ(s.player.calls, "");

    Scenario gone;
    gone.player.playing = true;
    gone.Do(MediaCmdCapture);
    gone.player.vanished = true;
    gone.Do(MediaCmdPause);
    gone.Do(MediaCmdResume);
    gone.Do(MediaCmdRestore);
    EXPECT_FALSE(gone.handoff.captured);  // forgotten even though the last call failed
    // The session is released as well as forgotten.
    EXPECT_FALSE(gone.handoff.session);

    Scenario refused;  // a player refusing the pause is not resumed later
    refused.player.playing = true;
    refused.Do(MediaCmdCapture);
    refused.player.refuses = true;
    refused.Do(MediaCmdPause);
    // A refused pause is not counted as the handoff's own, so the later Resume sends no play.
    EXPECT_FALSE(refused.handoff.pausedByUs);
    refused.player.refuses = false;
    refused.Do(MediaCmdResume);
    EXPECT_EQ(refused.player.calls, "pause;");
}

TEST(MediaHandoff, EachSlideshowCapturesAfresh) {
    Scenario s;
    s.Do(MediaCmdCapture);
    s.Do(MediaCmdRestore);
    s.player.playing = true;  // playing by the second start
    s.Do(MediaCmdCapture);
    // Each Capture takes the session again and rereads the status. The second run therefore sees
    // the music playing and leaves it on at Restore.
    EXPECT_EQ(s.source.captures, 2);
    EXPECT_TRUE(s.handoff.wasPlaying);
    s.Do(MediaCmdRestore);
    EXPECT_TRUE(s.player.playing);
}

}  // namespace
