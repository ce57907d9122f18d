// A window closed while the effect renderer's background probe is still
// making its device (it starts when the window switches to Direct2D and takes
// seconds under Wine's software rasterizer): the exit waits for it instead of
// tearing down what it writes, so the process ends cleanly and the probe's
// choice still reaches the timing log, once. And a warm-up whose driver never
// answers (QE_HANG_WARMUP) holds the exit only so long: the process ends, and
// with it the single-instance mutex, so the next photo opened gets a window
// of its own instead of being handed to a process without one.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

// The exit waits at most 5 s for the probe and the warm-up together; the rest
// is the ordinary shutdown.
constexpr DWORD kExitTimeoutMs = 20000;

// The timing log's lines that begin with prefix, and the whole log for a failure's message.
int LinesStartingWith(const QeSandbox& box, const std::string& prefix, std::string* log) {
    *log = ReadFileBytes(box.TimingLogPath()).value_or("");
    if (log->rfind("\xEF\xBB\xBF", 0) == 0) log->erase(0, 3);
    bool badEnding = false;
    int count = 0;
    for (const std::string& line : SplitCrLfLines(*log, &badEnding))
        if (line.rfind(prefix, 0) == 0) ++count;
    return count;
}

// Starts a viewer on the library with the timing log on, waits for its switch
// to Direct2D (the probe starts and the warm-up is released there) and closes
// the window at once; the close must end the process within the bound.
void CloseAtTheSwitchToDirect2D(const QeSandbox& box, std::vector<EnvChange> env) {
    ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    env.push_back({L"QE_LOG", L"1"});
    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box.Viewer({}, env), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, 10000, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);
    ASSERT_TRUE(WaitForFile(box.TimingLogPath(), 10000, [](const std::string& bytes) {
        return bytes.find("\r\nt_gpu,") != std::string::npos;
    })) << "the window never switched to Direct2D";
    ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));

    const ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "still running " << kExitTimeoutMs << " ms after the close";
    EXPECT_EQ(exit.code, 0u);
}

TEST(EffectProbeExit, AWindowClosedAtTheSwitchToDirect2DWaitsForTheProbeAndLogsItsChoice) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    ASSERT_NO_FATAL_FAILURE(CloseAtTheSwitchToDirect2D(box, {}));
    std::string log;
    EXPECT_EQ(LinesStartingWith(box, "effects_backend,", &log), 1)
        << "the probe's choice, logged once, even though the window closed first:\n"
        << log;
}

TEST(EffectProbeExit, AWarmUpHungInTheDriverNeverKeepsAClosedWindowsProcessAlive) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    ASSERT_NO_FATAL_FAILURE(CloseAtTheSwitchToDirect2D(box, {{L"QE_HANG_WARMUP", L"1"}}));
    std::string log;
    EXPECT_EQ(LinesStartingWith(box, "exit_threads_let_go,", &log), 1)
        << "the exit should have let the hung warm-up go:\n"
        << log;
}

}  // namespace
