// This test program doubles as a small child process, so the harness itself can be
// checked against a program whose behaviour is known: started with a "--probe-..."
// argument it reports what it sees or shows a plain window instead of running tests.
#pragma once

// Returns the exit code of a probe run, or -1 when the command line asks for none.
int RunProbeChild();

// Exit code of a probe that did what it was asked.
inline constexpr int kProbeExitCode = 42;
// Class and placement of the probe's window; its client area is painted white and
// it answers WM_COPYDATA with the cbData it received.
inline constexpr wchar_t kProbeClass[] = L"QeHarnessProbe";
inline constexpr int kProbeLeft = 50, kProbeTop = 60, kProbeWidth = 400, kProbeHeight = 300;
