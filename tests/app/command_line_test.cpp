/*
 * Pins down how the command line is read: which switch an argument list selects, how the install
 * switch's flags combine, and which single argument counts as a switch. Each case builds a full
 * argument list through Args, so the first real argument is always at index 1.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

// Puts a program name first, as a real argv has, so the listed arguments start at index 1; an
// empty list gives only the program name.
std::vector<std::wstring> Args(std::initializer_list<const wchar_t*> list) {
    std::vector<std::wstring> args{L"qe.exe"};
    for (const wchar_t* a : list) args.emplace_back(a);
    return args;
}

}  // namespace

// Matching ignores case, and a switch is taken only with enough arguments after it: one for
// --bench, two for --thumbbench, three for --edittest. Unknown names, single-hyphen names and a
// bare program name give nullopt.
TEST(CommandLine, SwitchTableHonoursCaseAndMinimumCount) {
    struct Case {
        std::vector<std::wstring> args;
        std::optional<Switch> expected;
    };
    const Case cases[] = {
        {Args({L"--bench", L"C:\\photos"}), Switch::Bench},
        {Args({L"--BENCH", L"x"}), Switch::Bench},
        {Args({L"--bench"}), std::nullopt},  // too few arguments
        {Args({L"--thumbbench", L"f", L"4"}), Switch::ThumbBench},
        {Args({L"--thumbbench", L"f"}), std::nullopt},
        {Args({L"--edittest", L"a", L"b", L"c"}), Switch::EditTest},
        {Args({L"--edittest", L"a", L"b"}), std::nullopt},
        {Args({L"--histtest"}), Switch::HistTest},
        {Args({L"--followtest"}), Switch::FollowTest},
        {Args({L"--Set-Default"}), Switch::SetDefault},
        {Args({L"--install", L"--quiet"}), Switch::Install},
        {Args({L"--uninstall"}), Switch::Uninstall},
        {Args({L"--nosuch"}), std::nullopt},
        {Args({L"-x"}), std::nullopt},
        {Args({}), std::nullopt},
    };
    for (const Case& c : cases) {
        // The failure message narrows args[1] one wchar_t per char, which is enough for these
        // ASCII arguments.
        EXPECT_EQ(MatchSwitch(c.args), c.expected) << (c.args.size() > 1 ? std::string(c.args[1].begin(), c.args[1].end()) : "");
    }
}

// The cases fix the flag order: --quiet is honoured straight after --install, and --dry-run only
// after --quiet. With --dry-run first, neither flag is taken.
TEST(CommandLine, InstallRule) {
    struct Case {
        std::vector<std::wstring> args;
        bool quiet, dryRun;
    };
    const Case cases[] = {
        {Args({L"--install"}), false, false},
        {Args({L"--install", L"--quiet"}), true, false},
        {Args({L"--install", L"--QUIET", L"--Dry-Run"}), true, true},
        {Args({L"--install", L"--dry-run"}), false, false},  // an interactive install
        {Args({L"--install", L"--dry-run", L"--quiet"}), false, false},
    };
    for (const Case& c : cases) {
        InstallMode mode = ClassifyInstall(c.args);
        EXPECT_EQ(mode.quiet, c.quiet);
        EXPECT_EQ(mode.dryRun, c.dryRun);
    }
}

// Only a leading pair of hyphens counts: a bare "--" is a switch, one hyphen is not, and "--"
// inside a path is not.
TEST(CommandLine, DoubleHyphenArgumentsAreSwitches) {
    EXPECT_TRUE(LooksLikeSwitch(L"--"));
    EXPECT_TRUE(LooksLikeSwitch(L"--nosuch"));
    EXPECT_FALSE(LooksLikeSwitch(L"-x"));
    EXPECT_FALSE(LooksLikeSwitch(L"-"));
    EXPECT_FALSE(LooksLikeSwitch(L"C:\\--photos"));
}
