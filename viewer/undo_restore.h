// Bringing one undo entry's files back from the Recycle Bin: each path is matched
// to the most recently deleted Recycle Bin item from its folder with its name
// (deleted no earlier than the entry's time), and moved back unless something
// already sits at the path. Also the toast that reports an undo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/file_operations.h"
#include "viewer/undo_log.h"

// For each entry path, the index of its best item, or -1.
std::vector<int> MatchRecycleBinItems(const UndoEntry& entry, const std::vector<RecycleBinItem>& items);

// False when the Recycle Bin, its enumerator or the file operation cannot be
// opened. restored: back at their path; skipped: a file was already there;
// notFound: no matching item, an unusable folder, or the move did not bring the
// file back (a move the shell refused to queue included); notMoved: the paths
// whose move was refused or did not bring the file back, for a retry.
bool RestoreFromRecycleBinWith(FileOperations& ops, const UndoEntry& entry, int32_t& restored, int32_t& skipped,
                               int32_t& notFound, std::vector<std::wstring>* notMoved);
bool RestoreFromRecycleBin(const UndoEntry& entry, int32_t& restored, int32_t& skipped, int32_t& notFound,
                           std::vector<std::wstring>* notMoved);

// The toast after an undo that got the Recycle Bin open.
std::wstring UndoResultToast(int32_t restored, int32_t skipped, int32_t notFound, size_t notMovedCount);

// The folder part of a path (before its last '\'; the whole text without one),
// with a '\' appended to a bare drive "X:".
std::wstring FolderForRestore(const std::wstring& path);
