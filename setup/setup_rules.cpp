/*
 * Pure decisions of the installer with no window, process or file involved: option parsing,
 * argument quoting, exit-code mapping, tick arithmetic and the look of the window in each state.
 */
#include "setup/setup_rules.h"

#include <cmath>

#include "base/number_format.h"

namespace {

bool SameOption(const std::wstring& arg, const wchar_t* option) {
    size_t i = 0;
    for (; option[i]; ++i) {
        if (i >= arg.size()) return false;
        wchar_t a = arg[i];
        // Only the argument is folded, and only ASCII A to Z, so option literals must be
        // lowercase. "--QUIET" matches "--quiet"; "--quietly" does not.
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
        if (a != option[i]) return false;
    }
    return i == arg.size();
}

}  // namespace

std::wstring TrimTrailingSeparators(std::wstring text) {
    while (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    return text;
}

SetupOptions ParseSetupArgs(const std::vector<std::wstring>& argv) {
    SetupOptions options;
    // Starts at 1 to skip the program name.
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::wstring& arg = argv[i];
        if (SameOption(arg, L"--quiet")) {
            options.quiet = true;
        } else if (SameOption(arg, L"--update")) {
            options.update = true;
        } else if (SameOption(arg, L"--target") && i + 1 < argv.size()) {
            options.target = argv[++i];
        } else {
            // An unknown option, or "--target" with no following element, marks the arguments bad,
            // but parsing goes on.
            options.badArgument = true;
        }
    }
    options.target = TrimTrailingSeparators(std::move(options.target));
    return options;
}

std::wstring QuoteArgument(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // The closing quote follows: trailing backslashes must not escape it.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring RegistrationCommandLine(const std::wstring& exePath, bool dryRun) {
    std::wstring line = L"\"" + exePath + L"\" --install --quiet";
    if (dryRun) line += L" --dry-run";
    return line;
}

std::string InstallResultBytes(int code) {
    return DecimalText(code) + "\n";
}

int RegistrationExitCode(bool started, bool endedInTime, uint32_t childExitCode) {
    if (!started || !endedInTime) return kSetupRegistrationFailed;
    return childExitCode == 0 ? kSetupInstalled : kSetupRegistrationFailed;
}

uint32_t RemainingMs(uint32_t startTick, uint32_t nowTick, uint32_t budgetMs) {
    // For example, a start of 0xFFFFFF00 and a now of 0x100 give 512 ms elapsed.
    uint32_t elapsed = nowTick - startTick;  // unsigned: a wrapped counter still subtracts right
    return elapsed >= budgetMs ? 0 : budgetMs - elapsed;
}

// Installing shows the boxes disabled and both buttons disabled. Done and Failed hide the boxes.
// Ready, and any other value, shows enabled boxes with an install or update caption.
StateView ViewOfState(InstallerState state, bool alreadyInstalled) {
    switch (state) {
    case InstallerState::Installing:
        return {true, false, kStatusInstalling, false, L"关闭", false};
    case InstallerState::Done:
        return {false, false, L"开始使用", true, L"关闭", true};
    case InstallerState::Failed:
        return {false, false, L"重试", true, L"关闭", true};
    case InstallerState::Ready:
    default:
        return {true, true, alreadyInstalled ? L"更新" : L"安装", true, L"取消", true};
    }
}

const wchar_t* ReadyTitleKey(bool alreadyInstalled) { return alreadyInstalled ? L"更新 Quillmere" : L"Quillmere"; }

// For example, 14 DIP at scale 1.25 is 17.5, which rounds to 18.
int PxFromDip(float dip, float scale) { return static_cast<int>(std::lround(static_cast<double>(dip) * scale)); }
