// The file tracker's decisions without any file or thread: which library root a
// tracked photo's presence is judged by, and which lost photo went to which
// file of the same fingerprint. Ambiguity moves nothing: records go to a new
// path only when the match is unique.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// (old path, new path): the old path is a tracked row's key (lower-cased), the
// new path a candidate as the request named it.
using MovePairs = std::vector<std::pair<std::wstring, std::wstring>>;

// The folder a tracked photo's presence is judged against, lower-cased: the
// longest library folder that holds the path (the first of equally long ones),
// else its drive root ("d:\") or network share ("\\server\share\"), else empty
// (such a photo is never counted present or lost). Folders may carry trailing
// separators; a drive root keeps its own.
std::wstring LibraryRootOf(std::wstring_view lowerPath, const std::vector<std::wstring>& folders);

// The part after the last separator, lower-cased.
std::wstring FileNameOfPath(std::wstring_view path);

// The decisions for one fingerprint shared by lost photos and candidate files:
// one of each is a move; otherwise a candidate moves only when exactly one lost
// photo and exactly one candidate carry its file name. Each conclusion appends
// its follow-log event text to `log`.
void DecideMoves(const std::vector<std::wstring>& lost, const std::vector<std::wstring>& candidates, MovePairs& moves,
                 std::vector<std::wstring>& log);

// What the UI thread knows when it applies the tracker's moves.
struct RecordQueries {
    std::function<bool(const std::wstring& path)> hasRecords;  // marks, albums or a recipe
    std::function<bool(const std::wstring& path)> exists;      // its attributes can be read
};
// The moves that may be applied, in order. Records are never merged or
// overwritten and never given away from a photo deleted in the program: a pair
// is skipped when its old path was deleted here (deletedPaths, lower-cased) or
// carries no records, refused with a log line when its new path carries records,
// and applied only when the old file is gone, the new one is there, and no
// earlier pair went to the same new path in any case.
MovePairs PlanRecordMoves(const MovePairs& pairs, const std::set<std::wstring>& deletedPaths,
                          const RecordQueries& queries, std::vector<std::wstring>& log);

// Photos deleted in the program: each path joins `deletedPaths` lower-cased, and
// the result holds (lower-cased path, empty) for each, the batch that drops
// their fingerprint rows so they are neither lost nor given to a copy.
MovePairs RememberDeletedPaths(const std::vector<std::wstring>& paths, std::set<std::wstring>& deletedPaths);
