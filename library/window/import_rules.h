// The card import's values and the rules that need no window, no device and no
// file: import keys and imported.txt's bytes, dated folders, what counts as a
// video, the order and the tally of one scan, the self-test's report text and
// what a device arrival asks for. Compiles without the platform headers, so the
// reader of imported.txt can be fuzzed natively.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Why a found file is not copied.
enum class ImportSkipReason : int32_t {
    None = 0,
    ImportedBefore = 1,    // its key is in imported.txt
    AlreadyInLibrary = 2,  // the same bytes lie in the library or under the target
    DuplicateOnCard = 3,   // the same bytes came earlier in this scan, counted as new
};

// One entry of the card's source list.
struct ImportSource {
    std::wstring path;   // the folder scanned (a card: its root + "DCIM")
    std::wstring label;  // the text shown for it
};

// One media file a scan found, skipped or not.
struct ImportItem {
    std::wstring path;
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // FILETIME, UTC
    int64_t capture = 0;     // local-time FILETIME
    std::wstring targetFolder;
    bool skipped = false;
    int32_t reason = 0;  // ImportSkipReason
    std::wstring match;  // the identical file for reasons 2 and 3
    bool isVideo = false;
};

// One scan's verdict. The counters always add up: new + skipped = items,
// photos + videos = new, the three reasons = skipped.
struct ImportScanResult {
    std::wstring source;
    std::wstring target;
    std::vector<ImportItem> items;
    int32_t newCount = 0;
    int32_t skippedCount = 0;
    int32_t newPhotos = 0;
    int32_t newVideos = 0;
    int32_t skippedImported = 0;
    int32_t skippedIdentical = 0;
    int32_t skippedDuplicate = 0;
    int64_t newestCapture = 0;
    std::wstring newestFolder;
};

// Counts the item by its verdict and appends it. A new item at or after the
// newest capture so far becomes the newest (so on a tie the later one wins).
void TallyImportItem(ImportScanResult& result, ImportItem item);

// "img_0001.jpg|2345678|<lastWrite>": the file name lower-cased per UTF-16 unit
// (A-Z only), its size and its last-write time. The folder is left out so the
// same file under another folder or drive letter is still known.
std::wstring ImportKey(std::wstring_view path, uint64_t size, uint64_t lastWrite);

// The keys of imported.txt's bytes: UTF-8 lines, a leading byte-order mark
// dropped (else the first key would never match), trailing CR and LF removed,
// empty lines ignored. Any bytes load.
std::unordered_set<std::wstring> ImportedKeysFromBytes(std::string_view bytes);

// root + "\YYYY\YYYY-MM-DD" of a local-time FILETIME. Trailing separators of
// the root go while it is longer than three characters; a drive root "E:\"
// becomes "E:". Times before 1601 count as its first day.
std::wstring ImportDateFolder(std::wstring_view root, int64_t localFileTime);

// ".mov", ".mp4", ".m4v", ".mts", ".m2ts", ".avi", ".3gp", ".mpg", any case.
bool IsVideoExtension(std::wstring_view path);

// The source folder as listed: trailing backslashes removed while longer than
// three characters, and a drive root "E:\" loses its backslash too.
std::wstring TrimImportSource(std::wstring path);
// The target root as listed for duplicates: trailing backslashes removed while
// it is longer than three characters (a drive root keeps its backslash).
std::wstring TrimImportTarget(std::wstring path);

// The lower-cased path holds "\dcim\".
bool IsUnderDcim(std::wstring_view path);

// Puts the files under a DCIM folder first, keeping the order within both parts:
// the camera's own folder wins over copies elsewhere on the card.
template <typename T, typename PathOf>
void DcimFirstBy(std::vector<T>& files, PathOf pathOf) {
    std::stable_partition(files.begin(), files.end(), [&](const T& file) { return IsUnderDcim(pathOf(file)); });
}

// The self-test's report block (lines end in "\n"): the first scan, the copy,
// the skip reasons with every skipped item, the second scan and the dated
// folders in ascending order with their item counts.
struct ImportTestFigures {
    int32_t copied = 0;
    int32_t failed = 0;
    bool cancelled = false;
    double scanMs = 0;
    double copyMs = 0;
};
std::wstring ImportTestReportText(const ImportScanResult& first, const ImportTestFigures& figures,
                                  const ImportScanResult& second);

// What a device notification asks of the import card.
enum class DeviceArrivalAction {
    None,      // not a volume arrival, no DCIM folder, or the card is already open
    OpenCard,  // the library is shown: open the card on the letter's DCIM folder
    Toast,     // another screen is in front: only tell the user
    // The manage-folders dialog is open: its apply would drop the import's new
    // library folder, so the user is told to close it first.
    ToastAfterDialog,
};
struct DeviceArrivalDecision {
    DeviceArrivalAction action = DeviceArrivalAction::None;
    wchar_t letter = 0;  // 'A'..'Z' when a DCIM folder was found
};
constexpr uint32_t kDeviceArrival = 0x8000;  // DBT_DEVICEARRIVAL
constexpr uint32_t kDeviceTypeVolume = 2;    // DBT_DEVTYP_VOLUME
// The first letter of the unit mask (A first) whose "X:\DCIM" is a folder.
DeviceArrivalDecision DecideDeviceArrival(uint32_t event, uint32_t deviceType, uint32_t unitMask,
                                          bool libraryShown, bool cardOpen, bool folderDialogOpen,
                                          const std::function<bool(wchar_t letter)>& hasDcimFolder);
