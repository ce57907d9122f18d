/*
 * Holds the platform-free import rules. They tally a scan's items into its counters, build import
 * keys and read imported.txt's lines, and turn a local FILETIME into a dated folder through a
 * proleptic Gregorian conversion. Other rules tell videos by extension, trim source and target
 * paths, and find DCIM paths. The rest write the self-test report and choose how the card reacts
 * to a device arrival. The only shared helper is Format, a bounded wide printf used by the folder
 * names and the report.
 */
#include "library/window/import_rules.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <map>

#include "base/path.h"
#include "base/utf8.h"

namespace {

constexpr int64_t kTicksPerDay = 864'000'000'000;  // 100 ns units
constexpr int64_t kDays1601To1970 = 134'774;

struct CivilDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

// The proleptic Gregorian date of a day count from 1970-01-01.
CivilDate CivilFromDays(int64_t z) {
    // Splits the day count into 400-year eras, then into the year within the era and the day of a
    // year that starts in March, so February's leap day falls last. mp counts months from March
    // and is mapped back to 1..12; January and February belong to the following civil year.
    z += 719'468;
    const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int64_t doe = z - era * 146'097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const unsigned day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[2048];
    va_list args;
    va_start(args, format);
    // Output that does not fit the 2048-unit buffer makes vswprintf return a negative count, and
    // the result is then an empty string.
    const int n = std::vswprintf(buffer, 2048, format, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

}  // namespace

void TallyImportItem(ImportScanResult& result, ImportItem item) {
    if (item.skipped) {
        ++result.skippedCount;
        switch (static_cast<ImportSkipReason>(item.reason)) {
        case ImportSkipReason::ImportedBefore: ++result.skippedImported; break;
        case ImportSkipReason::AlreadyInLibrary: ++result.skippedIdentical; break;
        // Takes DuplicateOnCard and any other reason value, so the three reason counters always
        // sum to skippedCount.
        default: ++result.skippedDuplicate; break;
        }
    } else {
        // A new item's reason is forced to 0 whatever the caller set.
        item.reason = 0;
        ++result.newCount;
        ++(item.isVideo ? result.newVideos : result.newPhotos);
        // newestCapture starts at 0, so the first new item becomes the newest even when its
        // capture is 0.
        if (item.capture >= result.newestCapture) {
            result.newestCapture = item.capture;
            result.newestFolder = item.targetFolder;
        }
    }
    result.items.push_back(std::move(item));
}

std::wstring ImportKey(std::wstring_view path, uint64_t size, uint64_t lastWrite) {
    return ToLowerPath(FileNameOf(path)) + L"|" + std::to_wstring(size) + L"|" + std::to_wstring(lastWrite);
}

std::unordered_set<std::wstring> ImportedKeysFromBytes(std::string_view bytes) {
    std::unordered_set<std::wstring> keys;
    // Only a mark at the very start is dropped; one inside a later line stays part of that key.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a newline is taken whole. "a\r\n\r\nb" gives "a" and "b", the blank
        // line between them is skipped, and repeated keys collapse in the set.
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (!line.empty()) keys.insert(WideFromUtf8(line));
    }
    return keys;
}

std::wstring ImportDateFolder(std::wstring_view root, int64_t localFileTime) {
    std::wstring folder(root);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    // Whole days since 1601, shifted to days since 1970. A time of exactly 134774 days gives day 0
    // and "\1970\1970-01-01"; zero or negative times land on 1601's first day.
    const CivilDate date = CivilFromDays((localFileTime > 0 ? localFileTime / kTicksPerDay : 0) - kDays1601To1970);
    const unsigned year = static_cast<unsigned>(date.year);
    return folder + Format(L"\\%04u\\%04u-%02u-%02u", year, year, date.month, date.day);
}

bool IsVideoExtension(std::wstring_view path) {
    static const wchar_t* const kVideo[] = {L".mov", L".mp4", L".m4v", L".mts", L".m2ts", L".avi", L".3gp", L".mpg"};
    // Only the file name is looked at, so dots in folder names do not count; "clip.MP4" matches,
    // while "clip.mp4.bak" and a name without a dot do not.
    const std::wstring name = ToLowerPath(FileNameOf(path));
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    const std::wstring_view extension = std::wstring_view(name).substr(dot);
    for (const wchar_t* video : kVideo)
        if (extension == video) return true;
    return false;
}

std::wstring TrimImportSource(std::wstring path) {
    path = TrimImportTarget(std::move(path));
    // "E:\\" first trims to "E:\" and then becomes "E:".
    if (path.size() == 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring TrimImportTarget(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// Both backslashes are required, so "E:\DCIM" itself does not match, only paths inside it.
bool IsUnderDcim(std::wstring_view path) { return ToLowerPath(path).find(L"\\dcim\\") != std::wstring::npos; }

std::wstring ImportTestReportText(const ImportScanResult& first, const ImportTestFigures& figures,
                                  const ImportScanResult& second) {
    std::wstring text;
    text += Format(L"第一次清点：%d 个，新的 %d（照片 %d 视频 %d），导入过 %d（%.0f ms）\n",
                   static_cast<int>(first.items.size()), first.newCount, first.newPhotos, first.newVideos,
                   first.skippedCount, figures.scanMs);
    text += Format(L"复制：成功 %d，失败 %d，取消 %d（%.0f ms）；最新一天 %ls\n", figures.copied, figures.failed,
                   figures.cancelled ? 1 : 0, figures.copyMs, first.newestFolder.c_str());
    text += Format(L"第一次跳过原因：导入过 %d，图库/目标里已有 %d，卡里重复 %d\n", first.skippedImported,
                   first.skippedIdentical, first.skippedDuplicate);
    for (const ImportItem& item : first.items) {
        if (!item.skipped) continue;
        text += L"    跳过 " + FileNameOf(item.path) + L"（" + std::to_wstring(item.reason) + L"）= " + item.match +
                L"\n";
    }
    text += Format(L"第二次清点：%d 个，新的 %d，导入过 %d（其中 记录 %d，内容相同 %d，卡里重复 %d）\n",
                   static_cast<int>(second.items.size()), second.newCount, second.skippedCount,
                   second.skippedImported, second.skippedIdentical, second.skippedDuplicate);
    std::map<std::wstring, int> folders;
    // Counts every item of the first scan, skipped ones too, and std::map lists the folders in
    // ascending order.
    for (const ImportItem& item : first.items) ++folders[item.targetFolder];
    for (const auto& [folder, count] : folders) text += L"  " + folder + L" ← " + std::to_wstring(count) + L" 个\n";
    return text;
}

DeviceArrivalDecision DecideDeviceArrival(uint32_t event, uint32_t deviceType, uint32_t unitMask,
                                          bool libraryShown, bool cardOpen, bool folderDialogOpen,
                                          const std::function<bool(wchar_t letter)>& hasDcimFolder) {
    DeviceArrivalDecision decision;
    if (event != kDeviceArrival || deviceType != kDeviceTypeVolume) return decision;
    // Bit 0 is A; only the first letter with a DCIM folder is taken, and a null callback finds
    // none.
    for (int bit = 0; bit < 26; ++bit) {
        if (!(unitMask & (1u << bit))) continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + bit);
        if (hasDcimFolder && hasDcimFolder(letter)) {
            decision.letter = letter;
            break;
        }
    }
    if (decision.letter == 0) return decision;
    // The order matters: with the library hidden it toasts even when the card is open, and an open
    // card wins over the folder dialog.
    if (!libraryShown) decision.action = DeviceArrivalAction::Toast;
    else if (cardOpen) decision.action = DeviceArrivalAction::None;
    else if (folderDialogOpen) decision.action = DeviceArrivalAction::ToastAfterDialog;
    else decision.action = DeviceArrivalAction::OpenCard;
    return decision;
}
