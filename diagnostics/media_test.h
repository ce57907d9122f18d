// "--mediatest <report>": asks the system for its current media session on a
// thread of its own and reports the session's application id and playback
// status. A platform service that hangs cannot hang the test: the answer is
// awaited for 7 seconds at most.
#pragma once

#include <string>

struct MediaTestResult {
    bool ok = false;
    std::wstring text;
};

// 0 when the report was written (the verdict is in it), 2 when it could not be opened.
int RunMediaTest(const std::wstring& reportPath);

// The report text for a result: "通过 1，失败 0\n" or "通过 0，失败 1\n", then its text.
std::wstring MediaReportText(const MediaTestResult& result);
