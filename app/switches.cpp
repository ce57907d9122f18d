/*
 * Maps a matched command-line switch to its self-test, benchmark or install handler, and returns
 * that handler's exit code. Index 0 is the program and index 1 is the switch, so each handler's
 * inputs start at index 2.
 */
#include "app/switches.h"

#include "app/command_line.h"
#include "base/arguments.h"
#include "diagnostics/self_tests.h"
#include "diagnostics/undo_test.h"
#include "library/index/similar_finder.h"
#include "library/index/thumb_bench.h"
#include "library/window/card_import.h"
#include "system/install.h"
#include "system/updater.h"

std::optional<int> RunCommandLineSwitch(const std::vector<std::wstring>& args, int argc, wchar_t** argv) {
    std::optional<Switch> which = MatchSwitch(args);
    if (!which) return std::nullopt;
    // Past the end of args this yields an empty string, so a missing argument reaches its handler
    // as empty text instead of an out-of-range read.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::wstring(); };
    switch (*which) {
    case Switch::Bench: return RunDecodeBench(argc, argv);
    case Switch::ThumbBench:
        // With fewer than five arguments the last count is 0. IntegerArg would also give 0 for the
        // empty text that arg(4) yields.
        return RunThumbBench(arg(2), IntegerArg(arg(3)), args.size() >= 5 ? IntegerArg(arg(4)) : 0);
    case Switch::UndoTest: return RunUndoTest(arg(2), IntegerArg(arg(3)));
    case Switch::ImportTest: return RunImportTest(arg(2), arg(3));
    case Switch::EditTest: return RunEditTest(arg(2), arg(3), arg(4));
    case Switch::LutTest: return RunLutTest(arg(2));
    case Switch::ExportTest: return RunExportTest(arg(2), arg(3));
    case Switch::LocalTest: return RunLocalTest(arg(2), arg(3));
    case Switch::SimTest: return RunSimilarSelfTest(arg(2));
    case Switch::SimDump: return DumpSimilarGroups(arg(2), arg(3));
    case Switch::HistTest: return RunHistTest();
    case Switch::CropTest: return RunCropTest(arg(2));
    case Switch::FollowTest: return RunFollowTest(args.size() >= 3 ? arg(2) : std::wstring());
    case Switch::UpdateTest: return RunUpdateSelfTest(argc, argv);
    case Switch::I18nTest: return RunI18nTest(arg(2));
    case Switch::SlideTest: return RunSlideshowSelfTest(arg(2));
    case Switch::MediaTest: return RunMediaTest(arg(2));
    case Switch::Install: {
        InstallMode mode = ClassifyInstall(args);
        // A dry run only reports. Otherwise quiet mode passes false as the second argument and
        // true as the third, and success maps to exit code 0.
        if (mode.dryRun) return InstallDryRun();
        return InstallSelf(nullptr, !mode.quiet, mode.quiet) ? 0 : 1;
    }
    case Switch::Uninstall: return UninstallSelf();
    // The result of SetAsDefaultViewer is not inspected, so this switch exits with 0 every time.
    case Switch::SetDefault: SetAsDefaultViewer(nullptr, {}); return 0;
    }
    // Reached when MatchSwitch yields a value the switch does not list; such a value runs nothing
    // and gives no exit code.
    return std::nullopt;
}
