// The installer window's install run, for real: it writes the program into the
// current user's program folder, registers it and makes the desktop shortcut. That
// is the test prefix's own user under Wine, so this runs there by default;
// anywhere else only with QE_TEST_INSTALL=1. TearDown removes every key, value,
// shortcut and file the run creates.
#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 20000;
constexpr DWORD kInstallTimeoutMs = 60000;
const wchar_t kCapsKey[] = L"Software\\Velisk\\Capabilities";

std::wstring ControlText(HWND window, int id) {
    wchar_t text[256] = {};
    GetWindowTextW(GetDlgItem(window, id), text, 256);
    return text;
}

void Click(HWND window, int id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

class SetupWindowInstallTest : public testing::Test {
protected:
    void SetUp() override {
        const char* optIn = std::getenv("QE_TEST_INSTALL");
        if (!UnderWine() && !(optIn && std::string(optIn) == "1")) {
            GTEST_SKIP() << "installs for the current user; outside a Wine test prefix set QE_TEST_INSTALL=1";
        }
        ASSERT_TRUE(box_.ok());
        std::wstring base = Known(FOLDERID_UserProgramFiles);
        if (base.empty()) base = Known(FOLDERID_LocalAppData) + L"\\Programs";
        folder_ = base + L"\\Velisk";
        desktop_ = Known(FOLDERID_Desktop);
        programs_ = Known(FOLDERID_Programs);
        ASSERT_FALSE(desktop_.empty());
        ASSERT_FALSE(Exists(folder_)) << "an earlier installation is still there: " << Narrow(folder_);
        ASSERT_FALSE(KeyExists(L"Software\\Classes\\Velisk.Image")) << "an earlier registration is still there";
        ASSERT_TRUE(TopLevelWindows(L"Velisk", 0).empty()) << "a viewer window is open";
        armed_ = true;
    }

    void TearDown() override {
        if (!armed_) return;
        for (const std::wstring& ext : ValueNames((std::wstring(kCapsKey) + L"\\FileAssociations").c_str())) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + ext + L"\\OpenWithProgids").c_str(),
                               L"Velisk.Image");
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\Velisk.Image");
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\Applications\\qe.exe");
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velisk");
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velisk");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\RegisteredApplications", L"Velisk");
        DeleteFileW((desktop_ + L"\\Quillmere.lnk").c_str());
        if (!programs_.empty()) DeleteFileW((programs_ + L"\\Quillmere.lnk").c_str());
        for (int i = 0; i < 50 && Exists(folder_) && !RemoveTree(folder_); ++i) Sleep(100);
    }

    QeSandbox box_;
    std::wstring folder_, desktop_, programs_;
    bool armed_ = false;
};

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
    EXPECT_TRUE(TopLevelWindows(L"Velisk", 0).empty()) << "the viewer must not have been opened";

    Click(window, 105);
    ExitResult exit = setup.WaitForExit(kWindowTimeoutMs);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
}

}  // namespace
