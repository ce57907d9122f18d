/*
 * Builds a sandbox for qe.exe runs. The constructor creates data and temp sub-folders inside a
 * TempFolder. Viewer returns LaunchOptions that start qe.exe from the sandbox root, with
 * QE_DATADIR, TMP and TEMP pointing at those sub-folders and the logging and mode variables
 * removed.
 */
#include "tests/integration/qe_sandbox.h"

#include <algorithm>

QeSandbox::QeSandbox() {
    // When the root folder could not be made, both sub-folder paths stay empty and ok() is false.
    if (!root_.ok()) return;
    dataDir_ = root_.MakeSubfolder(L"data");
    tempDir_ = root_.MakeSubfolder(L"temp");
}

LaunchOptions QeSandbox::Viewer(const std::vector<std::wstring>& args,
                                const std::vector<EnvChange>& extra) const {
    // QE_HANG_WARMUP is removed along with the logging and mode variables.
    std::vector<EnvChange> env = {
        {L"QE_DATADIR", dataDir_},   {L"TMP", tempDir_},           {L"TEMP", tempDir_},
        {L"QE_LOG", std::nullopt},   {L"QE_LOG_ANIM", std::nullopt}, {L"QE_LOG_FRAME", std::nullopt},
        {L"QE_MULTI", std::nullopt}, {L"QE_HANG_WARMUP", std::nullopt},
    };
    for (const EnvChange& change : extra) {
        // Names match without regard to case. An extra replaces any default of the same name, and
        // a later extra replaces an earlier one; for example, {"qe_log", "1"} replaces the QE_LOG
        // removal.
        auto same = [&](const EnvChange& c) { return _wcsicmp(c.name.c_str(), change.name.c_str()) == 0; };
        env.erase(std::remove_if(env.begin(), env.end(), same), env.end());
        env.push_back(change);
    }
    LaunchOptions options;
    options.program = QeExePath();
    options.args = args;
    options.env = std::move(env);
    options.workDir = root_.path();
    return options;
}
