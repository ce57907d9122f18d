// The "--thumbbench" benchmark: how fast the library's square thumbnails are made
// and read back with a number of threads, on one folder's photos. Writes
// numbered files to "<temp>\qe-thumbbench" (never the real cache) and appends one
// line to "<temp>\qe-thumbbench.txt".
#pragma once

#include <cstdint>
#include <string>

// Exit code: 0, or 2 when the report could not be written (or there is no
// temporary folder).
int RunThumbBench(const std::wstring& folder, int threads, int limit);

// The same with the temporary folder (ending in a backslash) and decode box given.
int RunThumbBenchIn(const std::wstring& folder, int threads, int limit, const std::wstring& tempFolder,
                    uint32_t box);

// The decode box: 720, or QE_THUMB_BOX read as a decimal integer when it is set
// and has at most 15 characters. Read once per process.
uint32_t ThumbBenchBox();
// The box for a value of QE_THUMB_BOX (null: not set).
uint32_t ThumbBenchBoxFor(const wchar_t* value);

// The report line (UTF-8, ending in a line feed).
std::string ThumbBenchLine(const std::wstring& folder, int threads, int n, double generateMs,
                           double generateThreadMs, double readMs);
