/*
 * Runs the updater inside the program. StartUpdater reconciles the update folder, then starts a
 * background thread that waits, checks at intervals while automatic updates are on, and records
 * each decided check in last.txt. At exit, LaunchPendingInstaller stops that thread and hands a
 * verified pending installer to a new process, recording the attempt first. A short toast is drawn
 * after a start-up that found the update in effect. UpdaterState is process-wide and reached
 * through State().
 */
#include "system/updater.h"

#include "system/install_locations.h"

#include <knownfolders.h>

#include "i18n/message_format.h"
#include "ui/draw.h"
#include "ui/text_formats.h"
#include "ui/ui_hooks.h"
#include "base/clock.h"
#include "base/easing.h"
#include "base/number_format.h"
#include "base/utf8.h"
#include "photo/data_dirs.h"
#include "system/update_check.h"
#include "system/update_decision.h"
#include "system/update_manifest.h"
#include "system/update_settings.h"

namespace {

// The toast lasts 3250 ms: a 250 ms fade-in, full opacity until 3000 ms, then a 250 ms fade-out
// that ends exactly at 3250.
constexpr double kToastMs = 3250;
constexpr double kToastFadeMs = 250;
constexpr double kToastFadeOutAtMs = 3000;

// Touched by the UI thread only; the thread shares nothing but the stop event.
struct UpdaterState {
    // Set once StartUpdater passes the installed-copy test; without it, LaunchPendingInstaller
    // does nothing.
    bool started = false;
    UniqueHandle stopEvent;
    UniqueHandle thread;
    std::wstring toastText;
    // Stays zero until the first draw, so the toast's clock starts when it is first shown, not at
    // start-up.
    double toastStartMs = 0;
};

UpdaterState& State() {
    static UpdaterState state;
    return state;
}

DWORD WINAPI UpdaterThreadMain(void*) {
    SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    UpdaterSchedule schedule;
    schedule.stopEvent = State().stopEvent.get();
    schedule.autoOn = [] { return IsAutoUpdateOn(); };
    // Throttled and Stopped leave last.txt alone, so it keeps the latest check that actually
    // decided something.
    schedule.check = [stop = schedule.stopEvent](bool force) {
        Ctx ctx = MakeUpdateCtx(stop);
        std::wstring detail;
        Result result = CheckOnce(ctx, detail, force);
        if (result != Result::Throttled && result != Result::Stopped)
            WriteFileAtomic(UpdateFilePath(ctx, L"last.txt"),
                            std::string(ResultWord(result)) + "\n" + Utf8FromWide(detail) + "\n");
    };
    RunUpdaterSchedule(schedule);
    return 0;
}

bool CreateInstallerProcess(const std::wstring& path, const std::wstring& commandLine,
                            const std::wstring& folder) {
    // The first try uses CREATE_BREAKAWAY_FROM_JOB so the installer can leave the job this process
    // is in. If that creation fails, for example because the job forbids breakaway, it retries
    // with no flags.
    for (DWORD flags : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), 0ul}) {
        std::wstring line = commandLine;  // CreateProcessW may write into it
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                           folder.c_str(), &startup, &info)) {
            UniqueHandle process(info.hProcess), thread(info.hThread);  // nothing waits for the installer
            return true;
        }
    }
    return false;
}

}  // namespace

void RunUpdaterSchedule(const UpdaterSchedule& schedule) {
    // Returns when the event is signalled or the wait fails; only a timeout goes on to a check.
    if (WaitForSingleObject(schedule.stopEvent, schedule.firstWaitMs) != WAIT_TIMEOUT) return;
    // Only the first round is forced. force turns false after the first interval even if automatic
    // updates were off then, so that forced check is not made up later. autoOn is read again every
    // round, so a change of the setting applies without a restart.
    bool force = true;
    for (;;) {
        if (schedule.autoOn()) schedule.check(force);
        if (WaitForSingleObject(schedule.stopEvent, schedule.intervalMs) != WAIT_TIMEOUT) return;
        force = false;
    }
}

bool PreparePendingInstall(const Ctx& ctx, std::wstring& installerPath, std::wstring& reason,
                           UniqueHandle* installer) {
    std::optional<PendingInstall> pending;
    // A missing or invalid record becomes an empty optional for DecideHandOver.
    if (PendingInstall read; ReadPending(ctx, read)) pending = read;
    std::optional<InstallAttempts> attempts;
    if (InstallAttempts read; ReadAttempts(ctx, read.version, read.count)) attempts = read;
    HandOverDecision decision = DecideHandOver(pending, ctx.currentVersion, attempts);
    static_assert(kMaxInstallAttempts == 3, "the give-up reason names the limit");
    switch (decision.action) {
    case HandOverAction::NothingPending:
        reason = L"没有下好的安装包";
        return false;
    case HandOverAction::NotNewer:
        reason = L"安装包版本不比现在新";
        return false;
    case HandOverAction::GaveUp:
        reason = L"这个版本已经试过 3 次";
        return false;
    case HandOverAction::VerifyAndStart:
        break;
    }
    std::wstring path = UpdateFilePath(ctx, WideFromUtf8(pending->fileName));
    UniqueHandle verified = OpenVerifiedInstaller(ctx, *pending);
    if (!verified) {
        // An installer that fails the check is removed together with its record, so the next exit
        // finds nothing pending instead of retrying the same bytes.
        DeleteFileW(UpdateFilePath(ctx, L"pending.txt").c_str());
        DeleteFileW(path.c_str());
        reason = L"安装包校验不过";
        return false;
    }
    // Counted before the start: an installer that crashes still uses up an attempt.
    const uint64_t count = decision.previousAttempts + 1;
    WriteAttempts(ctx, pending->version, count);
    installerPath = path;
    // Example: two earlier starts give count 3 and the reason "第 3 次".
    reason = L"第 " + WideFromUtf8(DecimalText(count)) + L" 次";
    // The handle reaches the caller only when one was asked for; otherwise verified closes on
    // return.
    if (installer) *installer = std::move(verified);
    return true;
}

bool HandOverPendingInstaller(const Ctx& ctx, bool autoOn, const InstallerLauncher& launch) {
    if (!autoOn) return false;
    std::wstring path, reason;
    UniqueHandle held;
    if (!PreparePendingInstall(ctx, path, reason, &held)) return false;
    // The command line quotes the path and adds --quiet --update, and the installer starts in the
    // update folder.
    bool started = launch(path, L"\"" + path + L"\" --quiet --update", ctx.updateFolder);
    held.reset();  // only now, with the installer process already running from those bytes
    return started;
}

void StartUpdater() {
    UpdaterState& state = State();
    // Only an installed copy runs the updater. Elsewhere started stays false and the exit
    // hand-over is skipped.
    if (!IsRunningInstalledCopy()) return;
    Ctx ctx = MakeUpdateCtx(nullptr);
    std::wstring detail;
    // Reconciliation runs on the calling thread before the background thread exists, so a check
    // never meets the leftover .part or .tmp files.
    if (ReconcileUpdateFolder(ctx, detail) == StartupOutcome::Updated)
        state.toastText = TrF(L"已更新到 {0}", ctx.currentVersion);
    state.started = true;
    // The event is manual-reset, so once signalled, every later wait in the thread returns at
    // once. If creating it fails, no thread is started.
    state.stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (state.stopEvent)
        state.thread.reset(CreateThread(nullptr, 0, UpdaterThreadMain, nullptr, 0, nullptr));
}

// Only signals the thread; it is waited for at exit in LaunchPendingInstaller.
void StopUpdater() {
    if (State().stopEvent) SetEvent(State().stopEvent.get());
}

void LaunchPendingInstaller() {
    UpdaterState& state = State();
    if (!state.started) return;
    if (state.stopEvent) SetEvent(state.stopEvent.get());
    bool threadEnded = true;
    if (state.thread) {
        // Waits at most 3 seconds; the hand-over goes ahead even if the thread is still inside a
        // check.
        threadEnded = WaitForSingleObject(state.thread.get(), 3000) == WAIT_OBJECT_0;
        state.thread.reset();
    }
    // autoOn is read again here, so turning automatic updates off prevents the hand-over even of
    // an installer already downloaded.
    HandOverPendingInstaller(MakeUpdateCtx(state.stopEvent.get()), IsAutoUpdateOn(), CreateInstallerProcess);
    // A thread still running past its wait keeps testing the event (a closed
    // one would no longer read as "stop"), so the event then lasts until the
    // process ends.
    if (threadEnded) state.stopEvent.reset();
    else state.stopEvent.release();
}

bool IsUpdatedToastAnimating() {
    const UpdaterState& state = State();
    // toastStartMs above zero means the toast has been drawn at least once.
    return !state.toastText.empty() && state.toastStartMs > 0 && NowMs() - state.toastStartMs <= kToastMs;
}

void DrawUpdatedToast(float x, float y) {
    UpdaterState& state = State();
    if (state.toastText.empty()) return;
    // The first draw stamps the start time and starts the animation timer so that later frames
    // repaint.
    if (state.toastStartMs == 0) {
        state.toastStartMs = NowMs();
        TheUiHooks().startAnimationTimer();
    }
    double t = NowMs() - state.toastStartMs;
    if (t > kToastMs) {
        state.toastText.clear();
        return;
    }
    double a = 1;
    // Example: at t = 3100 the fade-out argument is 0.4. Past 3250 the text is cleared and nothing
    // more is drawn.
    if (t < kToastFadeMs) a = EaseInOutCubic(t / kToastFadeMs);
    else if (t > kToastFadeOutAtMs) a = 1 - EaseInOutCubic((t - kToastFadeOutAtMs) / kToastFadeMs);
    // The panel is 32 dp tall and ends at y, so it sits above the given point; its width is the
    // text width plus 16 dp on each side.
    D2D1_RECT_F box{x, y - Dp(32), x + MeasureSlotTextWidth(state.toastText, 2) + 2 * Dp(16), y};
    // Panel opacity peaks at 0.85, and the text is drawn at 0.9 of the panel's opacity.
    auto opacity = static_cast<float>(a * 0.85);
    DrawPanel(box, Dp(10), opacity);
    DrawTextLine(state.toastText, GetTextFormat(9), box, opacity * 0.9f, D2D1::ColorF(1, 1, 1, 1));
}
