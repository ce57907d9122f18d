#include "diagnostics/self_tests.h"

#include "base/stand_in.h"

// Not built yet: every switch answers the stand-in code and writes nothing.
int RunHistTest() { return kStandInExitCode; }
