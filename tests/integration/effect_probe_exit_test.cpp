// A window closed while the effect renderer's background probe is still
// making its device (it starts when the window switches to Direct2D and takes
// seconds under Wine's software rasterizer): the exit waits for it instead of
// tearing down what it writes, so the process ends cleanly and the probe's
// choice still reaches the timing log, once.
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

// The exit waits at most 5 s for the probe; the rest is the ordinary shutdown.
constexpr DWORD kExitTimeoutMs = 20000;

TEST(EffectProbeExit, AWindowClosedAtTheSwitchToDirect2DWaitsForTheProbeAndLogsItsChoice) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box.Viewer({}, {{L"QE_LOG", L"1"}}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, 10000, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);
    // The probe starts with the switch to Direct2D; the close follows at once.
    ASSERT_TRUE(WaitForFile(box.TimingLogPath(), 10000, [](const std::string& bytes) {
        return bytes.find("\r\nt_gpu,") != std::string::npos;
    })) << "the window never switched to Direct2D";
    ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));

    const ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "still running " << kExitTimeoutMs << " ms after the close";
    EXPECT_EQ(exit.code, 0u);
    std::string log = ReadFileBytes(box.TimingLogPath()).value_or("");
    if (log.rfind("\xEF\xBB\xBF", 0) == 0) log.erase(0, 3);
    bool badEnding = false;
    int backend = 0;
    for (const std::string& line : SplitCrLfLines(log, &badEnding))
        if (line.rfind("effects_backend,", 0) == 0) ++backend;
    EXPECT_EQ(backend, 1) << "the probe's choice, logged once, even though the window closed first:\n" << log;
}

}  // namespace
