#include "viewer/undo_log.h"

#include <windows.h>

#include "photo/data_dirs.h"

namespace {

// Set when undo.txt exists but could not be read; cleared by a later good load.
bool g_blocked = false;

uint64_t SystemTimeTicks() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::wstring DecimalText(uint64_t value) {
    wchar_t digits[24];
    size_t n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::wstring text;
    while (n > 0) text += digits[--n];
    return text;
}

}  // namespace

std::vector<UndoEntry>& UndoList() {
    static std::vector<UndoEntry> list;
    return list;
}

std::wstring UndoLogPathFor(const std::wstring& settingsIniPath) {
    size_t slash = settingsIniPath.rfind(L'\\');
    if (settingsIniPath.empty() || slash == std::wstring::npos) return {};
    return settingsIniPath.substr(0, slash) + L"\\undo.txt";
}

std::wstring UndoLogPath() { return UndoLogPathFor(SettingsIniPath()); }

bool ParseUndoTime(const std::wstring& text, uint64_t& value) {
    if (text.empty()) return false;
    uint64_t v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        uint64_t digit = static_cast<uint64_t>(c - L'0');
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
        if (fields.size() < 2) continue;
        uint64_t t = 0;
        if (!ParseUndoTime(fields[0], t) || t == 0) continue;
        // A time in the future wraps to a huge age and is dropped with the expired.
        if (now - t > kUndoLifetimeTicks) continue;
        list.push_back(UndoEntry{std::vector<std::wstring>(fields.begin() + 1, fields.end()), t});
    }
    if (list.size() > kMaxUndoEntries) list.erase(list.begin(), list.end() - kMaxUndoEntries);
    return list;
}

std::vector<std::wstring> FormatUndoLines(const std::vector<UndoEntry>& list) {
    std::vector<std::wstring> lines;
    lines.reserve(list.size());
    for (const UndoEntry& entry : list) {
        std::wstring line = DecimalText(entry.time);
        for (const std::wstring& path : entry.paths) {
            line += L'\t';
            line += path;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void LoadUndoLog() {
    const std::wstring path = UndoLogPath();
    if (path.empty()) return;
    TextFileLines file = ReadTextLines(path);
    if (file.status == TextReadStatus::Missing) return;
    if (file.status == TextReadStatus::Unreadable) {
        // Writing the list back would throw away entries we merely failed to read.
        g_blocked = true;
        return;
    }
    g_blocked = false;
    UndoList() = ParseUndoLines(file.lines, SystemTimeTicks());
}

bool SaveUndoLog() {
    if (g_blocked) return false;
    const std::wstring path = UndoLogPath();
    if (path.empty()) return false;
    return WriteTextLines(path, FormatUndoLines(UndoList()));
}

bool UndoLogBlocked() { return g_blocked; }

void AppendUndoEntry(std::vector<UndoEntry>& list, UndoEntry entry) {
    list.push_back(std::move(entry));
    if (list.size() > kMaxUndoEntries) list.erase(list.begin(), list.end() - kMaxUndoEntries);
}

void SettleUndoneEntry(std::vector<UndoEntry>& list, const UndoEntry& e,
                       const std::vector<std::wstring>& notMoved) {
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].time == e.time && list[i].paths == e.paths) {
            list.erase(list.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    }
    if (!notMoved.empty()) list.push_back(UndoEntry{notMoved, e.time});
}
