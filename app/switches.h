// Runs the self-test, benchmark or install step named on the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The handler's exit code when argument 1 is a known switch with enough
// arguments; nothing otherwise.
std::optional<int> RunCommandLineSwitch(const std::vector<std::wstring>& args, int argc, wchar_t** argv);
