// Checks of the harness itself against this program's own probe child, whose
// behaviour is known, so a failing viewer test points at the viewer, not the harness.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/probe_child.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

// GetModuleFileNameW's count resizes the 32768-char buffer to the path.
std::wstring ThisProgram() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// Launches this test program itself, whose probe switches have known behaviour.
LaunchOptions Probe(std::vector<std::wstring> args, std::vector<EnvChange> env = {}) {
    LaunchOptions options;
    options.program = ThisProgram();
    options.args = std::move(args);
    options.env = std::move(env);
    return options;
}

TEST(Harness, QuotedArgumentsSplitBackUnchanged) {
    const std::vector<std::wstring> args = {
        L"plain", L"", L"two words", L"tab\there", L"quote\"inside", L"trailing\\", L"trailing space\\",
        L"C:\\dir with space\\", L"\\\\server\\share", L"a\\\\\"b", L"--BENCH", L"-x", L"\u4e2d\u6587 photo.jpg",
    };
    std::wstring line = BuildCommandLine(L"C:\\Program Files\\qe\\qe.exe", args);
    int argc = 0;
    UniqueLocalMem<wchar_t*> argvBlock(CommandLineToArgvW(line.c_str(), &argc));
    wchar_t** argv = argvBlock.get();
    ASSERT_NE(argv, nullptr);
    // One extra entry: the program path comes first.
    ASSERT_EQ(argc, static_cast<int>(args.size()) + 1) << Narrow(line);
    EXPECT_EQ(std::wstring(argv[0]), L"C:\\Program Files\\qe\\qe.exe");
    for (size_t i = 0; i < args.size(); ++i) {
        EXPECT_EQ(std::wstring(argv[i + 1]), args[i]) << "argument " << i << " of " << Narrow(line);
    }
}

TEST(Harness, ChildSeesSetEmptyRemovedAndInheritedVariables) {
    QeSandbox box;
    ASSERT_TRUE(box.ok());
    // These are set in the test's own environment before the start, so the child can only get them
    // by inheritance.
    SetEnvironmentVariableW(L"QE_ITEST_INHERITED", L"kept");
    // Set in lower case, while the removal names it in upper case. Windows environment names
    // ignore case, so removal must match either.
    SetEnvironmentVariableW(L"qe_itest_gone", L"should vanish");
    std::wstring out = box.root().Join(L"env.txt");
    ChildProcess child;
    std::wstring error;
    ASSERT_TRUE(child.Start(Probe({L"--probe-env", out, L"QE_ITEST_INHERITED", L"QE_ITEST_SET", L"QE_ITEST_EMPTY",
                                   L"QE_ITEST_GONE"},
                                  {{L"QE_ITEST_SET", L"abc"},
                                   {L"QE_ITEST_EMPTY", L""},
                                   {L"QE_ITEST_GONE", std::nullopt},  // other case than the one set
                                   {L"TMP", box.tempDir()},
                                   {L"TEMP", box.tempDir()}}),
                            &error))
        << Narrow(error);
    ExitResult exit = child.WaitForExit(10000);
    // Cleared before any assertion, so a failure cannot leave them in this process.
    SetEnvironmentVariableW(L"QE_ITEST_INHERITED", nullptr);
    SetEnvironmentVariableW(L"qe_itest_gone", nullptr);
    ASSERT_TRUE(exit.exited) << "probe still running after 10 s";
    EXPECT_EQ(exit.code, static_cast<DWORD>(kProbeExitCode));
    // The probe's temp line ends with a backslash after the sandbox folder set through TMP and
    // TEMP.
    std::string expected = Narrow(L"QE_ITEST_INHERITED=kept\r\nQE_ITEST_SET=abc\r\nQE_ITEST_EMPTY=\r\n"
                                  L"QE_ITEST_GONE missing\r\ntemp=" + box.tempDir() + L"\\\r\n");
    EXPECT_EQ(ReadFileBytes(out).value_or("<no file>"), expected);
}

TEST(Harness, ExitCodeIsReportedAndHungChildIsTerminated) {
    ChildProcess quick;
    std::wstring error;
    ASSERT_TRUE(quick.Start(Probe({L"--probe-exit", L"7"}), &error)) << Narrow(error);
    ExitResult done = quick.WaitForExit(10000);
    EXPECT_TRUE(done.exited);
    EXPECT_EQ(done.code, 7u);

    ChildProcess hung;
    ASSERT_TRUE(hung.Start(Probe({L"--probe-hang"}), &error)) << Narrow(error);
    // At 300 ms the probe is still hanging, so the harness must end it itself.
    ExitResult timedOut = hung.WaitForExit(300);
    EXPECT_FALSE(timedOut.exited);
    EXPECT_FALSE(hung.Running()) << "a child still running at the time-out must be terminated";
}

TEST(Harness, WindowOfAnotherProcessIsFoundReadCapturedAndClosed) {
    ChildProcess child;
    std::wstring error;
    ASSERT_TRUE(child.Start(Probe({L"--probe-window"}), &error)) << Narrow(error);
    HWND hwnd = WaitForWindow(child, kProbeClass, 10000, &error);
    ASSERT_NE(hwnd, nullptr) << Narrow(error);

    WindowState s = ReadWindowState(hwnd);
    EXPECT_EQ(s.className, kProbeClass);
    EXPECT_EQ(s.title, L"Probe");
    RECT expected{kProbeLeft, kProbeTop, kProbeLeft + kProbeWidth, kProbeTop + kProbeHeight};
    EXPECT_TRUE(SameRect(s.windowRect, expected)) << Narrow(RectText(s.windowRect));
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(s.zoomed);
    EXPECT_EQ(TopLevelWindows(kProbeClass, 0).size(), 1u);

    // The capture must see what the other process painted, or a "dark client" check
    // of the viewer would pass on an unread, black buffer.
    std::optional<ClientPixels> pixels;
    // Retries up to 40 times at 50 ms, about 2 s, until the white paint shows.
    for (int i = 0; i < 40 && !(pixels && MeanLuma(*pixels) > 250.0); ++i) {
        pixels = CaptureClient(hwnd);
        Sleep(50);
    }
    ASSERT_TRUE(pixels.has_value());
    EXPECT_GT(MeanLuma(*pixels), 250.0) << "the probe paints its client white";

    // WM_COPYDATA of 64 KiB crosses the process boundary intact in size.
    std::vector<wchar_t> big(32769, L'a');
    big.back() = L'\0';
    // The probe's reply must equal the byte count it received.
    EXPECT_EQ(SendCopyData(hwnd, 0x5145, big.data(), static_cast<DWORD>(big.size() * 2), 5000),
              std::optional<LRESULT>(static_cast<LRESULT>(big.size() * 2)));

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ExitResult exit = child.WaitForExit(10000);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, static_cast<DWORD>(kProbeExitCode));
}

}  // namespace
