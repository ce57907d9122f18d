#include "library/index/thumb_bench.h"

#include "base/stand_in.h"

int RunThumbBench(const std::wstring&, int, int) { return kStandInExitCode; }
