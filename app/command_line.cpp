/*
 * Matches argument 1 against a fixed, ordered table of long switches, each needing a minimum
 * argument count, and reads the install flags that follow it. Comparison folds only ASCII
 * capitals, so case differences outside A to Z still count as different.
 */
#include "app/command_line.h"

namespace {

// minCount counts the program name and the switch, so 3 allows exactly one further argument at
// minimum.
struct SwitchRow {
    const wchar_t* name;
    size_t minCount;
    Switch id;
};

// Compared in this order; the first match wins.
constexpr SwitchRow kSwitches[] = {
    {L"--bench", 3, Switch::Bench},
    {L"--thumbbench", 4, Switch::ThumbBench},
    {L"--undotest", 4, Switch::UndoTest},
    {L"--importtest", 4, Switch::ImportTest},
    {L"--edittest", 5, Switch::EditTest},
    {L"--luttest", 3, Switch::LutTest},
    {L"--exporttest", 4, Switch::ExportTest},
    {L"--localtest", 4, Switch::LocalTest},
    {L"--simtest", 3, Switch::SimTest},
    {L"--simdump", 4, Switch::SimDump},
    {L"--histtest", 2, Switch::HistTest},
    {L"--croptest", 3, Switch::CropTest},
    {L"--followtest", 2, Switch::FollowTest},
    {L"--updatetest", 4, Switch::UpdateTest},
    {L"--i18ntest", 3, Switch::I18nTest},
    {L"--slidetest", 3, Switch::SlideTest},
    {L"--mediatest", 3, Switch::MediaTest},
    {L"--install", 2, Switch::Install},
    {L"--uninstall", 2, Switch::Uninstall},
    {L"--set-default", 2, Switch::SetDefault},
};

// Only A to Z are lowered; every other character, accented letters included, is compared as it is.
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

}  // namespace

bool EqualsIgnoreCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

std::optional<Switch> MatchSwitch(const std::vector<std::wstring>& args) {
    // Without an argument after the program name no switch can match.
    if (args.size() < 2) return std::nullopt;
    for (const SwitchRow& row : kSwitches) {
        // A switch given with too few arguments matches no row, leaving the caller to treat it as
        // unmatched; for example, "--edittest" with only two extra arguments fails its count of 5.
        if (args.size() >= row.minCount && EqualsIgnoreCase(args[1], row.name)) return row.id;
    }
    return std::nullopt;
}

InstallMode ClassifyInstall(const std::vector<std::wstring>& args) {
    InstallMode mode;
    mode.quiet = args.size() >= 3 && EqualsIgnoreCase(args[2], L"--quiet");
    // "--dry-run" counts only in position 3 after "--quiet"; on its own in position 2 it sets
    // neither flag.
    mode.dryRun = mode.quiet && args.size() >= 4 && EqualsIgnoreCase(args[3], L"--dry-run");
    return mode;
}

bool LooksLikeSwitch(const std::wstring& arg) {
    // Only the two leading hyphens are checked, so "--" alone also counts as a switch.
    return arg.size() >= 2 && arg[0] == L'-' && arg[1] == L'-';
}
