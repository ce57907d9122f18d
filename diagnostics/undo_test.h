// "--undotest <folder> <count>": copies up to count photos of the folder into a
// work folder under the temporary folder, deletes the copies to the Recycle Bin
// with the viewer's deletion, brings them back with the viewer's restore, and
// appends one line of results to qe-undotest.txt in the temporary folder. The
// user's undo log holds the same entries afterwards (less expired ones).
#pragma once

#include <cstdint>
#include <string>

// 1 when the work folder has no Recycle Bin (nothing done), 2 when the log line
// could not be written, else 0; the verdict is in the log line.
int RunUndoTest(const std::wstring& folder, int count);

struct UndoTestResult {
    int32_t copies = 0;
    bool deleted = false;   // something was deleted
    bool recycled = false;  // what was deleted went to the Recycle Bin
    int32_t removed = 0;
    double deleteMs = 0;
    bool binOk = false;
    int32_t restored = 0, skipped = 0, notFound = 0;
    double restoreMs = 0;
    int32_t backInPlace = 0;
};

// The log line, line feed included.
std::wstring UndoTestLine(const UndoTestResult& result);
// printf "%.0f" of a non-negative duration: nearest integer, ties to even.
std::wstring WholeMilliseconds(double ms);
