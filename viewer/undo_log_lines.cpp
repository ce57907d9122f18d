/*
 * Converts between undo.txt lines and UndoEntry values, where each line is a decimal time followed
 * by tab-separated paths. Parsing skips malformed, zero-time and expired lines and keeps only the
 * newest kMaxUndoEntries. AppendUndoEntry keeps the same cap. SettleUndoneEntry removes an undone
 * entry and re-adds the paths that did not come back.
 */
#include "viewer/undo_log_lines.h"

#include "base/number_format.h"
#include "photo/text_store_bytes.h"

bool ParseUndoTime(const std::wstring& text, uint64_t& value) {
    if (text.empty()) return false;
    uint64_t v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        uint64_t digit = static_cast<uint64_t>(c - L'0');
        // Checks before multiplying that v * 10 + digit still fits in 64 bits, so an overlong
        // number fails instead of wrapping.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

std::vector<UndoEntry> ParseUndoLines(const std::vector<std::wstring>& lines, uint64_t now) {
    std::vector<UndoEntry> list;
    for (const std::wstring& line : lines) {
        std::vector<std::wstring> fields = SplitTabs(line);
        // A line needs a time and at least one path.
        if (fields.size() < 2) continue;
        uint64_t t = 0;
        if (!ParseUndoTime(fields[0], t) || t == 0) continue;
        // A time in the future wraps to a huge age and is dropped with the expired.
        if (now - t > kUndoLifetimeTicks) continue;
        list.push_back(UndoEntry{std::vector<std::wstring>(fields.begin() + 1, fields.end()), t});
    }
    // Erasing from the front drops the oldest entries, because the lines are oldest first.
    if (list.size() > kMaxUndoEntries) list.erase(list.begin(), list.end() - kMaxUndoEntries);
    return list;
}

std::vector<std::wstring> FormatUndoLines(const std::vector<UndoEntry>& list) {
    std::vector<std::wstring> lines;
    lines.reserve(list.size());
    for (const UndoEntry& entry : list) {
        std::wstring line = WideDecimalText(entry.time);
        for (const std::wstring& path : entry.paths) {
            line += L'\t';
            line += path;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void AppendUndoEntry(std::vector<UndoEntry>& list, UndoEntry entry) {
    list.push_back(std::move(entry));
    if (list.size() > kMaxUndoEntries) list.erase(list.begin(), list.end() - kMaxUndoEntries);
}

void SettleUndoneEntry(std::vector<UndoEntry>& list, const UndoEntry& e,
                       const std::vector<std::wstring>& notMoved) {
    // Searches from the newest end and removes only the first match, so a duplicate with the same
    // time and paths stays.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].time == e.time && list[i].paths == e.paths) {
            list.erase(list.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    }
    // Paths that failed to move stay undoable under their original time, now placed at the end of
    // the list.
    if (!notMoved.empty()) list.push_back(UndoEntry{notMoved, e.time});
}
