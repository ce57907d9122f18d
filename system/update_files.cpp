/*
 * Keeps the updater's folder of small records and the downloaded installer. Paths are built from
 * the context's update folder, records are read with a size cap and replaced through a temporary
 * file, and a pending installer is checked by size and SHA-256 through a handle that can stay open
 * afterwards. ReconcileUpdateFolder runs at start-up: it first sweeps leftover .part and .tmp
 * files, then reads attempts.txt and pending.txt to decide whether the running version already
 * reached the one tried, whether the pending one is stale, or whether the tries are used up.
 */
#include "system/update_files.h"

#include "base/file_bytes.h"
#include "base/file_exists.h"
#include "base/number_format.h"
#include "base/path.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "photo/data_dirs.h"
#include "system/update_manifest.h"

namespace {

// Upper bound for the count read from attempts.txt, so any larger stored number reads as 1000.
constexpr uint64_t kMaxAttemptsCount = 1000;

}  // namespace

const char* StartupOutcomeWord(StartupOutcome outcome) {
    switch (outcome) {
        case StartupOutcome::Updated: return "updated";
        case StartupOutcome::Cleared: return "cleared";
        case StartupOutcome::GaveUp: return "gaveup";
        case StartupOutcome::Nothing: break;
    }
    return "nothing";
}

// Recurses toward the root before creating the last component. The recursion stops at a drive root
// such as "C:" (a separator preceded by ':') or when no separator is left, and its result is
// ignored because only the final CreateDirectoryW decides. An existing file at the path makes the
// result false.
bool CreateFolderTree(const std::wstring& path) {
    if (path.empty()) return false;
    if (PathExists(path)) return FolderExists(path);
    size_t cut = LastSeparator(path);
    if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L':')
        CreateFolderTree(path.substr(0, cut));
    // ERROR_ALREADY_EXISTS counts as success, so a folder created meanwhile by someone else does
    // not fail the call.
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

Ctx MakeUpdateCtx(HANDLE stopEvent) {
    Ctx ctx;
    ctx.updateFolder = LocalDataDir() + L"\\update";
    ctx.stopEvent = stopEvent;
    return ctx;
}

std::wstring UpdateFilePath(const Ctx& ctx, std::wstring_view name) {
    return ctx.updateFolder + L"\\" + std::wstring(name);
}

// On failure bytes is emptied, so callers never parse a partial read.
bool ReadSmallFile(const std::wstring& path, uint64_t limit, std::string& bytes) {
    if (ReadFileBytes(path, limit, bytes, FileSharing::ReadDelete)) return true;
    bytes.clear();
    return false;
}

bool WriteFileAtomic(const std::wstring& path, std::string_view bytes) {
    // The temporary is opened with no sharing and closed at the end of the inner block, before the
    // move, so the rename does not meet an open handle. On a failed write the handle is reset
    // first so that the temporary can be deleted.
    std::wstring temp = path + L".tmp";
    {
        UniqueHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        // An empty record skips WriteFile and still leaves an empty file.
        bool ok = bytes.empty() ||
                  (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                             nullptr) &&
                   written == bytes.size());
        if (!ok) {
            file.reset();
            DeleteFileW(temp.c_str());
            return false;
        }
    }
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

bool ReadAttempts(const Ctx& ctx, std::string& version, uint64_t& count) {
    std::string bytes;
    // attempts.txt holds the version on line one and the count on line two, and extra lines are
    // ignored. A missing file, an empty version or a non-decimal count leaves both outputs
    // untouched.
    if (!ReadSmallFile(UpdateFilePath(ctx, L"attempts.txt"), kUpdateFileLimit, bytes)) return false;
    std::vector<std::string> lines = SplitLines(bytes);
    uint64_t value = 0;
    if (lines.size() < 2 || lines[0].empty() || !ParseDecimalU64(lines[1], value)) return false;
    version = lines[0];
    count = value > kMaxAttemptsCount ? kMaxAttemptsCount : value;
    return true;
}

void WriteAttempts(const Ctx& ctx, const std::string& version, uint64_t count) {
    WriteFileAtomic(UpdateFilePath(ctx, L"attempts.txt"), version + "\n" + DecimalText(count) + "\n");
}

// The lines are version, installer name, size and digest, in that order. pending is assigned only
// after every check passes, so a rejected file leaves the caller's value as it was.
bool ReadPending(const Ctx& ctx, PendingInstall& pending) {
    std::string bytes;
    if (!ReadSmallFile(UpdateFilePath(ctx, L"pending.txt"), kUpdateFileLimit, bytes)) return false;
    std::vector<std::string> lines = SplitLines(bytes);
    if (lines.size() < 4) return false;
    PendingInstall read;
    read.version = lines[0];
    read.fileName = lines[1];
    read.sha256 = lines[3];
    if (!ParseDecimalU64(lines[2], read.size) || !IsValidInstallerName(read.fileName) ||
        !IsLowerHex64(read.sha256))
        return false;
    pending = read;
    return true;
}

// The share mode admits only other readers, so nobody can open the file for writing while this
// handle lives.
UniqueHandle OpenVerifiedInstaller(const Ctx& ctx, const PendingInstall& pending) {
    std::wstring path = UpdateFilePath(ctx, WideFromUtf8(pending.fileName));
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return {};
    FileDigest digest;
    // The number of bytes hashed and the digest must both match the record; a mismatch returns a
    // null handle and closes the file.
    if (!HashOpenFileSha256(file.get(), digest) || digest.bytes != pending.size ||
        digest.sha256 != pending.sha256)
        return {};
    return file;
}

bool VerifyPendingFile(const Ctx& ctx, const PendingInstall& pending) {
    return static_cast<bool>(OpenVerifiedInstaller(ctx, pending));
}

// pattern is relative to the update folder, and cFileName holds a bare name, so both are joined
// through UpdateFilePath.
void DeleteUpdateFiles(const Ctx& ctx, const wchar_t* pattern, const std::vector<std::wstring>& keep) {
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW(UpdateFilePath(ctx, pattern).c_str(), &data));
    if (!find) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        bool kept = false;
        for (const std::wstring& name : keep) {
            if (CompareStringOrdinal(name.c_str(), -1, data.cFileName, -1, TRUE) == CSTR_EQUAL) kept = true;
        }
        if (!kept) DeleteFileW(UpdateFilePath(ctx, data.cFileName).c_str());
    } while (FindNextFileW(find.get(), &data));
}

// The order of the checks matters. With current 0.7.0, attempts for 0.7.0 give Updated and empty
// the folder, even when a pending file exists. No attempts but pending 0.6.9 give Cleared.
// Attempts for 0.8.0 with count 3, with pending 0.8.0 or none, give GaveUp. An attempts version
// that fails ParseVersion compares below any valid current version, so it also leads to Updated.
StartupOutcome ReconcileUpdateFolder(const Ctx& ctx, std::wstring& detail) {
    if (!FolderExists(ctx.updateFolder)) return StartupOutcome::Nothing;
    DeleteUpdateFiles(ctx, L"*.part", {});
    DeleteUpdateFiles(ctx, L"*.tmp", {});
    std::string attemptsVersion;
    uint64_t count = 0;
    bool haveAttempts = ReadAttempts(ctx, attemptsVersion, count);
    PendingInstall pending;
    bool havePending = ReadPending(ctx, pending);
    if (haveAttempts && CompareVersions(ctx.currentVersion, WideFromUtf8(attemptsVersion)) >= 0) {
        DeleteUpdateFiles(ctx, L"*", {});
        detail = L"已更新到 " + ctx.currentVersion;
        return StartupOutcome::Updated;
    }
    if (havePending && CompareVersions(ctx.currentVersion, WideFromUtf8(pending.version)) >= 0) {
        DeleteUpdateFiles(ctx, L"*", {});
        return StartupOutcome::Cleared;
    }
    if (haveAttempts && count >= kMaxInstallAttempts && (!havePending || pending.version == attemptsVersion)) {
        // attempts.txt survives so the used-up version stays counted, and checked.txt survives so
        // the throttle period is kept.
        DeleteUpdateFiles(ctx, L"*", {L"attempts.txt", L"checked.txt"});
        return StartupOutcome::GaveUp;
    }
    return StartupOutcome::Nothing;
}
