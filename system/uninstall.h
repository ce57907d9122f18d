// Removing the installation: the registration, both Start-menu shortcuts, the
// settings and undo log of the roaming data folder, and the install folder, which
// a running installed copy leaves to a hidden command processor after it exits.
// UninstallSelf (system/install.h) is the "--uninstall" run.
#pragma once

#include <optional>
#include <string>

// "cmd.exe /c timeout /t 2 /nobreak >nul & rmdir /s /q "<folder>"", only for a
// folder that is absolute, ends with "\Velisk" and holds no '"' or '%' (which the
// command processor would end the quoting at or expand): anything else could make
// rmdir remove a folder that is not ours. Nothing for any other folder.
std::optional<std::wstring> FolderRemovalCommand(const std::wstring& folder);
