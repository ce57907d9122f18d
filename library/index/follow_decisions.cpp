/*
 * Decides, on lower-cased paths and without touching the disk, where a tracked photo's presence is
 * judged and which lost photo a file with the same fingerprint replaces. LibraryRootOf matches the
 * path against each library folder's root from FolderRoot and falls back to the drive or share
 * root. DecideMoves turns one fingerprint's lost and candidate lists into move pairs and log
 * texts. PlanRecordMoves then filters the pairs against records, existence and earlier pairs
 * through the caller's queries, and RememberDeletedPaths records deletions made in the program and
 * builds the pairs that drop their rows.
 */
#include "library/index/follow_decisions.h"

#include "base/path.h"
#include "library/index/follow_log_text.h"

namespace {

// The root a library folder stands for, lower-cased: no trailing separators,
// except that a drive keeps the one that makes it its root ("d:\").
std::wstring FolderRoot(std::wstring_view folder) {
    while (folder.size() >= 2 && IsPathSeparator(folder.back())) folder.remove_suffix(1);
    // Example: "D:\" loses its separator to become "D:", is lower-cased to "d:" and gets "\" back;
    // "D:\Photos\\" becomes "d:\photos". The floor of two characters keeps a lone "\" from being
    // stripped to empty.
    std::wstring root = ToLowerPath(folder);
    if (root.size() == 2 && root[1] == L':') root += L'\\';
    return root;
}

// "\\server\share\" of a network path; empty when the path names no share.
std::wstring ShareRootOf(std::wstring_view path) {
    // Example: in "\\srv\pics\a.jpg" the server ends at 5 and the share at 10, which gives
    // "\\srv\pics\". A path with no separator after the share name gives empty.
    const size_t serverEnd = path.find(L'\\', 2);
    if (serverEnd == std::wstring_view::npos) return {};
    const size_t shareEnd = path.find(L'\\', serverEnd + 1);
    if (shareEnd == std::wstring_view::npos) return {};
    return std::wstring(path.substr(0, shareEnd + 1));
}

}  // namespace

std::wstring LibraryRootOf(std::wstring_view lowerPath, const std::vector<std::wstring>& folders) {
    std::wstring best;
    size_t bestLength = 0;
    for (const std::wstring& folder : folders) {
        const std::wstring root = FolderRoot(folder);
        if (root.empty()) continue;
        // Matching against the root plus a separator keeps "d:\photos" from claiming
        // "d:\photos2\x.jpg". The length test excludes the folder itself, and the strict
        // greater-than keeps the first of equally long roots.
        const std::wstring prefix = root.back() == L'\\' ? root : root + L'\\';
        if (lowerPath.size() > prefix.size() && lowerPath.starts_with(prefix) && prefix.size() > bestLength) {
            best = root;
            bestLength = prefix.size();
        }
    }
    if (bestLength > 0) return best;
    // With no library folder holding the path, a drive path falls back to its first three
    // characters.
    if (lowerPath.size() > 2 && lowerPath[1] == L':' && lowerPath[2] == L'\\')
        return std::wstring(lowerPath.substr(0, 3));
    if (lowerPath.starts_with(L"\\\\")) return ShareRootOf(lowerPath);
    return {};
}

std::wstring FileNameOfPath(std::wstring_view path) { return ToLowerPath(FileNameOf(path)); }

void DecideMoves(const std::vector<std::wstring>& lost, const std::vector<std::wstring>& candidates, MovePairs& moves,
                 std::vector<std::wstring>& log) {
    // With one lost photo and one candidate, the fingerprint alone decides, whatever their names.
    if (lost.size() == 1 && candidates.size() == 1) {
        moves.emplace_back(lost[0], candidates[0]);
        log.push_back(FollowRecognisedText(lost[0], candidates[0]));
        return;
    }
    // Example: with lost a\x.jpg and b\y.jpg and candidates c\x.jpg and d\z.jpg, c\x.jpg pairs
    // with a\x.jpg by name. d\z.jpg matches no lost name, so it is logged as uncertain with the
    // counts 2 and 2.
    for (const std::wstring& candidate : candidates) {
        const std::wstring name = FileNameOfPath(candidate);
        size_t lostNamed = 0;
        const std::wstring* namedLost = nullptr;
        for (const std::wstring& path : lost) {
            if (FileNameOfPath(path) != name) continue;
            ++lostNamed;
            namedLost = &path;
        }
        size_t candidatesNamed = 0;
        for (const std::wstring& other : candidates)
            if (FileNameOfPath(other) == name) ++candidatesNamed;
        if (lostNamed == 1 && candidatesNamed == 1) {
            moves.emplace_back(*namedLost, candidate);
            log.push_back(FollowRecognisedByNameText(*namedLost, candidate));
        } else {
            log.push_back(FollowUncertainText(lost.size(), candidates.size(), candidate));
        }
    }
}

MovePairs PlanRecordMoves(const MovePairs& pairs, const std::set<std::wstring>& deletedPaths,
                          const RecordQueries& queries, std::vector<std::wstring>& log) {
    MovePairs applied;
    std::set<std::wstring> takenNewPaths;
    for (const auto& [oldPath, newPath] : pairs) {
        // The checks run in order. A photo deleted here or one without records is skipped
        // silently, a new path that already has records is logged, and existence is checked only
        // after that.
        if (deletedPaths.contains(ToLowerPath(oldPath)) || !queries.hasRecords(oldPath)) continue;
        if (queries.hasRecords(newPath)) {
            log.push_back(FollowNewPathTakenText(oldPath, newPath));
            continue;
        }
        if (queries.exists(oldPath) || !queries.exists(newPath)) continue;
        // The new path is claimed only once every other check has passed, so a refused pair does
        // not block a later pair to the same path.
        if (!takenNewPaths.insert(ToLowerPath(newPath)).second) continue;
        applied.emplace_back(oldPath, newPath);
    }
    return applied;
}

MovePairs RememberDeletedPaths(const std::vector<std::wstring>& paths, std::set<std::wstring>& deletedPaths) {
    MovePairs batch;
    for (const std::wstring& path : paths) {
        std::wstring key = ToLowerPath(path);
        deletedPaths.insert(key);
        batch.emplace_back(std::move(key), std::wstring());
    }
    return batch;
}
