// The decode benchmark "--bench <folder> [<width> <height>]": decodes every photo
// of one folder the way the decode pool asks for a screen-sized image (a preview
// decode, then a sharp decode when the preview was provisional), one after another
// on the calling thread, and writes one CSV line per file plus a summary with
// average and percentiles to bench.csv next to the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "photo/image.h"

// Exit code: 0 when bench.csv was written whole, 2 when it could not be.
int RunDecodeBench(int argc, wchar_t** argv);

struct BenchRequest {
    std::wstring folder;
    uint32_t width = 0;   // target box
    uint32_t height = 0;
    std::wstring reportPath;
};

// Steps after the command line: list, decode, write the report to request.reportPath.
// Every file is decoded even when the report cannot be written.
int RunDecodeBenchFor(const BenchRequest& request);

struct BenchScreen {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The target box: arguments 3 and 4 as decimal integers when there are five or
// more arguments, else the screen size. The screen is asked only then: on a
// fresh Wine prefix the first question about the desktop waits seconds for it.
void BenchTarget(int argc, wchar_t** argv, const std::function<BenchScreen()>& screen, uint32_t& width,
                 uint32_t& height);

struct BenchStats {
    size_t count = 0;
    double average = 0;
    double p50 = 0;
    double p95 = 0;
    double max = 0;
};

// p50 and p95 are the sorted times at indexes floor(0.5 n) and floor(0.95 n),
// held below n; all zero without times.
BenchStats ComputeBenchStats(std::vector<double> times);

// The exact bytes of the report's parts (UTF-8, CR LF line ends as a text stream writes them).
// The byte-order mark comes from the report file; the head follows it.
std::string FormatBenchHead(const std::wstring& displayProfile);
// "fail", "preview", "dct" or "full", followed by the DCT denominator or 0.
std::string BenchMethodText(const Image& preview);
std::string FormatBenchLine(const std::wstring& fileName, const Image& preview, double sharpMs);
std::string FormatBenchSummary(uint32_t width, uint32_t height, size_t files, const BenchStats& stats);
