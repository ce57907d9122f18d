// One test's private world for runs of qe.exe: a data folder (QE_DATADIR) and a
// temporary folder (TMP and TEMP, where the timing log goes) inside a TempFolder,
// so no run reads or writes the user's own data. Removed with the sandbox.
#pragma once

#include <string>
#include <vector>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"

// The viewer's main window class.
inline constexpr wchar_t kViewerClass[] = L"Velisk";

class QeSandbox {
public:
    QeSandbox();

    bool ok() const { return root_.ok() && !dataDir_.empty() && !tempDir_.empty(); }
    const std::wstring& dataDir() const { return dataDir_; }
    const std::wstring& tempDir() const { return tempDir_; }
    const TempFolder& root() const { return root_; }
    std::wstring SettingsPath() const { return dataDir_ + L"\\settings.ini"; }
    std::wstring TimingLogPath() const { return tempDir_ + L"\\qe-log.csv"; }

    // Options that start qe.exe inside the sandbox (working folder: the sandbox's
    // root). QE_LOG, QE_LOG_ANIM, QE_LOG_FRAME and QE_MULTI are removed so an outer
    // environment cannot change a run; `extra` adds or overrides variables.
    LaunchOptions Viewer(const std::vector<std::wstring>& args, const std::vector<EnvChange>& extra = {}) const;

private:
    TempFolder root_;
    std::wstring dataDir_;
    std::wstring tempDir_;
};
