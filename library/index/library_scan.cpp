// One full scan of the library folders and the scanner thread that runs them.
#include <wrl/client.h>

#include <chrono>
#include <map>
#include <unordered_set>

#include "base/clock.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "library/index/date_taken.h"
#include "library/index/library_index.h"
#include "library/index/thumb_cache.h"
#include "photo/data_dirs.h"
#include "photo/decode_pool.h"
#include "photo/extensions.h"
#include "photo/photo_list.h"
#include "photo/xmp_sidecar.h"

namespace {

// A first scan shows its progress by publishing what it has at most this often.
constexpr double kPartialPublishMs = 400;
// How long one file of the scan waits at most while the window waits for thumbnails.
constexpr auto kThumbnailGiveWay = std::chrono::milliseconds(300);

uint64_t Join(DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; }

}  // namespace

void ScanFolderTree(const std::wstring& folder, std::vector<ScanEntry>& entries, const std::atomic<bool>* stop,
                    const std::set<std::wstring>& exclusions, int depth) {
    // Stops before listing anything when asked to stop or when the folder lies deeper than
    // kMaxScanDepth, so levels 0 through 32 below a root are walked; a null stop pointer means the
    // walk never stops early.
    if ((stop && *stop) || depth > kMaxScanDepth) return;
    // Subfolders are only collected during the listing and walked after the block below has ended
    // the find handle's life, so each folder's photos land in entries before any of its
    // subfolders' photos.
    std::vector<std::wstring> subfolders;
    {
        WIN32_FIND_DATAW data{};
        UniqueFindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        // A folder that cannot be listed adds nothing and is not reported.
        if (!find) return;
        do {
            if (stop && *stop) break;
            std::wstring name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (SkipScanFolder(name, data.dwFileAttributes)) continue;
                std::wstring sub = folder + L"\\" + name;
                // Exclusions are compared with the lower-cased full path, so the set must hold
                // lower-cased paths; an excluded folder is never entered, so nothing below it
                // appears either.
                if (!exclusions.count(ToLowerPath(sub))) subfolders.push_back(std::move(sub));
            } else if (!SkipScanFile(data.dwFileAttributes) && IsSupportedImage(name)) {
                // Size and last-write time come straight from the listing, so no photo file is
                // opened during the walk.
                entries.push_back({folder + L"\\" + name, data.dwFileAttributes,
                                   Join(data.nFileSizeHigh, data.nFileSizeLow),
                                   Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)});
            }
        } while (FindNextFileW(find.get(), &data));
    }
    for (const std::wstring& sub : subfolders) ScanFolderTree(sub, entries, stop, exclusions, depth + 1);
}

void LibraryIndex::ScannerThread() {
    // Below-normal priority, and the COM apartment and WIC factory belong to this thread for its
    // whole life.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    ScopedComInit com(COINIT_MULTITHREADED);
    // Without a factory every capture time comes from the last-write time.
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    // Runs once per thread start, before the first scan, with the time of the last Start as the
    // cut-off.
    RemoveStaleThumbTemporaries(LocalDataDir(), startedAt_);
    for (;;) {
        // The first scan runs at once; each later one only after a Rescan has set
        // rescanRequested_.
        ScanAll(factory.Get());
        std::unique_lock lock(mutex_);
        // The predicate also covers a request or stop made before this thread began waiting.
        wake_.wait(lock, [&] { return stop_ || rescanRequested_; });
        if (stop_) break;
        rescanRequested_ = false;
        // A Rescan that arrived during the last scan saw its flag cleared by that
        // scan's final publish; the scan it asked for is running from now on.
        scanRunning_ = true;
    }
    // The factory is released explicitly before the COM apartment is left at the end of the
    // function.
    factory.Reset();
}

void LibraryIndex::ScanAll(IWICImagingFactory* factory) {
    bool foldersKnown = true;
    {
        std::lock_guard lock(mutex_);
        foldersKnown = foldersKnown_;
        if (!foldersKnown) {
            // catalog.txt could not be read, so the library folders are not
            // known: the library.txt already loaded is what there is to show,
            // and it is neither replaced by an empty scan nor saved.
            scanRunning_ = false;
            setDuringScan_.clear();
            // The generation still moves, so readers see that the scan has finished even though
            // the records are the same.
            ++generation_;
        }
    }
    if (!foldersKnown) {
        PostToOwner(WM_LIBRARY_CHANGED);
        wake_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Starts this scan's set of removals empty, so removals made during an earlier scan do not
        // carry over.
        removedDuringScan_.clear();
    }
    // Keyed by the exact path, so a file whose path now differs only in letter case counts as new
    // and has its capture time read again.
    std::unordered_map<std::wstring, LibraryRecord> previous;
    for (LibraryRecord& r : Snapshot()) {
        std::wstring key = r.path;
        previous.emplace(std::move(key), std::move(r));
    }
    std::vector<std::wstring> roots = NormalizeScanRoots(Folders());
    std::set<std::wstring> exclusions;
    {
        std::lock_guard lock(mutex_);
        exclusions = excluded_;
    }
    std::vector<ScanEntry> entries;
    for (const std::wstring& root : roots) ScanFolderTree(root, entries, &stop_, exclusions, 0);
    // Roots that reach the same files from different spellings would otherwise give one photo two
    // records.
    RemoveDuplicateScanPaths(entries);

    std::vector<LibraryRecord> results = RecordEntries(factory, entries, previous);
    bool cutShort = stop_;
    if (cutShort) {
        // A stopped scan never shrinks the library: what it did not reach keeps its record.
        std::unordered_set<std::wstring> reached;
        for (const LibraryRecord& r : results) reached.insert(r.path);
        // For example, a scan stopped after 100 of 1000 known photos publishes those 100 fresh
        // records plus the 900 earlier ones.
        for (auto& [path, record] : previous)
            if (!reached.count(path)) results.push_back(record);
        // Nothing reached and nothing known: no publish and no save, so library.txt stays as it
        // was.
        if (results.empty()) return;
    }
    Publish(results, true);
    Save();
    if (stop_) {
        wake_.notify_all();
        return;
    }
    std::vector<std::wstring> paths;
    // The queue is rebuilt from the records just published, so photos that left the library drop
    // out of the background work.
    for (const LibraryRecord& r : Snapshot()) paths.push_back(r.path);
    std::vector<PhotoEntry> photos = BuildPhotoList(paths, true);
    {
        std::lock_guard lock(mutex_);
        background_.clear();
        for (auto it = photos.rbegin(); it != photos.rend(); ++it) background_.push_back(it->path);
    }
    wake_.notify_all();
}

std::vector<LibraryRecord> LibraryIndex::RecordEntries(IWICImagingFactory* factory,
                                                       const std::vector<ScanEntry>& entries,
                                                       const std::unordered_map<std::wstring, LibraryRecord>& previous) {
    std::vector<LibraryRecord> results;
    results.reserve(entries.size());
    std::map<std::wstring, std::set<std::wstring>> sidecarLists;
    const bool firstScan = previous.empty();
    double t0 = NowMs();
    for (const ScanEntry& entry : entries) {
        if (stop_) break;
        {
            std::unique_lock lock(mutex_);
            // While the window waits for thumbnails, each file waits up to 300 ms; for example,
            // with requests arriving all the time the scan advances about three files a second.
            wake_.wait_for(lock, kThumbnailGiveWay,
                           [&] { return stop_ || (foreground_.empty() && inProgress_.empty()); });
        }
        LibraryRecord record;
        record.path = entry.path;
        record.size = entry.size;
        record.lastWrite = entry.lastWrite;
        const bool placeholder = IsCloudPlaceholder(entry.attributes);
        auto known = previous.find(entry.path);
        // Unchanged size and last-write time reuse the known capture time without opening the
        // file; any change to either means it is read again.
        if (known != previous.end() && known->second.size == entry.size &&
            known->second.lastWrite == entry.lastWrite) {
            record.captureTime = known->second.captureTime;
        } else {
            // Placeholders and a missing factory skip reading; a result of 0 falls back to the
            // last-write time converted to local wall-clock time.
            if (factory && !placeholder) record.captureTime = seams_.readDateTaken(factory, entry.path);
            if (record.captureTime == 0) record.captureTime = LocalFileTimeOf(entry.lastWrite);
        }
        if (!placeholder) {
            std::wstring folder = FolderOf(entry.path);
            auto list = sidecarLists.find(folder);
            // Each folder's sidecar list is read once and reused for every photo in that folder.
            if (list == sidecarLists.end()) list = sidecarLists.emplace(folder, ScanFolderSidecars(folder)).first;
            XmpRatingLabel marks;
            // An empty list means the folder has no sidecars, so no read is tried and the record
            // keeps rating 0 and no label.
            if (!list->second.empty() && ReadXmpRatingLabel(entry.path, marks, &list->second)) {
                record.rating = marks.rating;
                record.label = marks.label;
            }
        }
        results.push_back(std::move(record));
        {
            std::lock_guard lock(mutex_);
            // Updated after every file so ScannedCount can show progress while the scan runs.
            scannedCount_ = static_cast<uint32_t>(results.size());
        }
        // Only a scan that started with no records publishes partial results, so a later scan
        // never replaces a full list with a partial one; t0 is reset after the publish, so the
        // publish's own time is not counted in the next 400 ms.
        if (firstScan && NowMs() - t0 > kPartialPublishMs) {
            Publish(results, false);
            t0 = NowMs();
        }
    }
    return results;
}
