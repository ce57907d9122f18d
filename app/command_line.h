// The viewer's command line: the switch table and the install rule; integer
// arguments are read by base/arguments.h. Pure: the handlers are run by
// RunCommandLineSwitch in app/switches.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Switch {
    Bench, ThumbBench, UndoTest, ImportTest, EditTest, LutTest, ExportTest, LocalTest, SimTest,
    SimDump, HistTest, CropTest, FollowTest, UpdateTest, I18nTest, SlideTest, MediaTest, Install,
    Uninstall, SetDefault,
};

// The first table row whose switch equals argument 1 (ignoring case) and whose
// minimum argument count (program name included) is met.
std::optional<Switch> MatchSwitch(const std::vector<std::wstring>& args);

// "--install": quiet when argument 2 is "--quiet"; a dry run when quiet and
// argument 3 is "--dry-run" (both ignoring case). Other arguments are ignored.
struct InstallMode {
    bool quiet = false;
    bool dryRun = false;
};
InstallMode ClassifyInstall(const std::vector<std::wstring>& args);

// An argument of two hyphens or more: a misspelt switch or one with too few
// arguments. The process exits with 1.
bool LooksLikeSwitch(const std::wstring& arg);

// Case-insensitive comparison of ASCII switch names.
bool EqualsIgnoreCase(const std::wstring& a, const std::wstring& b);
