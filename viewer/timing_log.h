// The timing log qe-log.csv in the temporary folder, on when QE_LOG is set.
// One line per event: name, current file name, milliseconds, hit|miss, preview|sharp.
#pragma once

#include <string>

// Appends one event; does nothing when the log is off or cannot be opened.
void LogEvent(const char* name, double value, bool flag);

// The UTF-8 bytes of one line (CR LF ended, as a text-mode stream writes it).
std::string FormatTimingLine(const std::string& name, const std::wstring& fileName, double value,
                             bool hit, bool preview);
