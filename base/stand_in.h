// Exit code of a self-test, benchmark or install switch whose real code is not in
// this build yet. Non-zero, so a stand-in never reports success it did not earn.
#pragma once

constexpr int kStandInExitCode = 9;
