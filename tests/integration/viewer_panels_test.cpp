// Panels taller than the default window, seen from outside: a camera photo's
// info panel in the 1280 x 800 window has more rows than fit, the wheel over
// the panel scrolls them instead of turning the page, and the wheel over the
// photo still turns the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kProbeTimeoutMs = 10000;

// The shared camera samples as Windows paths with a trailing backslash, or empty.
std::wstring CameraSamples() {
    const std::wstring samples = SamplePhotosFolder();
    return samples.empty() ? samples : samples + L"cameras\\";
}

bool LogHasStartup(const std::string& log) { return log.find("startup,") != std::string::npos; }

class ViewerPanelsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        ASSERT_FALSE(AnotherViewerIsOpen()) << kAnotherViewerOpen;
    }

    QeSandbox box_;
};

TEST_F(ViewerPanelsTest, WheelOverTheOpenInfoPanelScrollsItsRowsAndElsewhereTurnsThePage) {
    const std::wstring samples = CameraSamples();
    if (samples.empty()) GTEST_SKIP() << "QE_TEST_PHOTOS is not set: no camera photo with a full set of info rows";
    const std::wstring folder = box_.root().MakeSubfolder(L"photos");
    ASSERT_FALSE(folder.empty());
    for (const wchar_t* name : {L"Canon_40D.jpg", L"Nikon_D70.jpg"}) {
        ASSERT_TRUE(CopyFileW((samples + name).c_str(), (folder + L"\\" + name).c_str(), FALSE))
            << "could not copy " << Narrow(name);
    }
    // Windowed at the default size, the info panel open from the start.
    ASSERT_TRUE(WriteFileBytes(box_.SettingsPath(),
                               "[view]\r\nfullscreen=0\r\ninfoPanel=1\r\nmaximized=0\r\nleft=0\r\ntop=0\r\n"
                               "right=1280\r\nbottom=800\r\n"));

    ChildProcess viewer;
    std::wstring error;
    ASSERT_TRUE(viewer.Start(box_.Viewer({folder + L"\\Canon_40D.jpg"}, {{L"QE_LOG", L"1"}, {L"QUILLMERE_LANG", L"zh"}}),
                             &error))
        << Narrow(error);
    HWND hwnd = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(hwnd, nullptr) << "expected qe.exe to show its main window: " << Narrow(error);
    ASSERT_EQ(Narrow(WaitForTitle(hwnd, L"Canon_40D.jpg - Quillmere", 5000)), "Canon_40D.jpg - Quillmere");
    // The rows past the size come with the decoded photo.
    std::optional<std::string> log = WaitForFile(box_.TimingLogPath(), 10000, LogHasStartup);
    ASSERT_TRUE(log && LogHasStartup(*log)) << "expected a \"startup\" line in qe-log.csv:\n" << log.value_or("");
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";

    WindowState state = ReadWindowState(hwnd);
    ASSERT_FALSE(state.zoomed);
    ASSERT_LE(Height(state.clientRect), 800) << "the window is not at its default size";
    const int width = Width(state.clientRect), height = Height(state.clientRect);

    // Twelve notches down over the panel (320 DIP at the right; the test display
    // runs at 96 DPI): its rows move, the photo stays. With rows that fit, the
    // wheel would turn the page here too.
    PostWheel(hwnd, width - 160, height / 2, -12);
    ASSERT_TRUE(WaitUntilPostedMessagesHandled(hwnd, kProbeTimeoutMs)) << "the viewer did not answer its probe";
    EXPECT_EQ(Narrow(ReadWindowState(hwnd).title), "Canon_40D.jpg - Quillmere")
        << "the wheel over the info panel turned the page";

    // Over the photo the wheel keeps turning the page.
    PostWheel(hwnd, 100, height / 2, -1);
    EXPECT_EQ(Narrow(WaitForTitle(hwnd, L"Nikon_D70.jpg - Quillmere", 3000)), "Nikon_D70.jpg - Quillmere");

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
}

}  // namespace
