/*
 * Puts the carried program, stored as an RCDATA resource of the installer itself, into the install
 * folder and runs its registration. The target chosen by SetSetupTarget lives in g_target and
 * decides every path through SetupInstallFolder and SetupInstalledExePath. QuietInstall waits for
 * running viewers, retries ExtractProgram, then runs the registration hidden and maps the outcome
 * to an exit code. The interactive install reuses ExtractProgram and the path functions.
 * WriteInstallResult records a code beside the installer file.
 */
#include "setup/quiet_install.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include "i18n/translate.h"
#include "base/path.h"
#include "setup/setup_rules.h"
#include "system/install_locations.h"

namespace {

// Room for a long path plus its terminator. A path that does not fit is skipped where these
// buffers are filled.
constexpr DWORD kPathBufferChars = 1040;

// Empty means the default folder; only SetSetupTarget writes it.
std::wstring g_target;

struct CarriedProgram {
    const void* bytes = nullptr;
    DWORD size = 0;
};

CarriedProgram FindCarriedProgram() {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, L"QEEXE", MAKEINTRESOURCEW(10));  // RT_RCDATA
    // A missing resource, a failed load or a failed lock all give size 0, which ExtractProgram
    // reports as a broken package.
    if (!found) return {};
    HGLOBAL loaded = LoadResource(self, found);
    if (!loaded) return {};
    CarriedProgram program;
    // The locked bytes belong to the loaded module image and stay valid while it runs, so nothing
    // frees them.
    program.bytes = LockResource(loaded);
    program.size = program.bytes ? SizeofResource(self, found) : 0;
    return program;
}

bool WriteWholeFile(const std::wstring& path, const void* bytes, DWORD size) {
    // CREATE_ALWAYS truncates an existing file, and share mode 0 shares nothing while it is
    // written.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
}

}  // namespace

void SetSetupTarget(const std::wstring& target) { g_target = TrimTrailingSeparators(target); }

std::wstring SetupInstallFolder() { return g_target.empty() ? InstallFolder() : g_target; }

std::wstring SetupInstalledExePath() { return InstalledExePathIn(SetupInstallFolder()); }

std::vector<UniqueHandle> FindRunningViewers() {
    std::vector<UniqueHandle> viewers;
    const std::wstring program = SetupInstalledExePath();
    if (program.empty()) return viewers;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return viewers;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // The cheap name test runs first, so only processes named like the installed program are
        // opened. The installer's own process is skipped.
        if (entry.th32ProcessID == self || !SamePathIgnoringCase(entry.szExeFile, kInstalledExeName)) continue;
        // SYNCHRONIZE lets QuietInstall wait on the handle. Processes that cannot be opened are
        // left out.
        UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process) continue;
        wchar_t image[kPathBufferChars];
        DWORD chars = kPathBufferChars;
        if (QueryFullProcessImageNameW(process.get(), 0, image, &chars) &&
            SamePathIgnoringCase(std::wstring(image, chars), program)) {
            viewers.push_back(std::move(process));
        }
    }
    return viewers;
}

bool ExtractProgram(std::wstring& error) {
    CarriedProgram program = FindCarriedProgram();
    if (!program.bytes || program.size == 0) {
        error = Tr(kTextPackageBroken);
        return false;
    }
    const std::wstring folder = SetupInstallFolder();
    const std::wstring exePath = SetupInstalledExePath();
    // No known folder: there is nowhere sensible to write; a relative path would
    // land in whatever folder is current.
    if (exePath.empty()) {
        error = Tr(kTextCannotWriteFolder) + folder;
        return false;
    }
    // The result is ignored. A folder that cannot be made shows up as the CreateFileW failure
    // below.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);  // an existing folder is fine
    const std::wstring temporary = exePath + L".new";
    UniqueHandle file(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = Tr(kTextCannotWriteFolder) + folder;
        return false;
    }
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), program.bytes, program.size, &written, nullptr) && written == program.size;
    // The handle is closed before the move, because the file was opened without sharing and the
    // move needs it free.
    file.reset();
    // The program file is only replaced by a complete write, so a failed write never leaves a
    // half-written program. The move fails, for example, when the old file is in use.
    if (!complete || !MoveFileExW(temporary.c_str(), exePath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        error = Tr(kTextWriteFailed);
        return false;
    }
    return true;
}

int QuietInstall() {
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<UniqueHandle> viewers = FindRunningViewers();
        if (viewers.empty()) break;
        const uint32_t left = RemainingMs(start, GetTickCount(), kViewerWaitMs);
        if (left == 0) return kSetupViewerStillRunning;  // never killed: the user's viewer is theirs
        HANDLE handles[kMaxWaitHandles];
        DWORD count = 0;
        // Each wait takes at most kMaxWaitHandles handles. The outer loop scans again afterwards,
        // so viewers beyond that count, or newly started ones, are waited for on the next pass.
        for (; count < viewers.size() && count < kMaxWaitHandles; ++count) handles[count] = viewers[count].get();
        // Waits for all of them or for the rest of the budget. For example, started at tick 1000
        // and now at 9000 leaves 7000 of the 15000 ms.
        WaitForMultipleObjects(count, handles, TRUE, left);
    }

    bool written = false;
    for (int attempt = 0; attempt < kWriteAttempts && !written; ++attempt) {
        std::wstring error;  // quiet mode has nobody to show it to
        written = ExtractProgram(error);
        // A pause follows every failed attempt, the last one included, so a write that never
        // succeeds costs ten pauses of 500 ms.
        if (!written) Sleep(kWriteRetryPauseMs);
    }
    if (!written) return kSetupWriteFailed;

    // A chosen target folder makes the registration a dry run.
    std::wstring commandLine = RegistrationCommandLine(SetupInstalledExePath(), !g_target.empty());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
        return RegistrationExitCode(false, false, 0);
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);
    // A hung registration is left running: killing it mid-write could leave the
    // registry half done, which is worse than a late finish.
    const bool ended = WaitForSingleObject(process.get(), kRegistrationTimeoutMs) == WAIT_OBJECT_0;
    DWORD code = static_cast<DWORD>(-1);
    // A timed-out run keeps code -1, and RegistrationExitCode fails it through endedInTime anyway.
    if (ended && !GetExitCodeProcess(process.get(), &code)) code = static_cast<DWORD>(-1);
    return RegistrationExitCode(true, ended, code);
}

void WriteInstallResult(int code) {
    wchar_t self[kPathBufferChars];
    DWORD chars = GetModuleFileNameW(nullptr, self, kPathBufferChars);
    // A result equal to the buffer size means the path was cut short, so nothing is written.
    if (chars == 0 || chars >= kPathBufferChars) return;
    const std::wstring file = FolderOf(std::wstring(self, chars)) + L"\\install-result.txt";
    const std::string bytes = InstallResultBytes(code);
    WriteWholeFile(file, bytes.data(), static_cast<DWORD>(bytes.size()));
}
