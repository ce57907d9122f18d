// The undo list of deletions and undo.txt, which keeps it across restarts for
// 24 hours: one line per deletion that recycled files, oldest first. The line
// format and the expiry rules are pure functions; the file goes through the
// text store (BOM, CR LF, written to ".tmp" and moved over).
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "photo/text_store.h"

struct UndoEntry {
    std::vector<std::wstring> paths;  // recycled files of one deletion, in deletion order
    uint64_t time = 0;                // FILETIME ticks: deletion start minus two seconds
};

inline constexpr size_t kMaxUndoEntries = 50;
inline constexpr uint64_t kUndoLifetimeTicks = 864'000'000'000ull;  // 24 hours
inline constexpr uint64_t kUndoTimeSlackTicks = 20'000'000ull;      // two seconds

// The process-wide undo list, oldest first.
std::vector<UndoEntry>& UndoList();

// Folder of settings.ini + "\undo.txt"; empty when that path is empty or has no '\'.
std::wstring UndoLogPath();
std::wstring UndoLogPathFor(const std::wstring& settingsIniPath);

// Replaces the undo list with the entries of undo.txt that are at most 24 hours
// old. A missing file leaves the list as it is. A file that exists but cannot be
// read also leaves the list as it is and blocks every SaveUndoLog of this run, so
// a store we could not understand is never overwritten.
void LoadUndoLog();
// Brings the newest deletion back from the Recycle Bin and shows the result.
void UndoDelete();
// Writes the whole list to undo.txt; false when nothing was written (no path, the
// store was unreadable at load, or the write failed: the old file then stays).
bool SaveUndoLog();
// True when the last LoadUndoLog found undo.txt present but unreadable.
bool UndoLogBlocked();

// Appends an entry and drops the oldest beyond kMaxUndoEntries.
void AppendUndoEntry(std::vector<UndoEntry>& list, UndoEntry entry);

// --- Pure halves ---

// Entries of the lines that are valid at now: at least one path, a decimal time
// that is not 0, not in the future and at most 24 hours old; the newest 50.
std::vector<UndoEntry> ParseUndoLines(const std::vector<std::wstring>& lines, uint64_t now);
// "<time>\t<path>[\t<path>...]" per entry, in list order.
std::vector<std::wstring> FormatUndoLines(const std::vector<UndoEntry>& list);
// The decimal value of the whole text; nothing for an empty text, a non-digit or
// a value beyond 64 bits.
bool ParseUndoTime(const std::wstring& text, uint64_t& value);

// Undoing the newest entry: takes the newest entry equal to e (same time, same
// paths, case-sensitive) out of the list, and appends an entry of the files that
// did not move back, so the next undo tries exactly those again.
void SettleUndoneEntry(std::vector<UndoEntry>& list, const UndoEntry& e,
                       const std::vector<std::wstring>& notMoved);
