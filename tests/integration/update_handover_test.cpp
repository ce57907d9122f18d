// The update hand-over end to end: the installed viewer, closed while a verified
// newer installer waits in its update folder, starts that installer with
// "--quiet --update", and the installer reports its result next to itself. The
// installer installs for real into the current user's program folder and registry
// (install_fixture.h says where this runs and how it is cleaned up).
#include <gtest/gtest.h>

#include <windows.h>
#include <bcrypt.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/install_fixture.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 20000;
constexpr DWORD kResultTimeoutMs = 30000;
// Newer than the running program, so the hand-over takes place.
const char kPendingVersion[] = "0.8.0";
const wchar_t kInstallerName[] = L"VeliskSetup-0.8.0.exe";

// Lower-case hex SHA-256 of the bytes; empty when the provider fails.
std::string Sha256Hex(const std::string& bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return {};
    unsigned char digest[32] = {};
    const bool ok = BCryptHash(algorithm, nullptr, 0,
                               reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                               static_cast<ULONG>(bytes.size()), digest, sizeof digest) == 0;
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Waits for every process whose file name is `name` to end.
void WaitForProcessesNamed(const wchar_t* name, DWORD timeoutMs) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, name, -1, TRUE) != CSTR_EQUAL) continue;
        if (UniqueHandle process{OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)})
            WaitForSingleObject(process.get(), timeoutMs);
    }
}

class UpdateHandoverTest : public InstallFixture {
protected:
    void TearDown() override {
        // The installer the viewer started runs on after the test's wait for its result.
        if (armed_) WaitForProcessesNamed(kInstallerName, 30000);
        InstallFixture::TearDown();
    }
};

TEST_F(UpdateHandoverTest, ClosingTheInstalledViewerRunsTheVerifiedInstaller) {
    // The installed copy: only it runs the updater.
    const std::wstring installed = folder_ + L"\\qe.exe";
    ASSERT_TRUE(SHCreateDirectoryExW(nullptr, folder_.c_str(), nullptr) == ERROR_SUCCESS);
    ASSERT_TRUE(CopyFileW(QeExePath().c_str(), installed.c_str(), FALSE));

    // A downloaded, verified installer of a newer version waiting in the update folder.
    const std::wstring update = box_.dataDir() + L"\\update";
    ASSERT_TRUE(SHCreateDirectoryExW(nullptr, update.c_str(), nullptr) == ERROR_SUCCESS);
    const std::wstring installer = update + L"\\" + kInstallerName;
    ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"VeliskSetup.exe").c_str(), installer.c_str(), FALSE));
    const std::optional<std::string> bytes = ReadFileBytes(installer);
    ASSERT_TRUE(bytes.has_value());
    const std::string sha256 = Sha256Hex(*bytes);
    ASSERT_EQ(sha256.size(), 64u);
    ASSERT_TRUE(WriteFileBytes(update + L"\\pending.txt", std::string(kPendingVersion) + "\n" + Narrow(kInstallerName) +
                                                       "\n" + std::to_string(bytes->size()) + "\n" + sha256 + "\n"));

    ChildProcess viewer;
    std::wstring error;
    LaunchOptions options = box_.Viewer({});
    options.program = installed;
    ASSERT_TRUE(viewer.Start(options, &error)) << Narrow(error);
    HWND window = WaitForWindow(viewer, kViewerClass, kWindowTimeoutMs, &error);
    ASSERT_NE(window, nullptr) << Narrow(error);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ExitResult exit = viewer.WaitForExit(kExitTimeoutMs);
    ASSERT_TRUE(exit.exited) << "the viewer did not end after WM_CLOSE";

    // The attempt is counted before the start, the result written by the installer.
    EXPECT_EQ(ReadFileBytes(update + L"\\attempts.txt").value_or("(missing)"), std::string(kPendingVersion) + "\n1\n");
    std::optional<std::string> result = WaitForFile(update + L"\\install-result.txt", kResultTimeoutMs,
                                                    [](const std::string& text) { return !text.empty(); });
    EXPECT_EQ(result.value_or("(no install-result.txt)"), "0\n");
    EXPECT_TRUE(ReadFileBytes(installed) == ReadFileBytes(QeExePath())) << "the carried viewer must be installed";
    EXPECT_TRUE(KeyExists(L"Software\\Classes\\Velisk.Image")) << "the installer's registration did not run";
}

}  // namespace
