// The installer window's install run, for real: it writes the program into the
// current user's program folder, registers it and makes the desktop shortcut
// (install_fixture.h says where this runs and how it is cleaned up).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/integration/install_fixture.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 20000;
constexpr DWORD kInstallTimeoutMs = 60000;

std::wstring ControlText(HWND window, int id) {
    wchar_t text[256] = {};
    GetWindowTextW(GetDlgItem(window, id), text, 256);
    return text;
}

void Click(HWND window, int id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

class SetupWindowInstallTest : public InstallFixture {};

// A first install with the default-viewer and open options turned off: the window
// ends in the done state with the program written, registered and on the desktop.
TEST_F(SetupWindowInstallTest, FirstInstallEndsInTheDoneState) {
    ChildProcess setup;
    std::wstring error;
    LaunchOptions options = box_.Viewer({}, {{L"QUILLMERE_LANG", L"zh-CN"}});
    options.program = TestProgramFolder() + L"VeliskSetup.exe";
    ASSERT_TRUE(setup.Start(options, &error)) << Narrow(error);
    HWND window = WaitForWindow(setup, L"VeliskSetup", kWindowTimeoutMs, &error);
    ASSERT_NE(window, nullptr) << Narrow(error);
    EXPECT_EQ(ControlText(window, 104), L"安装");
    EXPECT_EQ(ControlText(window, 105), L"取消");

    Click(window, 102);  // no default-viewer dialogs
    Click(window, 103);  // do not open the viewer afterwards
    Click(window, 104);
    const DWORD start = GetTickCount();
    while (ControlText(window, 104) != L"开始使用" && GetTickCount() - start < kInstallTimeoutMs) Sleep(100);
    ASSERT_EQ(ControlText(window, 104), L"开始使用") << "expected the done state";
    EXPECT_EQ(ControlText(window, 105), L"关闭");

    EXPECT_TRUE(ReadFileBytes(folder_ + L"\\qe.exe") == ReadFileBytes(QeExePath()));
    EXPECT_FALSE(Exists(folder_ + L"\\qe.exe.new"));
    EXPECT_TRUE(KeyExists(L"Software\\Classes\\Velisk.Image")) << "the registration run did not register";
    EXPECT_TRUE(Exists(desktop_ + L"\\Quillmere.lnk"));
    EXPECT_TRUE(TopLevelWindows(kViewerClass, 0).empty()) << "the viewer must not have been opened";

    Click(window, 105);
    ExitResult exit = setup.WaitForExit(kWindowTimeoutMs);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
}

}  // namespace
