// The installer's pure rules: its command line, the quoting of arguments for the
// programs it starts, the bytes of install-result.txt, the exit codes of a quiet
// install, the retry and wait budgets, and what each window state shows. No
// window, process or file is touched here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Quiet-mode exit codes.
inline constexpr int kSetupInstalled = 0;
inline constexpr int kSetupBadArguments = 1;
inline constexpr int kSetupViewerStillRunning = 2;
inline constexpr int kSetupWriteFailed = 3;
inline constexpr int kSetupRegistrationFailed = 4;

// Budgets of the quiet install.
inline constexpr uint32_t kViewerWaitMs = 15000;
inline constexpr int kWriteAttempts = 10;
inline constexpr uint32_t kWriteRetryPauseMs = 500;
inline constexpr uint32_t kRegistrationTimeoutMs = 60000;
// One wait covers at most this many process handles (the system's limit).
inline constexpr size_t kMaxWaitHandles = 64;

struct SetupOptions {
    bool quiet = false;
    bool update = false;
    std::wstring target;       // without trailing '\' and '/'; empty when not given
    bool badArgument = false;
};

// Options from the split command line, program name included as element 0.
// Options compare without regard to ASCII case; "--target" takes the next element
// unchanged (even "--..."), a later one replaces an earlier one; anything else,
// "--target" as the last element included, sets badArgument.
SetupOptions ParseSetupArgs(const std::vector<std::wstring>& argv);

// The text without every trailing '\' and '/'.
std::wstring TrimTrailingSeparators(std::wstring text);

// One argument quoted so that the system's command-line splitting gives it back
// unchanged: backslashes are literal except before a quote, where they are
// doubled (so "C:\" becomes "C:\\" in quotes), and an inner quote is escaped.
std::wstring QuoteArgument(const std::wstring& arg);

// The registration run: "\"<exe>\" --install --quiet", plus " --dry-run" when the
// install went into a chosen target folder. Program paths cannot hold quotes, and
// the first element of a command line takes backslashes literally.
std::wstring RegistrationCommandLine(const std::wstring& exePath, bool dryRun);

// install-result.txt: the code in decimal ("-" first when negative) and "\n".
std::string InstallResultBytes(int code);

// The quiet exit code from the registration run: 0 only when it ended within the
// time limit with exit code 0.
int RegistrationExitCode(bool started, bool endedInTime, uint32_t childExitCode);

// Milliseconds left of a wait budget that began at startTick; the tick counter may
// have wrapped between the two readings. 0 once the budget is spent.
uint32_t RemainingMs(uint32_t startTick, uint32_t nowTick, uint32_t budgetMs);

// InstallerState.
enum class InstallerState { Ready = 0, Installing = 1, Done = 2, Failed = 3 };

// What one state shows (untranslated keys; the window passes them through Tr).
struct StateView {
    bool boxesShown;
    bool boxesEnabled;
    const wchar_t* primaryCaption;
    bool primaryEnabled;
    const wchar_t* secondaryCaption;
    bool secondaryEnabled;
};
StateView ViewOfState(InstallerState state, bool alreadyInstalled);

// Title of the window's heading in the ready and installing states.
const wchar_t* ReadyTitleKey(bool alreadyInstalled);

// A DIP length at the given scale, rounded to the nearest pixel, halves away from 0.
int PxFromDip(float dip, float scale);

// Texts of the install, shared by the window and the quiet install.
inline constexpr wchar_t kTextPackageBroken[] = L"安装包损坏：里面找不到 Quillmere 的程序文件。";
inline constexpr wchar_t kTextCannotWriteFolder[] = L"没法写入安装目录：\n";
inline constexpr wchar_t kTextWriteFailed[] = L"写入程序文件失败。如果 Quillmere 还开着，请关掉它再试。";
inline constexpr wchar_t kTextCloseFailed[] = L"Quillmere 没能自动关掉，请手动关掉它再点「重试」。";
inline constexpr wchar_t kTextRegistrationFailed[] = L"登记看图软件没成功（写注册表失败）。";
inline constexpr wchar_t kStatusInstalling[] = L"正在安装…";
inline constexpr wchar_t kStatusClosing[] = L"正在关闭 Quillmere…";
inline constexpr wchar_t kStatusDefaultHint[] = L"请在接下来弹出的窗口里选择「Quillmere」，再点「确定」";
