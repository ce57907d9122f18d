#include "library/index/scan_rules.h"

#include <set>

#include "base/path.h"
#include "photo/photo_list.h"

namespace {

constexpr uint32_t kSkippedFolderAttributes = 0x406;  // hidden, system, reparse point
constexpr uint32_t kSkippedFileAttributes = 0x6;      // hidden, system
constexpr uint32_t kPlaceholderAttributes = 0x441000;

// The reading of "%u" in the date pattern: blanks, then at least one digit.
bool ReadNumber(std::wstring_view& text, uint32_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    size_t digits = i;
    uint64_t n = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(text[i] - L'0'), 0xFFFFFFFFull);
        ++i;
    }
    if (i == digits) return false;
    value = static_cast<uint32_t>(n);
    text.remove_prefix(i);
    return true;
}

// A run of one or more characters of the set; false when there is none.
bool SkipRun(std::wstring_view& text, std::wstring_view set) {
    size_t i = 0;
    while (i < text.size() && set.find(text[i]) != std::wstring_view::npos) ++i;
    text.remove_prefix(i);
    return i > 0;
}

bool IsLeapYear(uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint32_t DaysInMonth(uint32_t year, uint32_t month) {
    static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the date (proleptic Gregorian, as FILETIME counts).
int64_t DaysSince1601(uint32_t year, uint32_t month, uint32_t day) {
    int64_t y = static_cast<int64_t>(year) - 1601;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (uint32_t m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days + day - 1;
}

}  // namespace

std::vector<std::wstring> NormalizeScanRoots(const std::vector<std::wstring>& folders) {
    std::vector<std::wstring> roots;
    for (size_t i = 0; i < folders.size(); ++i) {
        std::wstring trimmed = folders[i];
        while (!trimmed.empty() && IsPathSeparator(trimmed.back())) trimmed.pop_back();
        if (trimmed.empty()) continue;
        bool inside = false;
        for (size_t j = 0; j < folders.size() && !inside; ++j) {
            if (j == i || !IsPathUnderFolder(folders[j], folders[i])) continue;
            inside = !IsPathUnderFolder(folders[i], folders[j]) || j < i;
        }
        if (!inside) roots.push_back(std::move(trimmed));
    }
    return roots;
}

bool SkipScanFolder(std::wstring_view name, uint32_t attributes) {
    return (!name.empty() && name[0] == L'.') || (attributes & kSkippedFolderAttributes) != 0;
}

bool SkipScanFile(uint32_t attributes) { return (attributes & kSkippedFileAttributes) != 0; }

bool IsCloudPlaceholder(uint32_t attributes) { return (attributes & kPlaceholderAttributes) != 0; }

void RemoveDuplicateScanPaths(std::vector<ScanEntry>& entries) {
    std::set<std::wstring> seen;
    std::vector<ScanEntry> kept;
    kept.reserve(entries.size());
    for (ScanEntry& entry : entries)
        if (seen.insert(ToLowerPath(entry.path)).second) kept.push_back(std::move(entry));
    entries = std::move(kept);
}

int64_t ParseExifDateTime(std::wstring_view text) {
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, year) || !SkipRun(text, L":-") || !ReadNumber(text, month) || !SkipRun(text, L":-") ||
        !ReadNumber(text, day))
        return 0;
    // The time is optional, and so is each part of it after the first.
    if (ReadNumber(text, hour) && !text.empty() && text[0] == L':') {
        text.remove_prefix(1);
        if (ReadNumber(text, minute) && !text.empty() && text[0] == L':') {
            text.remove_prefix(1);
            ReadNumber(text, second);
        }
    }
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // What the system's conversion refuses: days past the month's end, hour 24,
    // minute or second 60, years past its range.
    if (year > 30827 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) return 0;
    int64_t seconds = DaysSince1601(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * 10000000;
}
