// Installing, registering and uninstalling for real, seen from outside: a copy of
// qe.exe in the sandbox runs "--install --quiet", "--uninstall" and "--set-default"
// against the current user's registry, Start menu and program folder. That is the
// test prefix's own user under Wine, so these tests run there by default; anywhere
// else (a real Windows profile) only with QE_TEST_INSTALL=1. The confirmed uninstall
// is the cleanup; a safety net removes whatever a failed run left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <set>
#include <string>
#include <vector>

#include "tests/integration/install_fixture.h"
#include "tests/integration/qe_files.h"
#include "tests/integration/qe_platform.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"
#include "tests/integration/qe_window.h"

namespace {

constexpr DWORD kExitTimeoutMs = 15000;
const wchar_t kJpgOpenWith[] = L"Software\\Classes\\.jpg\\OpenWithProgids";
const wchar_t* const kCommonTypes[] = {L".jpg", L".jpeg", L".png", L".heic", L".webp"};

struct Value {
    bool found = false;
    DWORD type = 0;
    std::wstring text;
    DWORD number = 0;
};

Value ReadValue(const std::wstring& key, const wchar_t* name) {
    Value value;
    BYTE buffer[8192] = {};
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, buffer, &bytes) !=
        ERROR_SUCCESS) {
        return value;
    }
    value.found = true;
    if (value.type == REG_DWORD) value.number = *reinterpret_cast<DWORD*>(buffer);
    else value.text = reinterpret_cast<const wchar_t*>(buffer);
    return value;
}

// Name and data of every value of a key.
std::vector<std::pair<std::wstring, std::wstring>> ValuesOf(const std::wstring& key) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    UniqueRegKey opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameChars = 256;
        BYTE data[2048] = {};
        DWORD bytes = sizeof(data) - 2;
        if (RegEnumValueW(opened.get(), i, name, &nameChars, nullptr, nullptr, data, &bytes) != ERROR_SUCCESS) break;
        values.emplace_back(name, reinterpret_cast<const wchar_t*>(data));
    }
    return values;
}

// The text of a system message box (its static text has the id 0xFFFF).
std::wstring MessageBoxText(HWND box) {
    HWND text = GetDlgItem(box, 0xFFFF);
    wchar_t buffer[2048] = {};
    DWORD_PTR ignored = 0;
    if (text) SendMessageTimeoutW(text, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &ignored);
    return buffer;
}

// Waits for the child's next message box, returns its text and presses the button.
std::wstring AnswerMessageBox(const ChildProcess& child, int button, DWORD timeoutMs = 10000) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < deadline && child.Running()) {
        for (HWND box : TopLevelWindows(L"#32770", child.pid())) {
            // Read once the box has built its text and the button to press.
            if (!IsWindowVisible(box) || !GetDlgItem(box, button)) continue;
            std::wstring text = MessageBoxText(box);
            if (text.empty()) continue;
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            // Wait until that box is gone before looking for the next one.
            for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
            return text;
        }
        Sleep(50);
    }
    return L"(no message box)";
}

class InstallTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        installed_ = folder_ + L"\\qe.exe";
        copy_ = box_.root().Join(L"qe.exe");
        ASSERT_TRUE(CopyFileW(QeExePath().c_str(), copy_.c_str(), FALSE));
    }

    void TearDown() override {
        if (armed_) {
            // This test's own values, and the associations an uninstall already took
            // out of the capabilities (the fixture finds only those still listed).
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kJpgOpenWith, L"Other.Image");
            for (const auto& [ext, ignored] : associations_) {
                RegDeleteKeyValueW(HKEY_CURRENT_USER,
                                   (L"Software\\Classes\\" + ext + L"\\OpenWithProgids").c_str(), L"Velisk.Image");
            }
            for (const wchar_t* ext : kCommonTypes) {
                std::wstring key =
                    std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") + ext;
                RegDeleteTreeW(HKEY_CURRENT_USER, (key + L"\\UserChoice").c_str());
            }
        }
        InstallFixture::TearDown();
    }

    ExitResult Run(const std::wstring& program, const std::vector<std::wstring>& args) {
        ChildProcess child;
        std::wstring error;
        LaunchOptions options = box_.Viewer(args, {{L"QUILLMERE_LANG", L"zh-CN"}});
        options.program = program;
        EXPECT_TRUE(child.Start(options, &error)) << Narrow(error);
        return child.WaitForExit(kExitTimeoutMs);
    }

    // Starts the program, answers its message boxes in turn, returns their texts.
    std::vector<std::wstring> RunAnswering(const std::wstring& program, const std::vector<std::wstring>& args,
                                           const std::vector<int>& buttons, ExitResult* exit) {
        ChildProcess child;
        std::wstring error;
        LaunchOptions options = box_.Viewer(args, {{L"QUILLMERE_LANG", L"zh-CN"}});
        options.program = program;
        EXPECT_TRUE(child.Start(options, &error)) << Narrow(error);
        std::vector<std::wstring> texts;
        for (int button : buttons) texts.push_back(AnswerMessageBox(child, button));
        *exit = child.WaitForExit(kExitTimeoutMs);
        return texts;
    }

    void ExpectRegistered() {
        const std::wstring command = L"\"" + installed_ + L"\" \"%1\"";
        const std::wstring icon = installed_ + L",0";
        struct Row {
            std::wstring key;
            const wchar_t* name;
            std::wstring text;
        } rows[] = {
            {kProgIdKey, nullptr, L"Quillmere 图片"},
            {std::wstring(kProgIdKey) + L"\\DefaultIcon", nullptr, icon},
            {std::wstring(kProgIdKey) + L"\\shell\\open\\command", nullptr, command},
            {std::wstring(kProgIdKey) + L"\\shell\\open", L"FriendlyAppName", L"Quillmere"},
            {kAppKey, L"FriendlyAppName", L"Quillmere"},
            {std::wstring(kAppKey) + L"\\shell\\open\\command", nullptr, command},
            {kCapsKey, L"ApplicationName", L"Quillmere"},
            {kCapsKey, L"ApplicationDescription", L"秒开、全屏大图不卡的看图软件"},
            {kCapsKey, L"ApplicationIcon", icon},
            {L"Software\\RegisteredApplications", L"Velisk", kCapsKey},
            {kUninstallKey, L"DisplayName", L"Quillmere"},
            {kUninstallKey, L"DisplayIcon", installed_},
            {kUninstallKey, L"DisplayVersion", L"0.7.0"},
            {kUninstallKey, L"InstallLocation", folder_},
            {kUninstallKey, L"UninstallString", L"\"" + installed_ + L"\" --uninstall"},
        };
        for (const Row& row : rows) {
            Value value = ReadValue(row.key, row.name);
            EXPECT_TRUE(value.found && value.type == REG_SZ && value.text == row.text)
                << Narrow(row.key) << " \"" << (row.name ? Narrow(row.name) : "(default)") << "\": \""
                << Narrow(value.text) << "\"";
        }
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(installed_.c_str(), GetFileExInfoStandard, &data));
        const struct {
            const wchar_t* name;
            DWORD number;
        } numbers[] = {{L"EstimatedSize", data.nFileSizeLow >> 10}, {L"NoModify", 1}, {L"NoRepair", 1}};
        for (const auto& n : numbers) {
            Value value = ReadValue(kUninstallKey, n.name);
            EXPECT_TRUE(value.found && value.type == REG_DWORD && value.number == n.number) << Narrow(n.name);
        }

        associations_ = ValuesOf(std::wstring(kCapsKey) + L"\\FileAssociations");
        EXPECT_EQ(associations_.size(), 40u);
        std::set<std::wstring> supported;
        for (const auto& [ext, ignored] : ValuesOf(std::wstring(kAppKey) + L"\\SupportedTypes")) supported.insert(ext);
        EXPECT_EQ(supported.size(), 40u);
        for (const auto& [ext, progId] : associations_) {
            EXPECT_EQ(progId, L"Velisk.Image") << Narrow(ext);
            EXPECT_TRUE(supported.count(ext)) << Narrow(ext);
            Value openWith = ReadValue(L"Software\\Classes\\" + ext + L"\\OpenWithProgids", L"Velisk.Image");
            EXPECT_TRUE(openWith.found && openWith.type == REG_SZ && openWith.text.empty()) << Narrow(ext);
        }
    }

    void ExpectShortcut() {
        const ScopedComInit com(COINIT_APARTMENTTHREADED);
        {
            Microsoft::WRL::ComPtr<IShellLinkW> link;
            ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))));
            Microsoft::WRL::ComPtr<IPersistFile> file;
            ASSERT_TRUE(SUCCEEDED(link.As(&file)));
            ASSERT_TRUE(SUCCEEDED(file->Load((programs_ + L"\\Quillmere.lnk").c_str(), STGM_READ)))
                << "no Start-menu shortcut";
            wchar_t text[MAX_PATH] = {};
            link->GetPath(text, MAX_PATH, nullptr, 0);
            EXPECT_EQ(CompareStringOrdinal(text, -1, installed_.c_str(), -1, TRUE), CSTR_EQUAL) << Narrow(text);
            link->GetDescription(text, MAX_PATH);
            EXPECT_STREQ(text, L"Quillmere");
            int icon = -1;
            link->GetIconLocation(text, MAX_PATH, &icon);
            EXPECT_EQ(CompareStringOrdinal(text, -1, installed_.c_str(), -1, TRUE), CSTR_EQUAL) << Narrow(text);
            EXPECT_EQ(icon, 0);
        }
    }

    std::wstring installed_, copy_;
    std::vector<std::pair<std::wstring, std::wstring>> associations_;
};

TEST_F(InstallTest, DryRunWritesItsTwoLinesAndTouchesNothingElse) {
    for (const std::vector<std::wstring>& args :
         {std::vector<std::wstring>{L"--install", L"--quiet", L"--dry-run"},
          std::vector<std::wstring>{L"--INSTALL", L"--Quiet", L"--DRY-RUN"}}) {
        DeleteFileW(box_.root().Join(L"install-dryrun.txt").c_str());
        ExitResult exit = Run(copy_, args);
        ASSERT_TRUE(exit.exited);
        EXPECT_EQ(exit.code, 0u);
        std::optional<std::string> report = ReadFileBytes(box_.root().Join(L"install-dryrun.txt"));
        ASSERT_TRUE(report);
        EXPECT_EQ(*report, Narrow(copy_) + "\n0.7.0\n");
    }
    EXPECT_FALSE(Exists(folder_));
    EXPECT_FALSE(KeyExists(kProgIdKey));
    EXPECT_FALSE(KeyExists(L"Software\\Velisk"));
    EXPECT_FALSE(Exists(programs_ + L"\\Quillmere.lnk"));

    // A folder where the report cannot be written (a folder already holds its name).
    std::wstring blocked = box_.root().MakeSubfolder(L"blocked");
    ASSERT_FALSE(blocked.empty());
    ASSERT_TRUE(CreateDirectoryW((blocked + L"\\install-dryrun.txt").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(copy_.c_str(), (blocked + L"\\qe.exe").c_str(), FALSE));
    ExitResult exit = Run(blocked + L"\\qe.exe", {L"--install", L"--quiet", L"--dry-run"});
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 1u);
}

TEST_F(InstallTest, QuietInstallThenCancelledAndConfirmedUninstall) {
    // Another program's Open-with entry and an old-named shortcut, there before the install.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kJpgOpenWith, L"Other.Image", REG_SZ, L"", 2), ERROR_SUCCESS);
    const std::wstring legacy = programs_ + L"\\镜匣.lnk";
    ASSERT_TRUE(CreateDirectoryW(programs_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(WriteFileBytes(legacy, ""));

    ExitResult exit = Run(copy_, {L"--install", L"--quiet", L"extra"});
    ASSERT_TRUE(exit.exited);
    ASSERT_EQ(exit.code, 0u);
    EXPECT_EQ(ReadFileBytes(installed_), ReadFileBytes(copy_)) << "the installed program is a byte copy";
    EXPECT_FALSE(Exists(legacy)) << "the old-named shortcut is removed";
    ExpectShortcut();
    ExpectRegistered();

    // The installed copy installs itself again: no copy, same registration.
    exit = Run(installed_, {L"--install", L"--quiet"});
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    ExpectRegistered();

    // Cancelled: nothing changes.
    std::vector<std::wstring> texts = RunAnswering(installed_, {L"--uninstall"}, {IDCANCEL}, &exit);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], L"确定卸载 Quillmere 吗？\n（你的照片不会受影响）");
    EXPECT_TRUE(Exists(installed_));
    EXPECT_TRUE(Exists(programs_ + L"\\Quillmere.lnk"));
    ExpectRegistered();

    // The real roaming data folder (not QE_DATADIR): settings and undo log go, the rest stays.
    const std::wstring roaming = Known(FOLDERID_RoamingAppData) + L"\\Velisk";
    const bool roamingExisted = Exists(roaming);
    ASSERT_TRUE(roamingExisted || CreateDirectoryW(roaming.c_str(), nullptr));
    const bool catalogExisted = Exists(roaming + L"\\catalog.txt");
    ASSERT_TRUE(WriteFileBytes(roaming + L"\\settings.ini", "x"));
    ASSERT_TRUE(WriteFileBytes(roaming + L"\\undo.txt", "x"));
    if (!catalogExisted) {
        ASSERT_TRUE(WriteFileBytes(roaming + L"\\catalog.txt", "x"));
    }

    // Confirmed, from the installed copy: its folder goes after it has exited.
    texts = RunAnswering(installed_, {L"--uninstall"}, {IDOK, IDOK}, &exit);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], L"已经卸载。");
    for (const wchar_t* key : {kProgIdKey, kAppKey, L"Software\\Velisk", kUninstallKey}) {
        EXPECT_FALSE(KeyExists(key)) << Narrow(key);
    }
    EXPECT_FALSE(ReadValue(L"Software\\RegisteredApplications", L"Velisk").found);
    for (const auto& [ext, ignored] : associations_) {
        EXPECT_FALSE(ReadValue(L"Software\\Classes\\" + ext + L"\\OpenWithProgids", L"Velisk.Image").found)
            << Narrow(ext);
    }
    EXPECT_TRUE(ReadValue(kJpgOpenWith, L"Other.Image").found) << "another program's value is kept";
    EXPECT_FALSE(Exists(programs_ + L"\\Quillmere.lnk"));
    ULONGLONG deadline = GetTickCount64() + 15000;
    while (Exists(folder_) && GetTickCount64() < deadline) Sleep(100);
    if (UnderWine() && Exists(folder_)) {
        // Wine has no timeout.exe, so the delayed removal runs at once and loses the
        // race against the exiting program whose image is still mapped; the
        // two-second wait it relies on exists only on Windows.
        std::printf("note: install folder left behind under Wine (no timeout.exe)\n");
    } else {
        EXPECT_FALSE(Exists(folder_)) << "the install folder is removed after the program exits";
    }
    EXPECT_FALSE(Exists(roaming + L"\\settings.ini"));
    EXPECT_FALSE(Exists(roaming + L"\\undo.txt"));
    EXPECT_TRUE(Exists(roaming + L"\\catalog.txt")) << "the roaming folder keeps everything else";
    if (!catalogExisted) DeleteFileW((roaming + L"\\catalog.txt").c_str());
    if (!roamingExisted) RemoveDirectoryW(roaming.c_str());
}

TEST_F(InstallTest, InteractiveInstallAndSetDefaultExitWithZero) {
    // "--dry-run" without "--quiet" in second place is an interactive install,
    // which ends by asking about the default viewer; No opens nothing.
    ExitResult exit;
    std::vector<std::wstring> texts = RunAnswering(copy_, {L"--install", L"--dry-run"}, {IDNO}, &exit);
    ASSERT_TRUE(exit.exited);
    ASSERT_EQ(exit.code, 0u);
    EXPECT_EQ(texts[0],
              L"安装好了，开始菜单里也有了。\n\n要把它设为默认看图软件吗？\n（Windows 不允许软件自己改默认，接下来会"
              L"打开系统设置，请在里面选中各种图片格式的默认程序）");
    EXPECT_TRUE(Exists(installed_));
    EXPECT_FALSE(Exists(box_.root().Join(L"install-dryrun.txt")));

    // No user choice under Wine: the walk-through runs its dialogs, then reports.
    texts = RunAnswering(installed_, {L"--set-default"}, {IDOK}, &exit);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    EXPECT_EQ(texts[0], L"设好了 0 / 5 种，没设的下次再点这个菜单会接着问");
    const std::wstring temp = Known(FOLDERID_LocalAppData) + L"\\Temp\\Quillmere-设为默认";
    for (const wchar_t* ext : kCommonTypes) EXPECT_FALSE(Exists(temp + ext)) << "sample file left";

    // Every common type already opens with the viewer (any letter case).
    for (const wchar_t* ext : kCommonTypes) {
        std::wstring key = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") + ext +
                           L"\\UserChoice";
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"ProgId", REG_SZ, L"velisk.IMAGE", 26),
                  ERROR_SUCCESS);
    }
    texts = RunAnswering(installed_, {L"--set-default"}, {IDOK}, &exit);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    EXPECT_EQ(texts[0], L"常用图片格式都已经默认用 Quillmere 打开了");

    // Cleanup through the product: confirmed uninstall from a copy that is not the installed one.
    texts = RunAnswering(copy_, {L"--uninstall"}, {IDOK, IDOK}, &exit);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0u);
    EXPECT_FALSE(Exists(installed_));
    EXPECT_FALSE(Exists(folder_)) << "an empty install folder is removed directly";
}

}  // namespace
