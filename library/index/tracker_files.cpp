/*
 * Runs the tracker pass against the real disk: attribute reads come from GetFileAttributesExW,
 * fingerprints from ComputeFingerprint and the time from the system clock. ScanTrackedFiles loads
 * the table, runs the pass, appends each log text to the follow log, and saves the table only when
 * the pass marked it dirty.
 */
#include "library/index/tracker_files.h"

#include <windows.h>

#include "library/index/fingerprints.h"
#include "library/index/follow_log.h"

namespace {

uint64_t FileTimeValue(const FILETIME& time) {
    // The two FILETIME halves are joined into one 64-bit count of 100 ns units, the unit
    // kGiveUpLostAfter also uses.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

FileAnswer ReadFileAnswer(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return FileAnswerOf(false, 0, 0, 0, GetLastError());
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return FileAnswerOf(true, data.dwFileAttributes, size, FileTimeValue(data.ftLastWriteTime), 0);
}

TrackerFiles SystemTrackerFiles() { return {ReadFileAnswer, ComputeFingerprint}; }

void ScanTrackedFiles(FingerprintTable& table, MovePairs& moves, const ScanRequest& request,
                      const std::atomic<bool>* stop) {
    LoadFingerprints(table);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    std::vector<std::wstring> log;
    RunTrackerPass(table, request, FileTimeValue(now), SystemTrackerFiles(), stop, moves, log);
    for (const std::wstring& line : log) AppendFollowLog(line);
    if (table.dirty) SaveFingerprints(table);
}
