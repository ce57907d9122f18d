// The command-line rules over any argument list (the input cut at NUL bytes,
// each part read as UTF-8): the viewer's switch table and integer arguments,
// the installer's options, and its argument quoting, which must give every
// argument back unchanged under the system's splitting rule.
#include "app/command_line.h"
#include "base/arguments.h"
#include "base/utf8.h"
#include "setup/setup_rules.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The system's rule for one argument after the program name: blanks outside
// quotes end it; 2n backslashes before a quote give n and the quote toggles
// quoting; 2n + 1 give n and a literal quote; other backslashes are literal.
std::vector<std::wstring> SplitArguments(const std::wstring& line) {
    std::vector<std::wstring> args;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
        if (i >= line.size()) return args;
        std::wstring arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == L'"') {
                arg.append(backslashes / 2, L'\\');
                if (backslashes % 2) {
                    arg += L'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    arg += L'"';  // "" inside quotes
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, L'\\');
                if (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::wstring> args;
    for (const std::string& part : FuzzParts(FuzzText(data, size), '\0')) args.push_back(WideFromUtf8(part));

    MatchSwitch(args);
    const InstallMode install = ClassifyInstall(args);
    FUZZ_CHECK(!install.dryRun || install.quiet);
    const SetupOptions options = ParseSetupArgs(args);
    FUZZ_CHECK(options.target.empty() || (options.target.back() != L'\\' && options.target.back() != L'/'));
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        LooksLikeSwitch(arg);
        IntegerArg(arg);
        FUZZ_CHECK(EqualsIgnoreCase(arg, arg));
        if (i + 1 < args.size()) FUZZ_CHECK(EqualsIgnoreCase(arg, args[i + 1]) == EqualsIgnoreCase(args[i + 1], arg));
        const std::vector<std::wstring> back = SplitArguments(L"qe.exe " + QuoteArgument(arg));
        FUZZ_CHECK(back.size() == 2 && back[1] == arg);
    }
    return 0;
}
