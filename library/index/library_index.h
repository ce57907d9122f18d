// The one index of the photos under the library folders: records kept sorted by
// capture time, saved in library.txt, refreshed by a scanner thread, and the
// pool of thumbnail workers that fills the disk cache for the library's tiles.
// The window reads copies (Snapshot) and is told of changes by WM_LIBRARY_CHANGED
// and WM_LIBRARY_THUMB_READY; without an owner window nothing is posted.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/index/library_record.h"
#include "library/index/scan_rules.h"
#include "photo/image.h"

// LocalDataDir() + "\library.txt"; empty when there is no local data folder, so
// nothing is read or written instead of a file in the drive's root.
std::wstring LibraryFilePath();
std::wstring LibraryFilePathUnder(const std::wstring& localDataDir);

// Thumbnail workers for h hardware threads: h - 2 (at least 1) limited to 2..8;
// background work may occupy at most half of them, at least one.
int ThumbWorkerCount(unsigned hardwareThreads);
int BackgroundThumbLimit(int workers);

class LibraryIndex {
public:
    LibraryIndex() = default;
    ~LibraryIndex() { Stop(); }
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    // Takes folders and exclusions from the catalog, loads library.txt, starts
    // the scanner thread and the thumbnail workers. Called once.
    void Start(HWND owner);
    // Sets the stop flag, wakes every thread and joins them (each finishes the
    // file or item in hand). Also fine when Start never ran.
    void Stop();
    // New folders and a full scan on the scanner thread; posts WM_LIBRARY_CHANGED.
    void Rescan(const std::vector<std::wstring>& folders);
    // One full scan of the folders on the calling thread.
    void ScanNow(const std::vector<std::wstring>& folders);

    // The records in ascending capture time, and (when asked) their generation.
    std::vector<LibraryRecord> Snapshot(int32_t* generation = nullptr);
    std::vector<std::wstring> Folders();
    uint32_t ScannedCount();
    bool IsScanning();
    int32_t Generation();

    // Drops the records of exactly these paths (also from a running scan's
    // result), saves, posts WM_LIBRARY_CHANGED.
    void RemovePaths(const std::vector<std::wstring>& paths);
    // Set the label or rating of the records whose paths match lower-cased; save.
    void SetLabels(const std::vector<std::wstring>& paths, const std::wstring& label);
    void SetRatings(const std::vector<std::wstring>& paths, int32_t rating);

    // The tiles that still need a picture, most wanted first; replaces the
    // previous request. Posts WM_LIBRARY_THUMB_READY when some wait already.
    void RequestThumbnails(const std::vector<std::wstring>& paths);
    // The waiting thumbnail of the path (taken out), or null. A thumbnail whose
    // ok is false means none can be made for that photo.
    ImagePtr TakeThumb(const std::wstring& path);

private:
    friend struct LibraryIndexProbe;

    // A rating or label set while a scan runs (setDuringScan_).
    struct MarksSet {
        std::optional<int32_t> rating;
        std::optional<std::wstring> label;
    };

    // What the threads call outside the lock; tests replace them.
    struct Seams {
        std::function<int64_t(IWICImagingFactory*, const std::wstring&)> readDateTaken;
        std::function<ImagePtr(IWICImagingFactory*, const std::wstring&, uint64_t, uint64_t)> generateThumb;
        std::function<ImagePtr(IWICImagingFactory*, const std::wstring&)> loadThumb;
    };
    static Seams DefaultSeams();

    // New library folders, the catalog's exclusions again, the scanning flag set;
    // with requestScan the scanner thread is asked for a scan.
    void TakeScanFolders(const std::vector<std::wstring>& folders, bool requestScan);
    void Publish(const std::vector<LibraryRecord>& results, bool final);
    // Changes the records whose paths match one of the paths lower-cased (and,
    // while a scan runs, remembers the change for its publishes); saves.
    void ChangeRecordsOf(const std::vector<std::wstring>& paths, const std::function<void(LibraryRecord&)>& change,
                         const std::function<void(MarksSet&)>& remember);
    void Load();
    void Save();
    void ScanAll(IWICImagingFactory* factory);
    // Records for the walked entries (capture time, sidecar marks); publishes
    // partial results on a first scan. Stops early with the stop flag.
    std::vector<LibraryRecord> RecordEntries(IWICImagingFactory* factory, const std::vector<ScanEntry>& entries,
                                             const std::unordered_map<std::wstring, LibraryRecord>& previous);
    void ScannerThread();
    void ThumbWorker();
    // Starts one thread; a thread the system cannot create is left out.
    bool StartThread(void (LibraryIndex::*body)());
    void StartThumbWorkers(int count);
    void PostToOwner(UINT message);

    HWND owner_ = nullptr;
    uint64_t startedAt_ = 0;  // FILETIME count of the last Start: older thumbnail temporaries are a killed run's
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    std::vector<LibraryRecord> records_;
    int32_t generation_ = 0;
    bool scanRunning_ = false;
    bool rescanRequested_ = false;
    uint32_t scannedCount_ = 0;
    std::vector<std::wstring> folders_;
    std::set<std::wstring> excluded_;
    std::deque<std::wstring> foreground_;
    std::set<std::wstring> inProgress_;
    std::set<std::wstring> removedDuringScan_;
    // Ratings and labels set while a scan runs, by lower-cased path: the scan
    // may have read the sidecar before it was written, so its publishes keep
    // these values; the final publish forgets them.
    std::map<std::wstring, MarksSet> setDuringScan_;
    // False while catalog.txt could not be read: the folders are not known, so
    // a scan would find nothing and save an empty library.txt over the old one.
    bool foldersKnown_ = true;
    std::mutex saveMutex_;
    std::deque<std::wstring> background_;
    int32_t backgroundInFlight_ = 0;
    int32_t backgroundLimit_ = 1;
    std::unordered_map<std::wstring, ImagePtr> ready_;
    std::unordered_map<std::wstring, std::pair<uint64_t, uint64_t>> fileStats_;
    Seams seams_ = DefaultSeams();
};

LibraryIndex& TheLibraryIndex();

// The recursive walk of one folder: photos of a folder before those of its
// subfolders, subfolders depth first in listing order, at most kMaxScanDepth
// levels below the root; excluded folders (lower-cased) skipped with all below.
void ScanFolderTree(const std::wstring& folder, std::vector<ScanEntry>& entries, const std::atomic<bool>* stop,
                    const std::set<std::wstring>& exclusions, int depth);
