// Self-test and benchmark switches. Each runs against isolated data, writes its
// report and returns the process exit code. Switches built in units of their own
// come in through their headers.
#pragma once

#include <string>

#include "diagnostics/crop_test.h"
#include "diagnostics/decode_bench.h"
#include "diagnostics/export_test.h"
#include "diagnostics/follow_test.h"
#include "diagnostics/hist_test.h"
#include "diagnostics/i18n_test.h"
#include "diagnostics/local_test.h"
#include "diagnostics/lut_test.h"

int RunSlideshowSelfTest(const std::wstring& reportPath);
int RunMediaTest(const std::wstring& reportPath);
