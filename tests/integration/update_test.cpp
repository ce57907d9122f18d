// The update self-test switch seen from outside: "--updatetest check" against the
// local test server (qe_update_server.exe serving the signed fixtures of the
// build), and "startup" / "exit" on prepared update folders. Each run writes its
// decision to result.txt in the folder it was given.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "base/scoped_win.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "update_test_fixtures.h"

namespace {

// Upper bound for one qe.exe --updatetest run, download included.
constexpr DWORD kRunTimeoutMs = 60000;
// The second line of result.txt for the outcomes that name the manifest's version.
const std::string kVersionText = "清单版本 0.8.0";
const wchar_t kInstallerName[] = L"VeliskSetup-0.8.0.exe";

std::wstring Fixture(const std::wstring& name) { return std::wstring(kUpdateFixtureFolder) + L"\\" + name; }

// Names of the plain files directly in folder, with subfolders left out; the list is empty when
// the folder is missing or holds nothing.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    return names;
}

// True when any file ends in ".part". The length test needs at least one character before the
// suffix, so a file named just ".part" does not count.
bool HasPartFile(const std::wstring& folder) {
    for (const std::wstring& name : FilesIn(folder)) {
        if (name.size() > 5 && name.substr(name.size() - 5) == L".part") return true;
    }
    return false;
}

// The test server on a free port of 127.0.0.1, terminated with its owner.
class UpdateServer {
public:
    bool Start(const TempFolder& root, const std::wstring& manifest, const std::wstring& mode) {
        // The port file name carries the mode and the manifest, so servers started for different
        // cases in the same root do not read each other's port.
        std::wstring portFile = root.Join(L"port-" + mode + L"-" + manifest + L".txt");
        LaunchOptions options;
        options.program = TestProgramFolder() + L"qe_update_server.exe";
        options.args = {L"--root", kUpdateFixtureFolder, L"--port-file", portFile, L"--manifest", manifest,
                        L"--mode", mode};
        std::wstring error;
        if (!process_.Start(options, &error)) return false;
        // Waits up to 10000 ms for the server to leave a non-empty port file.
        std::optional<std::string> port =
            WaitForFile(portFile, 10000, [](const std::string& bytes) { return !bytes.empty(); });
        if (!port || port->empty()) return false;
        // Widens each byte to a wchar_t, which is enough for the ASCII digits of a port.
        port_ = std::wstring(port->begin(), port->end());
        return true;
    }
    const std::wstring& port() const { return port_; }
    // Kills the server process; port() still returns the last port afterwards.
    void Stop() { process_.Kill(); }

private:
    ChildProcess process_;
    std::wstring port_;
};

class UpdateSelfTest : public testing::Test {
protected:
    // Every test needs the sandbox's folders; a fatal failure in SetUp keeps the test body from
    // running.
    void SetUp() override { ASSERT_TRUE(box_.ok()); }

    // A new empty folder for one run.
    std::wstring Folder(const std::wstring& name) { return box_.root().MakeSubfolder(name); }

    // Runs "qe.exe --updatetest args..." and returns its exit code (~0u on a failed start).
    DWORD Run(const std::vector<std::wstring>& args) {
        // The switch goes first, then the mode and its arguments.
        std::vector<std::wstring> all = {L"--updatetest"};
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess child;
        std::wstring error;
        if (!child.Start(box_.Viewer(all), &error)) {
            ADD_FAILURE() << Narrow(error);
            return ~0u;
        }
        ExitResult exit = child.WaitForExit(kRunTimeoutMs);
        // Not fatal: the exit code is still returned, so the caller's own comparison reports as
        // well.
        EXPECT_TRUE(exit.exited) << "qe.exe --updatetest did not end in time";
        return exit.code;
    }

    std::string Result(const std::wstring& folder) {
        // A missing result file gives a text that no outcome can equal, so the comparison fails
        // with a readable value.
        return ReadFileBytes(folder + L"\\result.txt").value_or("<no result.txt>");
    }

    // A check run in a fresh folder against a server with the given manifest and mode.
    std::string Check(const std::wstring& name, const std::wstring& manifest, const std::wstring& mode,
                      std::wstring* folderOut = nullptr, const std::vector<std::wstring>& extra = {}) {
        UpdateServer server;
        // Each check gets its own server, which lives only for this call.
        if (!server.Start(box_.root(), manifest, mode)) {
            ADD_FAILURE() << "the test server did not start";
            return {};
        }
        std::wstring folder = Folder(name);
        std::vector<std::wstring> args = {L"check", folder, L"--port", server.port()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The run itself must end with 0 whatever the outcome; the outcome is read from
        // result.txt.
        EXPECT_EQ(Run(args), 0u) << Narrow(name);
        if (folderOut) *folderOut = folder;
        return Result(folder);
    }

    void RequireSignedFixtures() {
        // Tests that need the server's signed manifests call this first; it only skips and never
        // fails.
        if (!kUpdateFixturesSigned) GTEST_SKIP() << "no private key in this build to sign fixtures";
    }

    QeSandbox box_;
};

TEST_F(UpdateSelfTest, CheckDownloadsVerifiesRecordsAndThenThrottles) {
    RequireSignedFixtures();
    UpdateServer server;
    ASSERT_TRUE(server.Start(box_.root(), L"good.json", L"ok"));
    std::wstring folder = Folder(L"ok");
    // Mode in capitals and a trailing backslash on the folder.
    ASSERT_EQ(Run({L"CHECK", folder + L"\\", L"--port", server.port()}), 0u);
    // A fresh folder with a good manifest downloads: the first result line is the outcome and the
    // second is the version text.
    EXPECT_EQ(Result(folder), "downloaded\n" + kVersionText + "\n");

    std::optional<std::string> installer = ReadFileBytes(folder + L"\\" + kInstallerName);
    ASSERT_TRUE(installer);
    EXPECT_EQ(*installer, ReadFileBytes(Fixture(kInstallerName)).value_or("?"));
    // The signed text holds the size and digest on its fourth and fifth lines.
    std::string signedText = ReadFileBytes(Fixture(L"good.txt")).value_or("");
    std::smatch m;
    // The two captured groups must reappear in pending.txt after the version and the installer
    // name, in that order.
    ASSERT_TRUE(std::regex_match(signedText, m, std::regex("quillmere-update\n0\\.8\\.0\n[^\n]+\n(\\d+)\n([0-9a-f]{64})")));
    EXPECT_EQ(ReadFileBytes(folder + L"\\pending.txt").value_or(""),
              "0.8.0\nVeliskSetup-0.8.0.exe\n" + m[1].str() + "\n" + m[2].str() + "\n");
    std::string checked = ReadFileBytes(folder + L"\\checked.txt").value_or("");
    // checked.txt holds the check time as 1 to 19 decimal digits and a newline.
    ASSERT_TRUE(std::regex_match(checked, std::regex("\\d{1,19}\n")));
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // FILETIME counts 100 ns ticks since 1601. Dividing by 10000000 gives seconds, and subtracting
    // 11644473600 (the seconds from 1601 to 1970) gives Unix time. For example, 133000000000000000
    // ticks become 13300000000 s and then 1655526400.
    long long now = static_cast<long long>(((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) |
                                            ft.dwLowDateTime) / 10000000ull - 11644473600ull);
    // The recorded time must be within 120 seconds of now, on either side.
    EXPECT_LE(std::llabs(std::stoll(checked) - now), 120);
    // A finished download leaves no partial file behind.
    EXPECT_FALSE(HasPartFile(folder));

    ASSERT_EQ(Run({L"check", folder, L"--port", server.port()}), 0u);
    // Checking again right away is refused by the throttle that checked.txt records.
    EXPECT_EQ(Result(folder), "throttled\n上次检查在 0 分钟前\n");
}

TEST_F(UpdateSelfTest, CheckOutcomes) {
    RequireSignedFixtures();
    struct Case {
        const wchar_t* name;
        const wchar_t* manifest;
        const wchar_t* mode;
        std::vector<std::wstring> extra;
        std::string result;
        // Every listed case expects checked.txt, even the failed ones; only the server-down test
        // expects none.
        bool checkedWritten;
    };
    // Shared by the plusone and minusone modes.
    const std::string badSize = "badsize\n" + kVersionText + "，下载的文件大小对不上\n";
    const Case cases[] = {
        {L"notfound", L"good.json", L"404", {}, "notfound\n\n", true},
        {L"status500", L"good.json", L"500", {}, "neterror\n\n", true},
        {L"badhash", L"good.json", L"wrongbytes", {}, "badhash\n" + kVersionText + "，下载的文件 SHA-256 对不上\n", true},
        {L"plusone", L"good.json", L"plusone", {}, badSize, true},
        {L"minusone", L"good.json", L"minusone", {}, badSize, true},
        {L"badurl", L"badurl.json", L"ok", {}, "badurl\n\n", true},
        {L"notnewer", L"good.json", L"ok", {L"--current", L"0.8.0"}, "notnewer\n" + kVersionText + "\n", true},
        {L"badsignature", L"changed.json", L"ok", {}, "badsignature\n\n", true},
        {L"badmanifest", L"malformed.json", L"ok", {}, "badmanifest\n\n", true},
        {L"overlong", L"good.json", L"long", {}, "neterror\n\n", true},
        {L"exact64k", L"good.json", L"exact64k", {}, "downloaded\n" + kVersionText + "\n", true},
    };
    // Each case gets its own server and folder through Check, so results cannot leak between
    // cases.
    for (const Case& c : cases) {
        std::wstring folder;
        EXPECT_EQ(Check(c.name, c.manifest, c.mode, &folder, c.extra), c.result) << Narrow(c.name);
        EXPECT_EQ(ReadFileBytes(folder + L"\\checked.txt").has_value(), c.checkedWritten) << Narrow(c.name);
        EXPECT_FALSE(HasPartFile(folder)) << Narrow(c.name);
        // Any outcome other than downloaded must leave neither the installer nor pending.txt in
        // the folder.
        if (c.result.rfind("downloaded", 0) != 0) {
            EXPECT_FALSE(ReadFileBytes(folder + L"\\" + kInstallerName)) << Narrow(c.name);
            EXPECT_FALSE(ReadFileBytes(folder + L"\\pending.txt")) << Narrow(c.name);
        }
    }
}

// What is already in the folder: an older pending installer is replaced, the same
// verified one is not fetched again, and a version given up on is not downloaded.
TEST_F(UpdateSelfTest, CheckRespectsPendingAndAttemptRecords) {
    RequireSignedFixtures();
    UpdateServer server;
    ASSERT_TRUE(server.Start(box_.root(), L"good.json", L"ok"));
    std::wstring folder = Folder(L"records");
    ASSERT_TRUE(WriteFileBytes(folder + L"\\Old-0.7.5.exe", "MZold"));
    // pending.txt lines are the version, the installer name, the size and a 64-character digest;
    // here they describe an older 0.7.5 entry whose installer is five bytes.
    ASSERT_TRUE(WriteFileBytes(folder + L"\\pending.txt", "0.7.5\nOld-0.7.5.exe\n5\n" + std::string(64, 'a') + "\n"));
    ASSERT_EQ(Run({L"check", folder, L"--port", server.port()}), 0u);
    EXPECT_EQ(Result(folder), "downloaded\n" + kVersionText + "\n");
    // Downloading 0.8.0 deletes the older pending installer.
    EXPECT_FALSE(ReadFileBytes(folder + L"\\Old-0.7.5.exe"));
    // 28 characters cover the first two lines: "0.8.0\n" is 6 and "VeliskSetup-0.8.0.exe\n" is 22.
    EXPECT_EQ(ReadFileBytes(folder + L"\\pending.txt").value_or("").substr(0, 28), "0.8.0\nVeliskSetup-0.8.0.exe\n");

    ASSERT_TRUE(DeleteFileW((folder + L"\\checked.txt").c_str()));  // past the throttle
    ASSERT_EQ(Run({L"check", folder, L"--port", server.port()}), 0u);
    // The pending 0.8.0 entry left by the first run makes the outcome alreadyhave.
    EXPECT_EQ(Result(folder), "alreadyhave\n" + kVersionText + "\n");

    ASSERT_TRUE(DeleteFileW((folder + L"\\checked.txt").c_str()));
    // Three recorded attempts at 0.8.0 make the check give up on that version.
    ASSERT_TRUE(WriteFileBytes(folder + L"\\attempts.txt", "0.8.0\n3\n"));
    ASSERT_EQ(Run({L"check", folder, L"--port", server.port()}), 0u);
    EXPECT_EQ(Result(folder), "gaveup\n" + kVersionText + "\n");
}

TEST_F(UpdateSelfTest, CheckWithTheServerDownIsANetworkErrorWithoutThrottle) {
    UpdateServer server;
    ASSERT_TRUE(server.Start(box_.root(), L"good.json", L"ok"));
    // The port is copied before Stop, so the run targets a port where the server no longer
    // answers.
    std::wstring port = server.port();
    server.Stop();
    std::wstring folder = Folder(L"down");
    ASSERT_EQ(Run({L"check", folder, L"--port", port}), 0u);
    EXPECT_EQ(Result(folder), "neterror\n\n");
    // Unlike the status500 case, a server that cannot be reached leaves no checked.txt, so the
    // next check is not throttled.
    EXPECT_FALSE(ReadFileBytes(folder + L"\\checked.txt"));
}

TEST_F(UpdateSelfTest, StartupReconcilesTheFolder) {
    // Starts with a newline so that each case's version can be put in front as the first line; a
    // size of 5 and a digest of 64 'a's follow.
    const std::string pending = "\nVeliskSetup-0.8.0.exe\n5\n" + std::string(64, 'a') + "\n";
    struct Case {
        const wchar_t* name;
        std::string attempts;
        std::string pendingVersion;
        std::string result;
        size_t filesLeft;  // result.txt included
    };
    // Only the empty case starts with nothing. The reached and stale cases clear the folder down
    // to result.txt, while gaveup keeps attempts.txt and checked.txt.
    const Case cases[] = {
        {L"empty", "", "", "nothing\n\n", 1},
        {L"reached", "0.7.0\n1\n", "0.7.0", "updated\n已更新到 0.7.0\n", 1},
        {L"stale", "", "0.6.9", "cleared\n\n", 1},
        {L"gaveup", "0.8.0\n3\n", "0.8.0", "gaveup\n\n", 3},  // attempts, checked, result
    };
    for (const Case& c : cases) {
        std::wstring folder = Folder(std::wstring(L"startup-") + c.name);
        if (!c.attempts.empty()) {
            // checked.txt and attempts.txt are written together, and only for cases with an
            // attempts record.
            ASSERT_TRUE(WriteFileBytes(folder + L"\\checked.txt", "1\n"));
            ASSERT_TRUE(WriteFileBytes(folder + L"\\attempts.txt", c.attempts));
        }
        if (!c.pendingVersion.empty()) {
            ASSERT_TRUE(WriteFileBytes(folder + L"\\pending.txt", c.pendingVersion + pending));
            // The installer stub is five bytes, the size that pending.txt names.
            ASSERT_TRUE(WriteFileBytes(folder + L"\\VeliskSetup-0.8.0.exe", "MZabc"));
        }
        ASSERT_EQ(Run({L"startup", folder}), 0u) << Narrow(c.name);
        EXPECT_EQ(Result(folder), c.result) << Narrow(c.name);
        // Counts plain files only, through FilesIn.
        EXPECT_EQ(FilesIn(folder).size(), c.filesLeft) << Narrow(c.name);
    }
}

TEST_F(UpdateSelfTest, ExitPreparesAVerifiedInstallerThreeTimesOnly) {
    RequireSignedFixtures();
    std::wstring folder = Folder(L"exit");
    ASSERT_EQ(Run({L"exit", folder}), 0u);
    // An empty folder has nothing to launch.
    EXPECT_EQ(Result(folder), "none\n没有下好的安装包\n");

    std::string signedText = ReadFileBytes(Fixture(L"good.txt")).value_or("");
    std::smatch m;
    // $ anchors at the end of the signed text, so the captures are its last size and digest lines.
    ASSERT_TRUE(std::regex_search(signedText, m, std::regex("\n(\\d+)\n([0-9a-f]{64})$")));
    ASSERT_TRUE(CopyFileW(Fixture(kInstallerName).c_str(), (folder + L"\\" + kInstallerName).c_str(), FALSE));
    ASSERT_TRUE(WriteFileBytes(folder + L"\\pending.txt",
                           "0.8.0\nVeliskSetup-0.8.0.exe\n" + m[1].str() + "\n" + m[2].str() + "\n"));
    std::string installer = Narrow(folder + L"\\" + kInstallerName);
    // Each of the first three runs reports the launch command with --quiet --update and the
    // attempt number, and attempts.txt counts up 1, 2, 3.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_EQ(Run({L"exit", folder}), 0u);
        EXPECT_EQ(Result(folder), "launch\n" + installer + " --quiet --update\n第 " + std::to_string(attempt) + " 次\n");
        EXPECT_EQ(ReadFileBytes(folder + L"\\attempts.txt").value_or(""), "0.8.0\n" + std::to_string(attempt) + "\n");
    }
    // A fourth run launches nothing and leaves the count at 3.
    ASSERT_EQ(Run({L"exit", folder}), 0u);
    EXPECT_EQ(Result(folder), "none\n这个版本已经试过 3 次\n");
    EXPECT_EQ(ReadFileBytes(folder + L"\\attempts.txt").value_or(""), "0.8.0\n3\n");
}

TEST_F(UpdateSelfTest, BadArgumentsExitWithTwoAndWriteNothing) {
    const std::vector<std::vector<std::wstring>> cases = {
        {L"check", L"FOLDER"},
        {L"check", L"FOLDER", L"--port", L"0"},
        {L"startup", L"FOLDER", L"--port", L"70000"},
        {L"startup", L"FOLDER", L"--port", L"12a"},
        {L"install", L"FOLDER"},
        {L"startup", L"\\/"},
    };
    // n numbers the folders bad0, bad1 and so on, one per case.
    int n = 0;
    for (std::vector<std::wstring> args : cases) {
        std::wstring folder = box_.root().Join(L"bad" + std::to_wstring(n++));
        for (std::wstring& a : args) {
            // "FOLDER" is a placeholder for this case's not-yet-existing folder; other arguments,
            // such as "\/", are kept as written.
            if (a == L"FOLDER") a = folder;
        }
        // Check without --port, ports 0, 70000 and "12a", the mode install and the folder "\/"
        // must each give exit code 2.
        EXPECT_EQ(Run(args), 2u) << Narrow(args[0] + L" " + args[1]);
        // The folder must not have been created by a refused run.
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(args[1]);
    }
}

}  // namespace
