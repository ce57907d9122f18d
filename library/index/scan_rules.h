// The rules of a library scan that need no file: which library folders are
// walked, which directory entries are skipped, duplicate entries, and the EXIF
// date text as a capture time. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One supported photo file the walk found, with the directory data it came with.
struct ScanEntry {
    std::wstring path;
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // FILETIME count, UTC
};

// The deepest level below a root that is walked (the root is level 0).
inline constexpr int kMaxScanDepth = 32;

// The folders that are walked, in list order, trailing separators removed: a
// folder inside another library folder is dropped, and of two that name the same
// place (letter case, trailing separator) the first stays.
std::vector<std::wstring> NormalizeScanRoots(const std::vector<std::wstring>& folders);

// A subfolder is skipped when its name begins with "." (so "." and "..") or it
// is hidden, system or a reparse point (junction, symbolic link).
bool SkipScanFolder(std::wstring_view name, uint32_t attributes);
// A file is skipped when it is hidden or system.
bool SkipScanFile(uint32_t attributes);
// Offline or recall-on-open/data-access: its data is not on the disk, and
// opening it would start a download.
bool IsCloudPlaceholder(uint32_t attributes);

// Keeps the first of the entries whose paths are equal lower-cased; order kept.
void RemoveDuplicateScanPaths(std::vector<ScanEntry>& entries);

// "YYYY:MM:DD HH:MM:SS" (runs of ':' or '-' between the date's numbers; the time
// may be missing) as a FILETIME-scaled count of that wall-clock time, no zone
// conversion; 0 when it is not a valid date from 1900 on.
int64_t ParseExifDateTime(std::wstring_view text);
