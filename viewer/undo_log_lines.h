// The entries of the undo list and the lines of undo.txt, without files or
// clocks: "<time>\t<path>[\t<path>...]" per deletion, oldest first, kept for
// 24 hours and at most 50; and how the list changes when an entry is added or
// undone. Plain C++: the lines are whatever the file held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct UndoEntry {
    std::vector<std::wstring> paths;  // recycled files of one deletion, in deletion order
    uint64_t time = 0;                // FILETIME ticks: deletion start minus two seconds
};

inline constexpr size_t kMaxUndoEntries = 50;
inline constexpr uint64_t kUndoLifetimeTicks = 864'000'000'000ull;  // 24 hours
inline constexpr uint64_t kUndoTimeSlackTicks = 20'000'000ull;      // two seconds

// Appends an entry and drops the oldest beyond kMaxUndoEntries.
void AppendUndoEntry(std::vector<UndoEntry>& list, UndoEntry entry);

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
