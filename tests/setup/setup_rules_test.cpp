/*
 * Tests the installer's pure rules: argument parsing, quoting for the system command-line
 * splitter, the registration command line, the result file bytes, exit-code and wait-time
 * decisions, per-state button captions, DIP scaling and translation coverage. Quoting is checked
 * by round-tripping through CommandLineToArgvW via the local Split helper, so the test relies on
 * the system's own splitting. Language-dependent captions assume the global environment's default
 * language.
 */
#include "setup/setup_rules.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "i18n/translate.h"
#include "base/scoped_win.h"

namespace {

// Splits a command line the way the system does. The argument array is freed by UniqueLocalMem,
// and an empty vector means the split failed.
std::vector<std::wstring> Split(const std::wstring& commandLine) {
    std::vector<std::wstring> out;
    int argc = 0;
    UniqueLocalMem<wchar_t*> argv(CommandLineToArgvW(commandLine.c_str(), &argc));
    if (!argv) return out;
    for (int i = 0; i < argc; ++i) out.emplace_back(argv.get()[i]);
    return out;
}

// Option names ignore case. --target takes the next argument unchanged, even one that looks like
// an option, and the last --target wins. Trailing backslashes and slashes are trimmed ("D:\x\/\"
// gives "D:\x"). An unknown or malformed argument, or --target with no value, sets badArgument
// while the other options are still applied.
TEST(SetupArgs, OptionsTargetsAndBadArguments) {
    struct Case {
        std::vector<std::wstring> args;  // after the program name
        bool quiet, update, bad;
        std::wstring target;
    };
    const Case cases[] = {
        {{}, false, false, false, L""},
        {{L"--quiet"}, true, false, false, L""},
        {{L"--QUIET", L"--Update"}, true, true, false, L""},
        {{L"--quiet", L"--target", L"C:\\Apps\\Velisk\\"}, true, false, false, L"C:\\Apps\\Velisk"},
        {{L"--target", L"D:\\x\\/\\", L"--quiet"}, true, false, false, L"D:\\x"},
        {{L"--target", L"--quiet"}, false, false, false, L"--quiet"},  // the folder is taken unchanged
        {{L"--target", L"a", L"--target", L"b"}, false, false, false, L"b"},
        {{L"--quiet", L"--target"}, true, false, true, L""},
        {{L"--quiet", L"--bogus", L"--update"}, true, true, true, L""},
        {{L"quiet"}, false, false, true, L""},
        {{L"--quiet="}, false, false, true, L""},
    };
    for (const Case& c : cases) {
        // The parser skips argv[0], so a program name is put first as it would be at run time.
        std::vector<std::wstring> argv = {L"VeliskSetup.exe"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const SetupOptions o = ParseSetupArgs(argv);
        const std::wstring label = c.args.empty() ? L"(none)" : c.args.front();
        EXPECT_EQ(o.quiet, c.quiet) << label.size();
        EXPECT_EQ(o.update, c.update) << c.args.size();
        EXPECT_EQ(o.badArgument, c.bad) << c.args.size();
        EXPECT_EQ(o.target, c.target) << c.args.size();
    }
}

// Every argument must come back unchanged through the system's own splitting; the
// Pictures folder at a drive root ("C:\") is the case a plain pair of quotes breaks.
TEST(SetupQuoting, RoundTripsThroughTheSystemSplitter) {
    const std::wstring args[] = {L"C:\\",          L"C:\\Users\\Ann\\Pictures", L"D:\\My Pictures\\",
                                 L"a\"b",          L"ends\\\\",                L"back\\\"slash",
                                 L"",              L"\\\\server\\share\\",      L"图片 文件夹"};
    for (const std::wstring& arg : args) {
        // The trailing "next" proves the quoted argument ends where it should; an empty argument
        // must still count as one, giving exactly 3 parts.
        const std::vector<std::wstring> split = Split(L"qe.exe " + QuoteArgument(arg) + L" next");
        ASSERT_EQ(split.size(), 3u) << QuoteArgument(arg).size();
        EXPECT_EQ(split[1], arg);
        EXPECT_EQ(split[2], L"next");
    }
    // Only backslashes right before the closing quote are doubled, so "C:\" is written with two,
    // and the closing quote is not read as escaped.
    EXPECT_EQ(QuoteArgument(L"C:\\"), L"\"C:\\\\\"");
    EXPECT_EQ(QuoteArgument(L"C:\\a b"), L"\"C:\\a b\"");  // inner backslashes stay single
}

TEST(SetupQuoting, RegistrationCommandLine) {
    // The executable path is always quoted, followed by --install --quiet; a dry run appends
    // --dry-run.
    EXPECT_EQ(RegistrationCommandLine(L"C:\\P\\Velisk\\qe.exe", false), L"\"C:\\P\\Velisk\\qe.exe\" --install --quiet");
    EXPECT_EQ(RegistrationCommandLine(L"D:\\t\\qe.exe", true), L"\"D:\\t\\qe.exe\" --install --quiet --dry-run");
    // A space in the path must survive the system split as a single argument.
    const std::vector<std::wstring> split = Split(RegistrationCommandLine(L"C:\\My Apps\\qe.exe", true));
    EXPECT_EQ(split, (std::vector<std::wstring>{L"C:\\My Apps\\qe.exe", L"--install", L"--quiet", L"--dry-run"}));
}

// The bytes are the decimal value and one newline, with no terminator; INT32_MIN must print
// without overflowing a negation.
TEST(SetupResult, InstallResultBytesExactly) {
    EXPECT_EQ(InstallResultBytes(0), std::string("0\n"));
    EXPECT_EQ(InstallResultBytes(1), "1\n");
    EXPECT_EQ(InstallResultBytes(4), "4\n");
    EXPECT_EQ(InstallResultBytes(-1), "-1\n");
    EXPECT_EQ(InstallResultBytes(1234567), "1234567\n");
    EXPECT_EQ(InstallResultBytes(INT32_MIN), "-2147483648\n");
}

TEST(SetupResult, RegistrationAndWaitDecisions) {
    // Installed only when both flags hold and the exit code is 0. Any false flag or a nonzero code
    // gives the failure code.
    EXPECT_EQ(RegistrationExitCode(true, true, 0), kSetupInstalled);
    EXPECT_EQ(RegistrationExitCode(true, true, 1), kSetupRegistrationFailed);
    EXPECT_EQ(RegistrationExitCode(true, false, 0), kSetupRegistrationFailed);  // timed out: code not taken
    EXPECT_EQ(RegistrationExitCode(false, false, 0), kSetupRegistrationFailed);

    // RemainingMs(start, now, budget) is budget minus elapsed time. Zero elapsed gives 15000, so
    // the budget is 15000 ms; 3000 ms elapsed leaves 12000, and at or past 15000 it stays 0 rather
    // than wrapping.
    EXPECT_EQ(RemainingMs(1000, 1000, kViewerWaitMs), 15000u);
    EXPECT_EQ(RemainingMs(1000, 4000, kViewerWaitMs), 12000u);
    EXPECT_EQ(RemainingMs(1000, 16000, kViewerWaitMs), 0u);
    EXPECT_EQ(RemainingMs(1000, 90000, kViewerWaitMs), 0u);
    // Unsigned subtraction handles the wrap: elapsed is 0x1000 up to the wrap plus 0x400 after it,
    // 0x1400 or 5120 ms, leaving 9880.
    EXPECT_EQ(RemainingMs(0xFFFFF000u, 0x00000400u, kViewerWaitMs), 15000u - 0x1400u);  // counter wrapped
}

TEST(SetupWindowRules, StatesAndScale) {
    struct Case {
        InstallerState state;
        bool installed;
        StateView view;
    };
    // Only Ready shows and enables the option boxes, and it captions the primary button by whether
    // a copy is installed. Installing disables both buttons. Done and Failed hide the boxes and
    // turn the secondary button into Close.
    const Case cases[] = {
        {InstallerState::Ready, false, {true, true, L"安装", true, L"取消", true}},
        {InstallerState::Ready, true, {true, true, L"更新", true, L"取消", true}},
        {InstallerState::Installing, true, {true, false, L"正在安装…", false, L"关闭", false}},
        {InstallerState::Done, false, {false, false, L"开始使用", true, L"关闭", true}},
        {InstallerState::Failed, false, {false, false, L"重试", true, L"关闭", true}},
    };
    for (const Case& c : cases) {
        const StateView v = ViewOfState(c.state, c.installed);
        const int id = static_cast<int>(c.state);
        EXPECT_EQ(v.boxesShown, c.view.boxesShown) << id;
        EXPECT_EQ(v.boxesEnabled, c.view.boxesEnabled) << id;
        EXPECT_STREQ(v.primaryCaption, c.view.primaryCaption) << id;
        EXPECT_EQ(v.primaryEnabled, c.view.primaryEnabled) << id;
        EXPECT_STREQ(v.secondaryCaption, c.view.secondaryCaption) << id;
        EXPECT_EQ(v.secondaryEnabled, c.view.secondaryEnabled) << id;
    }
    EXPECT_STREQ(ReadyTitleKey(false), L"Quillmere");
    EXPECT_STREQ(ReadyTitleKey(true), L"更新 Quillmere");

    // Rounds half away from zero: 13 × 1.5 = 19.5 gives 20, 2 × 1.25 = 2.5 gives 3, -2 × 1.25 =
    // -2.5 gives -3, and 1.25 gives 1.
    EXPECT_EQ(PxFromDip(560, 1.0f), 560);
    EXPECT_EQ(PxFromDip(13, 1.5f), 20);   // 19.5: half away from zero
    EXPECT_EQ(PxFromDip(1, 1.25f), 1);
    EXPECT_EQ(PxFromDip(2, 1.25f), 3);    // 2.5
    EXPECT_EQ(PxFromDip(-2, 1.25f), -3);
}

// Every text the installer shows has an English and a Traditional Chinese row.
TEST(SetupTexts, EveryTextIsTranslated) {
    // Keys are the Simplified Chinese source texts, and each must have a row in both lookup
    // tables.
    const wchar_t* keys[] = {kTextPackageBroken, kTextCannotWriteFolder, kTextWriteFailed, kTextCloseFailed,
                             kTextRegistrationFailed, kStatusInstalling, kStatusClosing, kStatusDefaultHint,
                             L"{0} 安装", L"在桌面创建快捷方式", L"设为默认看图软件（会弹出系统窗口，请选「Quillmere」）",
                             L"安装完成后打开", L"更新 Quillmere", L"秒开、全屏大图不卡的看图软件 · 版本 {0}",
                             L"安装完成", L"开始菜单里也能找到它。双击照片默认用它打开，要在设置里选一次。",
                             L"安装没成功", L"安装到：{0}", L"开始使用", L"重试", L"更新", L"安装", L"取消",
                             L"关闭"};
    for (const wchar_t* key : keys) {
        // The first code unit is streamed as a number to tell the failing key apart.
        EXPECT_NE(LookupEnglish(key), nullptr) << static_cast<int>(key[0]);
        EXPECT_NE(LookupTraditional(key), nullptr) << static_cast<int>(key[0]);
    }
}

}  // namespace
