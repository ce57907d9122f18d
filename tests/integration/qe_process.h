// Starting the real qe.exe (or any program) from an integration test: a command line
// quoted the way CommandLineToArgvW splits it again, an environment block derived
// from this process's own with per-test changes, and an owner that never leaves the
// child running: whatever path leaves a test, a child still alive is terminated.
#pragma once

#include "setup/setup_rules.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/scoped_win.h"

// One change to the child's environment: a value sets the variable (an empty value
// still defines it), no value removes it.
struct EnvChange {
    std::wstring name;
    std::optional<std::wstring> value;
};

// This process's environment as "NAME=value" entries, in block order.
std::vector<std::wstring> CurrentEnvironment();

// A CreateProcessW environment block (UNICODE): the base entries with the changes
// applied (names compared without regard to case), sorted by upper-cased name,
// each entry NUL-terminated and the block ended by one more NUL.
std::vector<wchar_t> BuildEnvironmentBlock(const std::vector<std::wstring>& base,
                                           const std::vector<EnvChange>& changes);

// Arguments are quoted with the installer's rule (setup/setup_rules.h).
// The program path (argument 0) followed by the arguments, each quoted as needed.
std::wstring BuildCommandLine(const std::wstring& program, const std::vector<std::wstring>& args);

// The folder of this test program, with a trailing backslash.
std::wstring TestProgramFolder();
// qe.exe beside this test program.
std::wstring QeExePath();

struct LaunchOptions {
    std::wstring program;                // full path of the .exe
    std::vector<std::wstring> args;      // arguments after the program
    std::vector<EnvChange> env;          // changes to this process's environment
    std::wstring workDir;                // empty: this process's current folder
    std::wstring outputFile;             // set: the child's standard output and error go to this new file
};

// How a wait for the child's end came out.
struct ExitResult {
    bool exited = false;     // false: still running at the time-out (then it was terminated)
    DWORD code = 0;          // GetExitCodeProcess when exited
    DWORD elapsedMs = 0;     // time the wait took
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept
        : process_(std::move(other.process_)), pid_(std::exchange(other.pid_, 0)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            Kill();  // the child this owner held must not be left running
            process_ = std::move(other.process_);
            pid_ = std::exchange(other.pid_, 0);
        }
        return *this;
    }
    ~ChildProcess() { Kill(); }

    // Starts the program; on failure returns false and describes why in *error.
    bool Start(const LaunchOptions& options, std::wstring* error);

    bool started() const { return static_cast<bool>(process_); }
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_.get(); }
    bool Running() const;
    // The exit code once it has ended; nothing while it still runs.
    std::optional<DWORD> ExitCode() const;

    // Waits up to timeoutMs for the end. A child still running afterwards is
    // terminated, so a hung child never outlives the test that started it.
    ExitResult WaitForExit(DWORD timeoutMs);

    // Terminates a child that still runs and waits for it; true when it had to.
    bool Kill();

private:
    UniqueHandle process_;
    DWORD pid_ = 0;
};
