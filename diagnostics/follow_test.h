// "--followtest [<source folder>]": the file tracker with the catalog, the edit
// store and the library index, through a fixed series of moves, renames,
// copies and deletions of 8 real JPEGs, all inside a private folder under the
// temporary folder with both data folders pointed there. The report
// "qe-followtest.txt" in the temporary folder lists the user's real data files
// (hashed before and after, so the run proves it touched none), one line per
// check, the follow log and the totals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The number of failed checks; 1 when the source folder lacks 8 JPEGs of
// different sizes (then nothing is created); 2 when the temporary folder is
// unknown (then nothing is created or deleted). Without a source folder the
// one named by QE_SAMPLE_PHOTOS is used.
int RunFollowTest(const std::wstring& sourceFolder);
// The same with the temporary folder given (no trailing backslash; empty: unknown).
int RunFollowTestIn(const std::wstring& sourceFolder, const std::wstring& tempFolder);

// Files bigger than this are fingerprinted from three sampled blocks, so only
// those exercise the sampling the scenarios change bytes in.
inline constexpr uint64_t kFollowSourceMinBytes = 0x30000;
inline constexpr size_t kFollowSourceCount = 8;

struct FollowSourceCandidate {
    std::wstring path;
    bool jpeg = false;
    bool probed = false;  // its size could be read
    uint64_t size = 0;
};
// In list order: JPEGs over kFollowSourceMinBytes whose size no earlier choice
// had, at most kFollowSourceCount.
std::vector<std::wstring> ChooseFollowSources(const std::vector<FollowSourceCandidate>& candidates);

// A follow-log line as the report shows it: the text after the first TAB (the
// whole line without one), line ends removed.
std::wstring FollowLogReportText(std::wstring_view line);

// The first drive letter from Z down to G that the mask of used drives (bit 0
// = A) leaves free; 0 when there is none.
wchar_t FreeDriveLetter(uint32_t usedDrives);
