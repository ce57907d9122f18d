#include "library/index/thumb_bench.h"

#include "diagnostics/stand_in.h"

int RunThumbBench(const std::wstring&, int, int) { return kStandInExitCode; }
