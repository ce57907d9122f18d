// The installer VeliskSetup.exe seen from outside. The quiet runs all install into
// a "--target" folder of the test's sandbox, where the carried viewer's
// registration runs as a dry run: nothing outside the sandbox (registry, Start
// menu, program folder) is touched, and the tests check that it was not. The
// installer itself is copied into the sandbox so install-result.txt lands there.
// The window test only opens the window and closes it again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kSetupTimeoutMs = 90000;
constexpr DWORD kWindowTimeoutMs = 20000;
constexpr wchar_t kSetupClass[] = L"VeliskSetup";

// Everything the real registration writes under HKCU.
const wchar_t* const kRegistrationKeys[] = {
    L"Software\\Classes\\Velisk.Image",
    L"Software\\Classes\\Applications\\qe.exe",
    L"Software\\Velisk",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velisk",
};

bool RegisteredApplicationValueExists() {
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\RegisteredApplications", L"Velisk", RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<bool> RegistrationSnapshot() {
    std::vector<bool> snapshot;
    for (const wchar_t* key : kRegistrationKeys) snapshot.push_back(KeyExists(key));
    snapshot.push_back(RegisteredApplicationValueExists());
    return snapshot;
}

FILETIME LastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box_.ok()) << "could not create the test's temporary folders";
        setup_ = box_.root().Join(L"VeliskSetup.exe");
        ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"VeliskSetup.exe").c_str(), setup_.c_str(), FALSE))
            << "VeliskSetup.exe is expected beside the test program";
        registry_ = RegistrationSnapshot();
    }
    void TearDown() override {
        EXPECT_EQ(RegistrationSnapshot(), registry_) << "a quiet install with a target must not touch the registry";
    }

    LaunchOptions Setup(const std::vector<std::wstring>& args, const std::vector<EnvChange>& env = {}) const {
        LaunchOptions options = box_.Viewer(args, env);
        options.program = setup_;
        return options;
    }

    ExitResult RunSetup(const std::vector<std::wstring>& args) {
        ChildProcess child;
        std::wstring error;
        EXPECT_TRUE(child.Start(Setup(args), &error)) << Narrow(error);
        return child.WaitForExit(kSetupTimeoutMs);
    }

    std::wstring ResultFile() const { return box_.root().Join(L"install-result.txt"); }

    QeSandbox box_;
    std::wstring setup_;
    std::vector<bool> registry_;
};

// The build embeds the built viewer byte for byte and the installer's manifest.
TEST_F(SetupTest, CarriesTheViewerAndItsManifest) {
    UniqueModule module(
        LoadLibraryExW(setup_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module);
    auto resource = [&](const wchar_t* name, const wchar_t* type) {
        HRSRC found = FindResourceW(module.get(), name, type);
        HGLOBAL loaded = found ? LoadResource(module.get(), found) : nullptr;
        const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        return bytes ? std::string(bytes, SizeofResource(module.get(), found)) : std::string();
    };
    const std::string carried = resource(L"QEEXE", MAKEINTRESOURCEW(10));
    const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    module.reset();
    EXPECT_TRUE(carried == ReadFileBytes(QeExePath()).value_or("")) << "QEEXE must be the built qe.exe";
    for (const char* part : {"name=\"Velisk.Setup\"", "level=\"asInvoker\"", "PerMonitorV2", "true/pm",
                             "Microsoft.Windows.Common-Controls"}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

TEST_F(SetupTest, QuietTargetInstallWritesTheCarriedProgramAndRunsADryRun) {
    const std::wstring target = box_.root().Join(L"Install To");
    const std::wstring exe = target + L"\\qe.exe";
    // Mixed case, a trailing backslash and --update in front of the target.
    ExitResult exit = RunSetup({L"--Update", L"--QUIET", L"--target", target + L"\\"});
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    const std::optional<std::string> built = ReadFileBytes(QeExePath());
    ASSERT_TRUE(built.has_value());
    EXPECT_TRUE(ReadFileBytes(exe) == built) << "the installed qe.exe must be the built one byte for byte";
    EXPECT_FALSE(Exists(exe + L".new"));
    // The registration ran from the installed copy as a dry run: its report names it.
    EXPECT_EQ(ReadFileBytes(target + L"\\install-dryrun.txt").value_or("(missing)"), Narrow(exe) + "\n0.7.0\n");
    EXPECT_EQ(ReadFileBytes(ResultFile()).value_or("(missing)"), "0\n");
}

TEST_F(SetupTest, BadArgumentsChangeNothing) {
    struct Case {
        std::vector<std::wstring> args;
        std::string result;  // install-result.txt, empty: none written
    };
    const std::wstring target = box_.root().Join(L"never");
    const Case cases[] = {
        {{L"--quiet", L"--bogus", L"--target", target}, ""},
        {{L"--quiet", L"--update", L"--bogus", L"--target", target}, "1\n"},
        {{L"--quiet", L"--target"}, ""},
    };
    for (const Case& c : cases) {
        DeleteFileW(ResultFile().c_str());
        ExitResult exit = RunSetup(c.args);
        ASSERT_TRUE(exit.exited);
        EXPECT_EQ(exit.code, 1u) << c.args.size();
        EXPECT_EQ(ReadFileBytes(ResultFile()).value_or(""), c.result);
        EXPECT_FALSE(Exists(target));
    }
}

// A folder that cannot be written: ten attempts half a second apart, then 3.
TEST_F(SetupTest, UnwritableTargetEndsWithThreeAfterTheRetries) {
    const std::wstring blocker = box_.root().Join(L"blocker");
    ASSERT_TRUE(WriteFileBytes(blocker, "not a folder"));
    ExitResult exit = RunSetup({L"--quiet", L"--update", L"--target", blocker});
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 3u);
    EXPECT_GE(exit.elapsedMs, 4500u) << "expected ten attempts 500 ms apart";
    EXPECT_EQ(ReadFileBytes(ResultFile()).value_or(""), "3\n");
    EXPECT_EQ(ReadFileBytes(blocker).value_or(""), "not a folder");
}

// The program file held open without sharing: the move over it fails every time,
// and the temporary file is removed again after each attempt.
TEST_F(SetupTest, LockedProgramFileLeavesNoTemporaryFile) {
    const std::wstring target = box_.root().MakeSubfolder(L"locked");
    const std::wstring exe = target + L"\\qe.exe";
    ASSERT_TRUE(WriteFileBytes(exe, "old program"));
    UniqueHandle held(CreateFileW(exe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    ExitResult exit = RunSetup({L"--quiet", L"--target", target});
    held.reset();
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 3u);
    EXPECT_FALSE(Exists(exe + L".new"));
    EXPECT_EQ(ReadFileBytes(exe).value_or(""), "old program");
}

// A viewer running from the target folder is waited for 15 s and never killed; one
// running from another folder does not delay the install.
TEST_F(SetupTest, WaitsOnlyForViewersOfTheInstallPath) {
    ASSERT_TRUE(TopLevelWindows(kViewerClass, 0).empty()) << "another viewer window is open";
    const std::wstring target = box_.root().MakeSubfolder(L"running");
    const std::wstring exe = target + L"\\qe.exe";
    ASSERT_TRUE(CopyFileW(QeExePath().c_str(), exe.c_str(), FALSE));
    const FILETIME before = LastWrite(exe);

    ChildProcess viewer;
    std::wstring error;
    LaunchOptions options = box_.Viewer({});
    options.program = exe;
    ASSERT_TRUE(viewer.Start(options, &error)) << Narrow(error);
    ASSERT_NE(WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error), nullptr) << Narrow(error);

    ChildProcess setup;
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(setup.Start(Setup({L"--quiet", L"--target", target}), &error)) << Narrow(error);
    // Watched for its whole run, not at one moment: quiet mode never makes a window.
    bool windowSeen = false;
    while (WaitForSingleObject(setup.handle(), 50) == WAIT_TIMEOUT && GetTickCount64() - started < kSetupTimeoutMs)
        windowSeen = windowSeen || !TopLevelWindows(kSetupClass, setup.pid()).empty();
    EXPECT_FALSE(windowSeen) << "quiet mode must not make a window";
    ExitResult exit = setup.WaitForExit(0);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 2u);
    EXPECT_GE(GetTickCount64() - started, 15000u) << "the installer waits 15 s for the running viewer";
    EXPECT_TRUE(viewer.Running()) << "the viewer must not be ended by the installer";
    const FILETIME after = LastWrite(exe);
    EXPECT_EQ(CompareFileTime(&before, &after), 0) << "the program file must stay untouched";

    // The same running viewer, another target: no wait.
    const std::wstring other = box_.root().Join(L"other");
    exit = RunSetup({L"--quiet", L"--target", other});
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    EXPECT_LT(exit.elapsedMs, 14000u);
    EXPECT_TRUE(Exists(other + L"\\qe.exe"));
    viewer.Kill();
}

// Without --quiet the switches are ignored and the window opens, in the language
// QUILLMERE_LANG names; closing it ends the installer with 0.
TEST_F(SetupTest, UpdateOrTargetWithoutQuietOpenTheWindow) {
    struct Case {
        std::vector<std::wstring> args;
        const wchar_t* lang;
        const wchar_t* title;
        const wchar_t* desktopBox;
        const wchar_t* cancel;
    };
    const Case cases[] = {
        {{L"--update"}, L"en", L"Quillmere Setup", L"Create a Desktop Shortcut", L"Cancel"},
        {{L"--target", box_.root().Join(L"t")}, L"zh-CN", L"Quillmere 安装", L"在桌面创建快捷方式", L"取消"},
    };
    for (const Case& c : cases) {
        ChildProcess setup;
        std::wstring error;
        ASSERT_TRUE(setup.Start(Setup(c.args, {{L"QUILLMERE_LANG", c.lang}}), &error)) << Narrow(error);
        HWND hwnd = WaitForWindow(setup, kSetupClass, kWindowTimeoutMs, &error);
        ASSERT_NE(hwnd, nullptr) << Narrow(error);
        EXPECT_EQ(ReadWindowState(hwnd).title, c.title);
        std::vector<std::wstring> texts;
        for (int id = 101; id <= 105; ++id) {
            wchar_t text[256] = {};
            GetWindowTextW(GetDlgItem(hwnd, id), text, 256);
            texts.push_back(text);
        }
        EXPECT_EQ(texts[0], c.desktopBox);
        EXPECT_EQ(texts[4], c.cancel);
        for (const std::wstring& text : texts) EXPECT_FALSE(text.empty());
        EXPECT_FALSE(Exists(box_.root().Join(L"t"))) << "the window ignores --target";
        // Painted by the window itself: its dark background and the blue primary button.
        RECT button{};
        GetWindowRect(GetDlgItem(hwnd, 104), &button);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&button), 2);
        // Left of the centred caption, inside the rounded corners: plain button fill.
        const int sampleX = button.left + 8, sampleY = (button.top + button.bottom) / 2;
        uint32_t corner = 0, primary = 0;
        for (int i = 0; i < 50 && (corner != 0x29292B || primary != 0x0A84FF); ++i) {
            if (std::optional<ClientPixels> pixels = CaptureClient(hwnd)) {
                corner = pixels->argb[5 * pixels->width + 5] & 0xFFFFFF;
                if (sampleX >= 0 && sampleX < pixels->width && sampleY >= 0 && sampleY < pixels->height) {
                    primary = pixels->argb[sampleY * pixels->width + sampleX] & 0xFFFFFF;
                }
            }
            if (corner != 0x29292B || primary != 0x0A84FF) Sleep(100);
        }
        EXPECT_EQ(corner, 0x29292Bu);
        EXPECT_EQ(primary, 0x0A84FFu);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        ExitResult exit = setup.WaitForExit(kWindowTimeoutMs);
        ASSERT_TRUE(exit.exited);
        EXPECT_EQ(exit.code, 0u);
        EXPECT_FALSE(Exists(ResultFile()));
    }
}

}  // namespace
