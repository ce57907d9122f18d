/*
 * Builds what CreateProcessW needs and owns the child it starts. CurrentEnvironment copies this
 * process's environment, and BuildEnvironmentBlock applies a test's EnvChange list, sorts the
 * entries and ends them with NULs. BuildCommandLine quotes each argument with QuoteArgument.
 * ChildProcess::Start combines these, optionally sending standard output and error to a new file,
 * and keeps only the process handle and id. Running, ExitCode, WaitForExit and Kill all work on
 * that handle, and Kill also runs from Start, the destructor and move assignment, so an earlier
 * child is not left running.
 */
#include "tests/integration/qe_process.h"

#include "setup/setup_rules.h"
#include <algorithm>
#include <cwctype>

namespace {

std::wstring UpperName(const std::wstring& entry) {
    // An entry's name ends at the first '=' after position 0: the hidden per-drive
    // folder entries ("=C:=C:\\...") begin with '='.
    size_t eq = entry.find(L'=', 1);
    // With no '=' the whole entry is the name. For example, "=C:=C:\x" gives "=C:".
    std::wstring name = entry.substr(0, eq);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

}  // namespace

std::vector<std::wstring> CurrentEnvironment() {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return entries;
    // The block is a run of NUL-terminated strings ended by an empty one, and p steps past each
    // string and its NUL.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsW(block);
    return entries;
}

std::vector<wchar_t> BuildEnvironmentBlock(const std::vector<std::wstring>& base,
                                           const std::vector<EnvChange>& changes) {
    std::vector<std::wstring> entries;
    for (const std::wstring& entry : base) {
        std::wstring name = UpperName(entry);
        // Any change with the same name drops the base entry, whether it sets or removes. For
        // example, {"PATH", nullopt} removes a base "Path=...".
        bool changed = std::any_of(changes.begin(), changes.end(),
                                   [&](const EnvChange& c) { return Upper(c.name) == name; });
        if (!changed) entries.push_back(entry);
    }
    for (const EnvChange& change : changes) {
        // A change without a value only removes. Several changes with values for one name are all
        // appended.
        if (change.value) entries.push_back(change.name + L"=" + *change.value);
    }
    // stable_sort keeps entries with equal upper-cased names in the order they were added.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return UpperName(a) < UpperName(b);
    });
    std::vector<wchar_t> block;
    for (const std::wstring& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    if (entries.empty()) block.push_back(L'\0');  // an empty block still needs its two NULs
    block.push_back(L'\0');
    return block;
}


std::wstring BuildCommandLine(const std::wstring& program, const std::vector<std::wstring>& args) {
    // Argument 0 follows a simpler rule (no escapes), so it is only wrapped in quotes.
    std::wstring line = L"\"" + program + L"\"";
    // Each argument gets one space before it.
    for (const std::wstring& arg : args) line += L" " + QuoteArgument(arg);
    return line;
}

std::wstring TestProgramFolder() {
    // The 32768-character buffer holds the longest extended path, and n is the count copied
    // without the NUL. A failed call gives n 0, so the result is empty and QeExePath becomes the
    // bare "qe.exe".
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    size_t slash = path.find_last_of(L"\\/");
    // The backslash is kept, so "C:\b\tests.exe" gives "C:\b\".
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring QeExePath() { return TestProgramFolder() + L"qe.exe"; }

bool ChildProcess::Start(const LaunchOptions& options, std::wstring* error) {
    // A ChildProcess reused for a second start ends its first child before starting the second.
    Kill();
    std::wstring commandLine = BuildCommandLine(options.program, options.args);
    std::vector<wchar_t> env = BuildEnvironmentBlock(CurrentEnvironment(), options.env);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    UniqueHandle output;
    if (!options.outputFile.empty()) {
        // The handle must be inheritable, or the child could not use it as its standard handles.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        output.reset(CreateFileW(options.outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!output) {
            if (error) *error = L"cannot create " + options.outputFile;
            return false;
        }
        si.dwFlags = STARTF_USESTDHANDLES;
        // Standard output and error share one handle, and standard input is not redirected.
        si.hStdOutput = si.hStdError = output.get();
    }
    PROCESS_INFORMATION pi{};
    // Handle inheritance is on only when redirecting. CREATE_UNICODE_ENVIRONMENT matches the
    // wchar_t block, and the command line is passed as a writable buffer because CreateProcessW
    // may modify it.
    if (!CreateProcessW(options.program.c_str(), commandLine.data(), nullptr, nullptr, output ? TRUE : FALSE,
                        CREATE_UNICODE_ENVIRONMENT, env.data(),
                        options.workDir.empty() ? nullptr : options.workDir.c_str(), &si, &pi)) {
        if (error) {
            *error = L"CreateProcessW failed with error " + std::to_wstring(GetLastError()) +
                     L" for " + commandLine;
        }
        return false;
    }
    // Only the process handle is kept. The thread handle goes to a local owner that ends with this
    // call.
    UniqueHandle thread(pi.hThread);
    process_.reset(pi.hProcess);
    pid_ = pi.dwProcessId;
    return true;
}

bool ChildProcess::Running() const {
    // A zero-time wait that times out means the process object is not yet signalled.
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::ExitCode() const {
    // Checking Running first keeps STILL_ACTIVE (259) from being reported as an exit code.
    if (!process_ || Running()) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
    return code;
}

ExitResult ChildProcess::WaitForExit(DWORD timeoutMs) {
    ExitResult result;
    if (!process_) return result;
    ULONGLONG start = GetTickCount64();
    DWORD wait = WaitForSingleObject(process_.get(), timeoutMs);
    // elapsedMs covers only the wait, so a child that exits at once gives close to 0.
    result.elapsedMs = static_cast<DWORD>(GetTickCount64() - start);
    if (wait == WAIT_OBJECT_0) {
        result.exited = GetExitCodeProcess(process_.get(), &result.code) != 0;
    } else {
        // On a time-out or a failed wait the child is killed, and exited stays false.
        Kill();
    }
    return result;
}

bool ChildProcess::Kill() {
    if (!Running()) return false;
    // The exit code 0xDEAD marks a child ended by the harness. The wait of up to 5 seconds lets
    // the termination complete before Kill returns.
    TerminateProcess(process_.get(), 0xDEAD);
    WaitForSingleObject(process_.get(), 5000);
    return true;
}
