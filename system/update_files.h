// The updater's state on disk: one folder of small UTF-8 records (checked.txt,
// pending.txt, attempts.txt, last.txt) beside the downloaded installer, read with a
// size limit and written atomically, and the start-up reconciliation that decides
// whether the last update took effect.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/scoped_win.h"
#include "system/update_decision.h"

inline constexpr wchar_t kCurrentVersion[] = L"0.7.0";
inline constexpr uint64_t kUpdateFileLimit = 65536;

struct Ctx {
    std::wstring updateFolder;
    std::wstring currentVersion = kCurrentVersion;
    std::wstring testBase;       // non-empty only in the update self-test
    HANDLE stopEvent = nullptr;  // not owned
};

enum class StartupOutcome { Nothing = 0, Updated = 1, Cleared = 2, GaveUp = 3 };
const char* StartupOutcomeWord(StartupOutcome outcome);

// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolderTree(const std::wstring& path);

// The data folder's "update" folder and the given stop event.
Ctx MakeUpdateCtx(HANDLE stopEvent);
std::wstring UpdateFilePath(const Ctx& ctx, std::wstring_view name);

// Fails for a missing file, a read error or a file larger than the limit.
bool ReadSmallFile(const std::wstring& path, uint64_t limit, std::string& bytes);
// Writes path + ".tmp" and moves it over the path; the old file stays whole on failure.
bool WriteFileAtomic(const std::wstring& path, std::string_view bytes);

bool ReadAttempts(const Ctx& ctx, std::string& version, uint64_t& count);
void WriteAttempts(const Ctx& ctx, const std::string& version, uint64_t count);
bool ReadPending(const Ctx& ctx, PendingInstall& pending);

// Opens the pending installer for reading with read-only sharing and checks its
// size and SHA-256 through that handle. The handle it returns (null on failure)
// keeps anyone from replacing the file's bytes until it is closed, so what was
// verified is what gets started.
UniqueHandle OpenVerifiedInstaller(const Ctx& ctx, const PendingInstall& pending);
bool VerifyPendingFile(const Ctx& ctx, const PendingInstall& pending);

// Deletes the files matching pattern, except directories and the kept names
// (compared without regard to case).
void DeleteUpdateFiles(const Ctx& ctx, const wchar_t* pattern, const std::vector<std::wstring>& keep);

StartupOutcome ReconcileUpdateFolder(const Ctx& ctx, std::wstring& detail);
