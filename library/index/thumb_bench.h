// The "--thumbbench" benchmark of the library thumbnail workers.
#pragma once

#include <string>

int RunThumbBench(const std::wstring& folder, int threads, int limit);
