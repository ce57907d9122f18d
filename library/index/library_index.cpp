/*
 * Keeps the in-memory list of library records that the UI reads, loads it from library.txt and
 * saves it there, and starts the scanner and thumbnail threads. The shared fields are guarded by
 * mutex_, each change to the records bumps generation_, and several changes also post
 * WM_LIBRARY_CHANGED to the owner window. While a scan runs, removals and mark changes made
 * through the index are remembered so that Publish applies them to the scan's results, and the
 * final Publish forgets them. Save serialises its writers on a separate mutex and writes a copy
 * taken under mutex_.
 */
#include "library/index/library_index.h"

#include <algorithm>

#include "base/file_bytes.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/scoped_win.h"
#include "base/worker_threads.h"
#include "library/index/date_taken.h"
#include "library/index/library_file.h"
#include "library/index/thumb_cache.h"
#include "photo/catalog.h"
#include "photo/data_dirs.h"
#include "photo/decode_pool.h"
#include "photo/text_store.h"

std::wstring LibraryFilePath() { return LibraryFilePathUnder(LocalDataDir()); }

std::wstring LibraryFilePathUnder(const std::wstring& local) {
    return local.empty() ? std::wstring() : local + L"\\library.txt";
}

LibraryIndex::Seams LibraryIndex::DefaultSeams() {
    Seams seams;
    seams.readDateTaken = ReadDateTaken;
    seams.generateThumb = GenerateThumb;
    seams.loadThumb = LoadThumbFile;
    return seams;
}

void LibraryIndex::Start(HWND owner) {
    owner_ = owner;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // startedAt_ holds the current UTC time as a single FILETIME number.
    startedAt_ = uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    {
        const Catalog& catalog = TheCatalog();
        std::lock_guard lock(mutex_);
        // Folders and exclusions are copied before Load and before any thread starts, so the
        // scanner's first pass sees them.
        folders_ = catalog.folders;
        excluded_ = catalog.excluded;
        foldersKnown_ = !catalog.readFailed;
    }
    Load();
    {
        std::lock_guard lock(mutex_);
        scanRunning_ = true;
    }
    StartThread(&LibraryIndex::ScannerThread);
    int workers = ThumbWorkerCount(std::thread::hardware_concurrency());
    {
        std::lock_guard lock(mutex_);
        backgroundLimit_ = BackgroundThumbLimit(workers);
    }
    StartThumbWorkers(workers);
}

// Returns false instead of throwing when a thread cannot be created; Start does not check the
// result.
bool LibraryIndex::StartThread(void (LibraryIndex::*body)()) {
    try {
        threads_.emplace_back(body, this);
        return true;
    } catch (...) {
        // The system refused another thread: the index goes on with those it has.
        return false;
    }
}

void LibraryIndex::Stop() { StopAndJoinWorkers(mutex_, stop_, wake_, threads_); }

void LibraryIndex::PostToOwner(UINT message) {
    if (owner_) PostMessageW(owner_, message, 0, 0);
}

// TheCatalog is read before mutex_ is taken, so the index lock is not held while the catalog
// fields are read.
void LibraryIndex::TakeScanFolders(const std::vector<std::wstring>& folders, bool requestScan) {
    std::set<std::wstring> excluded = TheCatalog().excluded;
    const bool known = !TheCatalog().readFailed;
    std::lock_guard lock(mutex_);
    folders_ = folders;
    excluded_ = std::move(excluded);
    foldersKnown_ = known;
    scanRunning_ = true;
    if (requestScan) rescanRequested_ = true;
}

void LibraryIndex::Rescan(const std::vector<std::wstring>& folders) {
    TakeScanFolders(folders, true);
    // The flag is set under the lock before the wake, so a waiting scanner that wakes finds
    // rescanRequested_ set.
    wake_.notify_all();
    PostToOwner(WM_LIBRARY_CHANGED);
}

void LibraryIndex::ScanNow(const std::vector<std::wstring>& folders) {
    TakeScanFolders(folders, false);
    // ScanNow runs the scan on the calling thread with its own COM apartment and imaging factory,
    // then clears background_.
    ScopedComInit com(COINIT_MULTITHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory = CreateWorkerImagingFactory();
    ScanAll(factory.Get());
    std::lock_guard lock(mutex_);
    background_.clear();
}

std::vector<LibraryRecord> LibraryIndex::Snapshot(int32_t* generation) {
    std::lock_guard lock(mutex_);
    // The generation lets a caller tell later, by comparing it with Generation(), whether its copy
    // is out of date.
    if (generation) *generation = generation_;
    return records_;
}

std::vector<std::wstring> LibraryIndex::Folders() {
    std::lock_guard lock(mutex_);
    return folders_;
}

uint32_t LibraryIndex::ScannedCount() {
    std::lock_guard lock(mutex_);
    return scannedCount_;
}

bool LibraryIndex::IsScanning() {
    std::lock_guard lock(mutex_);
    return scanRunning_;
}

int32_t LibraryIndex::Generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

void LibraryIndex::Publish(const std::vector<LibraryRecord>& results, bool final) {
    std::vector<LibraryRecord> sorted = results;
    SortByCaptureTime(sorted);
    {
        std::lock_guard lock(mutex_);
        // Removals match a record's path exactly, while mark changes match its lower-cased path,
        // which is the key ChangeRecordsOf stores.
        if (!removedDuringScan_.empty()) {
            std::erase_if(sorted, [&](const LibraryRecord& r) { return removedDuringScan_.count(r.path) > 0; });
        }
        if (!setDuringScan_.empty()) {
            for (LibraryRecord& r : sorted) {
                auto set = setDuringScan_.find(ToLowerPath(r.path));
                if (set == setDuringScan_.end()) continue;
                // Each remembered mark is applied only if it was set, so a remembered rating
                // change leaves the scanned label alone.
                if (set->second.rating) r.rating = *set->second.rating;
                if (set->second.label) r.label = *set->second.label;
            }
        }
        records_ = std::move(sorted);
        // Intermediate results keep the remembered changes so that later batches get them too;
        // only the final Publish clears them and ends the scan.
        if (final) {
            removedDuringScan_.clear();
            setDuringScan_.clear();
        }
        // Stats are added or overwritten for each path, and entries for paths no longer in
        // records_ stay.
        for (const LibraryRecord& r : records_) fileStats_[r.path] = {r.size, r.lastWrite};
        ++generation_;
        if (final) scanRunning_ = false;
    }
    PostToOwner(WM_LIBRARY_CHANGED);
}

void LibraryIndex::RemovePaths(const std::vector<std::wstring>& paths) {
    {
        std::set<std::wstring> gone(paths.begin(), paths.end());
        std::lock_guard lock(mutex_);
        std::erase_if(records_, [&](const LibraryRecord& r) { return gone.count(r.path) > 0; });
        // Removals are remembered only while a scan runs, because only a scan's Publish replaces
        // records_ with results that could hold those paths again.
        if (scanRunning_) removedDuringScan_.insert(gone.begin(), gone.end());
        ++generation_;
    }
    // Save runs after the lock is released, because it takes mutex_ itself to copy the records.
    Save();
    PostToOwner(WM_LIBRARY_CHANGED);
}

void LibraryIndex::ChangeRecordsOf(const std::vector<std::wstring>& paths,
                                   const std::function<void(LibraryRecord&)>& change,
                                   const std::function<void(MarksSet&)>& remember) {
    std::set<std::wstring> keys;
    for (const std::wstring& path : paths) keys.insert(ToLowerPath(path));
    {
        std::lock_guard lock(mutex_);
        // Records are matched in any letter case, so a path given in other letters still changes
        // its record.
        for (LibraryRecord& r : records_)
            if (keys.count(ToLowerPath(r.path))) change(r);
        if (scanRunning_)
            for (const std::wstring& key : keys) remember(setDuringScan_[key]);
        ++generation_;
    }
    Save();
}

void LibraryIndex::SetLabels(const std::vector<std::wstring>& paths, const std::wstring& label) {
    ChangeRecordsOf(paths, [&](LibraryRecord& r) { r.label = label; }, [&](MarksSet& set) { set.label = label; });
}

void LibraryIndex::SetRatings(const std::vector<std::wstring>& paths, int32_t rating) {
    ChangeRecordsOf(paths, [&](LibraryRecord& r) { r.rating = rating; }, [&](MarksSet& set) { set.rating = rating; });
}

void LibraryIndex::Load() {
    std::wstring path = LibraryFilePath();
    std::string bytes;
    // A missing data folder or a file that cannot be read leaves the records and generation_ as
    // they were.
    if (path.empty() || !ReadFileBytes(path, kNoFileSizeLimit, bytes)) return;
    std::vector<LibraryRecord> records = ParseLibraryText(bytes);
    std::lock_guard lock(mutex_);
    records_ = std::move(records);
    for (const LibraryRecord& r : records_) fileStats_[r.path] = {r.size, r.lastWrite};
    ++generation_;
}

void LibraryIndex::Save() {
    // saveMutex_ keeps two saves from writing the file at once. The records are copied under
    // mutex_ so that formatting and writing do not block readers.
    std::lock_guard saving(saveMutex_);
    std::vector<LibraryRecord> records;
    {
        std::lock_guard lock(mutex_);
        records = records_;
    }
    std::wstring path = LibraryFilePath();
    // A failed write leaves the previous file and no temporary file; the next save tries again.
    if (!path.empty()) ReplaceFileContents(path, FormatLibraryText(records));
}

LibraryIndex& TheLibraryIndex() {
    // A function-local static, so there is one index per process, built on the first call.
    static LibraryIndex index;
    return index;
}
