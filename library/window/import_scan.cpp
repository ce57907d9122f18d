/*
 * Builds the verdict list for one import: the scan lists the images and videos under the source,
 * own files before sub-folders and DCIM first, then gives each file a capture time and a dated
 * target folder and decides whether it is skipped. A file is skipped when its key is in
 * imported.txt, when the library or target tree holds a file with the same bytes, or when an
 * earlier new file of the same scan does. ImportDedupIndex groups candidates by size and compares
 * SHA-256 digests, caching capture times and digests per lower-cased path. Files counted as new
 * join its card map, so later files on the card can match them.
 */
#include "library/window/import_scan.h"

#include <wrl/client.h>

#include <vector>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "base/file_bytes.h"
#include "base/file_exists.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/self_test_report.h"
#include "base/sha256.h"
#include "library/index/date_taken.h"
#include "library/index/library_index.h"
#include "photo/data_dirs.h"
#include "photo/extensions.h"

using Microsoft::WRL::ComPtr;

namespace {

// EnumMediaFiles stops once depth exceeds this, so a start at depth 0 reaches 16 levels below the
// source.
constexpr int kMaxDepth = 16;
// Hashing reads 1 MiB (1 << 20 bytes) per ReadFile call.
constexpr DWORD kHashBlock = 1u << 20;
// Folders carrying any of these attributes are not entered, so junctions and symbolic links are
// never followed.
constexpr DWORD kFolderSkipAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;

// Joins the two 32-bit halves of a FILETIME into one 64-bit tick count.
uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// Cap handed to ReadFileBytes for imported.txt: 256 MiB (256 << 20 bytes).
constexpr uint64_t kMaxImportedListBytes = 256ull << 20;

}  // namespace

std::vector<ImportSource> FindCardSources() {
    std::vector<ImportSource> sources;
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'C'; letter <= L'Z'; ++letter) {
        // GetLogicalDrives sets bit n for drive letter 'A' + n, so E: is bit 4; A: and B: are
        // never looked at.
        if (!(drives & (1u << (letter - L'A')))) continue;
        const std::wstring root = std::wstring(1, letter) + L":\\";
        const UINT type = GetDriveTypeW(root.c_str());
        if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_REMOTE || type == DRIVE_CDROM) continue;
        const std::wstring dcim = root + L"DCIM";
        if (!FolderExists(dcim)) continue;
        wchar_t volume[260] = {};
        // A failed query leaves the label empty, which falls through to the generic name below.
        if (!GetVolumeInformationW(root.c_str(), volume, 260, nullptr, nullptr, nullptr, nullptr, 0)) volume[0] = 0;
        std::wstring label = volume;
        if (label.empty()) label = Tr(type == DRIVE_REMOVABLE ? L"存储卡" : L"磁盘");
        // The shown name is the label followed by the drive letter in full-width brackets, while
        // the source path is the DCIM folder itself.
        sources.push_back({dcim, TrF(L"{0}（{1}）", label, std::wstring(1, letter) + L":")});
    }
    return sources;
}

void EnumMediaFiles(const std::wstring& folder, std::vector<FoundMediaFile>& list, const std::atomic<bool>& cancel,
                    int depth) {
    // Cancellation and the depth cap are both checked on entry, so a deep or cancelled walk
    // returns before opening a handle.
    if (cancel.load() || depth > kMaxDepth) return;
    WIN32_FIND_DATAW entry{};
    UniqueFindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return;
    std::vector<std::wstring> folders;
    do {
        // Skips "." and "..", and with them every other name that begins with a dot.
        if (entry.cFileName[0] == L'.') continue;
        const std::wstring path = folder + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(entry.dwFileAttributes & kFolderSkipAttributes)) folders.push_back(path);
        } else if (IsSupportedImage(path) || IsVideoExtension(path)) {
            list.push_back({path, entry});
        }
    } while (!cancel.load() && FindNextFileW(find.get(), &entry));
    // The handle is closed before recursing, so at most one find handle is open at any depth.
    find.reset();
    for (const std::wstring& sub : folders) EnumMediaFiles(sub, list, cancel, depth + 1);
}

void DcimFirst(std::vector<FoundMediaFile>& list) {
    DcimFirstBy(list, [](const FoundMediaFile& file) -> const std::wstring& { return file.path; });
}

std::wstring ImportedListPath() { return LocalDataDir() + L"\\imported.txt"; }

std::unordered_set<std::wstring> LoadImportedList() {
    std::string bytes;
    // A missing file, a failed read or a file over the cap all give an empty set, so nothing
    // counts as imported before.
    if (!ReadFileBytes(ImportedListPath(), kMaxImportedListBytes, bytes)) return {};
    return ImportedKeysFromBytes(bytes);
}

bool AppendImportedKeys(const std::vector<std::wstring>& keys) {
    // No keys means nothing to write; the file is not opened or created.
    if (keys.empty()) return true;
    ReportFile file;
    if (!file.Open(ImportedListPath(), ReportMode::Append)) return false;
    std::wstring text;
    for (const std::wstring& key : keys) text += key + L"\n";
    file.Write(text);
    // Success rests on Close, so a failed write still reports false.
    return file.Close();
}

ImportDedupIndex::ImportDedupIndex(IWICImagingFactory* factory, const std::wstring& targetRoot,
                                   const std::atomic<bool>& cancel, const std::vector<LibraryRecord>& library)
    : factory_(factory), cancel_(cancel) {
    // Library records go in by size, and their known capture times seed the cache, so they are
    // never read again for dates.
    for (const LibraryRecord& record : library) {
        sizeMap_[record.size].push_back(record.path);
        captureCache_[ToLowerPath(record.path)] = record.captureTime;
    }
    const std::wstring root = TrimImportTarget(targetRoot);
    if (root.empty()) return;
    std::vector<FoundMediaFile> files;
    EnumMediaFiles(root, files, cancel_, 0);
    for (const FoundMediaFile& file : files) {
        const std::wstring key = ToLowerPath(file.path);
        // A target file the library already lists is not added again, so no candidate list holds
        // the same path twice.
        if (captureCache_.count(key)) continue;
        sizeMap_[(uint64_t(file.entry.nFileSizeHigh) << 32) | file.entry.nFileSizeLow].push_back(file.path);
        // Its last-write time is kept for CaptureTimeOf's fallback when the file has no date
        // taken.
        lastWriteCache_[key] = Ticks(file.entry.ftLastWriteTime);
    }
}

void ImportDedupIndex::AddNew(const ImportItem& item) {
    // Later files of the scan can now match this one through FindOnCard.
    cardMap_[item.size].push_back(item.path);
    captureCache_[ToLowerPath(item.path)] = item.capture;
}

int64_t ImportDedupIndex::CaptureTimeOf(const std::wstring& path) {
    const std::wstring key = ToLowerPath(path);
    if (auto found = captureCache_.find(key); found != captureCache_.end()) return found->second;
    int64_t capture = 0;
    // Only photos are read for a date taken, and only when a WIC factory exists; a result of 0
    // falls back to last-write time.
    if (!IsVideoExtension(path) && factory_) capture = ReadPhotoDateTaken(factory_, path);
    if (capture == 0) {
        auto lastWrite = lastWriteCache_.find(key);
        // A path not seen in the target tree has no cached last-write time, so 0 is passed.
        capture = LocalFileTimeOf(lastWrite != lastWriteCache_.end() ? lastWrite->second : 0);
    }
    // Whatever was found is cached, so each path is read for its date at most once per scan.
    captureCache_[key] = capture;
    return capture;
}

bool ImportDedupIndex::FileSha256(const std::wstring& path, std::string& digest) {
    const std::wstring key = ToLowerPath(path);
    if (auto found = digestCache_.find(key); found != digestCache_.end()) {
        digest = found->second;
        return true;
    }
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    // Counted once the file opens, even when a later size or read step fails.
    ++filesHashed_;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return false;
    Sha256Hasher hasher;
    std::vector<char> buffer(kHashBlock);
    uint64_t total = 0;
    for (;;) {
        // Checked before every 1 MiB block, so a cancelled scan stops hashing a large video within
        // one block.
        if (cancel_.load()) return false;
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer.data(), kHashBlock, &read, nullptr)) return false;
        if (read == 0) break;
        hasher.Add(buffer.data(), read);
        total += read;
    }
    std::string hex = hasher.Finish();
    // The bytes read must equal the size at open; a file that changed length, an empty digest or a
    // cancel gives false, and nothing is cached, so a later call reads it again.
    if (hex.empty() || cancel_.load() || total != static_cast<uint64_t>(size.QuadPart)) return false;
    digest = hex;
    digestCache_[key] = std::move(hex);
    return true;
}

std::wstring ImportDedupIndex::FindIdenticalFile(const ImportItem& item, const ImportSizeMap& map) {
    auto entry = map.find(item.size);
    if (entry == map.end()) return {};
    const std::vector<std::wstring>& candidates = entry->second;
    const std::wstring itemKey = ToLowerPath(item.path);
    std::string itemDigest;
    bool itemHashed = false;
    for (const std::wstring& candidate : candidates) {
        if (cancel_.load()) return {};
        if (ToLowerPath(candidate) == itemKey) continue;
        // With four or more same-size candidates, only those whose capture time lies in the item's
        // whole second (ticks divided by 10,000,000) are hashed; with three or fewer every
        // candidate is hashed.
        if (candidates.size() >= 4 && CaptureTimeOf(candidate) / 10'000'000 != item.capture / 10'000'000) continue;
        // The item itself is hashed lazily, only when a candidate survives the filters, and at
        // most once.
        if (!itemHashed) {
            itemHashed = true;
            // An unreadable item matches nothing rather than being compared against.
            if (!FileSha256(item.path, itemDigest)) return {};
        }
        std::string candidateDigest;
        // A candidate that cannot be hashed is passed over and the search goes on.
        if (FileSha256(candidate, candidateDigest) && candidateDigest == itemDigest) return candidate;
    }
    return {};
}

ImportScanResult ScanImportSource(const std::wstring& source, const std::wstring& target,
                                  const std::atomic<bool>& cancel) {
    ImportScanResult result;
    result.source = source;
    result.target = target;
    std::vector<FoundMediaFile> files;
    EnumMediaFiles(TrimImportSource(source), files, cancel, 0);
    DcimFirst(files);

    const std::unordered_set<std::wstring> imported = LoadImportedList();
    ComPtr<IWICImagingFactory> factory;
    // Without a factory every capture time comes from last-write times.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        factory.Reset();
    ImportDedupIndex dedup(factory.Get(), target, cancel, TheLibraryIndex().Snapshot());

    for (const FoundMediaFile& file : files) {
        if (cancel.load()) break;
        ImportItem item;
        item.path = file.path;
        item.size = (uint64_t(file.entry.nFileSizeHigh) << 32) | file.entry.nFileSizeLow;
        item.lastWrite = Ticks(file.entry.ftLastWriteTime);
        item.isVideo = IsVideoExtension(file.path);
        // A photo without a date taken gets 0 here and falls back to its local last-write time
        // below.
        if (!item.isVideo && factory) item.capture = ReadPhotoDateTaken(factory.Get(), file.path);
        if (item.capture == 0) item.capture = LocalFileTimeOf(item.lastWrite);
        item.targetFolder = ImportDateFolder(target, item.capture);
        // The cheap key lookup comes first; only files not imported before reach the hashing
        // checks, library before card.
        if (imported.count(ImportKey(item.path, item.size, item.lastWrite))) {
            item.skipped = true;
            item.reason = static_cast<int32_t>(ImportSkipReason::ImportedBefore);
        } else if (std::wstring match = dedup.FindInLibrary(item); !match.empty()) {
            item.skipped = true;
            item.reason = static_cast<int32_t>(ImportSkipReason::AlreadyInLibrary);
            item.match = std::move(match);
        } else if (std::wstring twin = dedup.FindOnCard(item); !twin.empty()) {
            item.skipped = true;
            item.reason = static_cast<int32_t>(ImportSkipReason::DuplicateOnCard);
            item.match = std::move(twin);
        }
        // Only files counted as new join the card map, so a twin always points at the first copy
        // that will be imported.
        if (!item.skipped) dedup.AddNew(item);
        TallyImportItem(result, std::move(item));
    }
    return result;
}
