// One import scan: the cards on offer, the media files under a source, the
// memory of what was imported (imported.txt), the duplicate finder and the
// verdict for every file. Runs on the scan thread (or the self-test's only
// thread); nothing here touches the window or the card's state.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/index/library_record.h"
#include "library/window/import_rules.h"

// A media file found by the listing, with its whole directory entry.
struct FoundMediaFile {
    std::wstring path;
    WIN32_FIND_DATAW entry{};
};

// The drives C: to Z: that carry a DCIM folder (no remote and no CD-ROM
// drives), labelled "卷标（E:）", in drive-letter order.
std::vector<ImportSource> FindCardSources();
// Appends the images and videos under folder: its own files first, then each
// sub-folder in the order found, down to 16 levels below the start. Names that
// begin with "." are skipped; hidden, system and linked folders are not entered.
void EnumMediaFiles(const std::wstring& folder, std::vector<FoundMediaFile>& list, const std::atomic<bool>& cancel,
                    int depth);
void DcimFirst(std::vector<FoundMediaFile>& list);

// LocalDataDir() + "\imported.txt".
std::wstring ImportedListPath();
// Its keys; a missing or unreadable file gives none.
std::unordered_set<std::wstring> LoadImportedList();
// Appends the keys, one line each (a new file begins with a byte-order mark);
// false when the file could not be opened or written.
bool AppendImportedKeys(const std::vector<std::wstring>& keys);

// File size → the paths of that size, in the order added.
using ImportSizeMap = std::map<uint64_t, std::vector<std::wstring>>;

// The duplicate finder of one scan: the library's and the target tree's files
// by size, the files of this scan counted as new, and per-path caches of
// capture times and digests, so a file is read at most once per scan.
class ImportDedupIndex {
public:
    // factory may be null (capture times then come from last-write times).
    ImportDedupIndex(IWICImagingFactory* factory, const std::wstring& targetRoot, const std::atomic<bool>& cancel,
                     const std::vector<LibraryRecord>& library);

    // The library's or the target's copy of the item's bytes, else "".
    std::wstring FindInLibrary(const ImportItem& item) { return FindIdenticalFile(item, sizeMap_); }
    // An earlier new file of this scan with the item's bytes, else "".
    std::wstring FindOnCard(const ImportItem& item) { return FindIdenticalFile(item, cardMap_); }
    // Remembers a file counted as new.
    void AddNew(const ImportItem& item);

    // A candidate of the item's size whose bytes are the item's: up to three
    // candidates are all hashed, four or more only at the item's capture second.
    std::wstring FindIdenticalFile(const ImportItem& item, const ImportSizeMap& map);
    int64_t CaptureTimeOf(const std::wstring& path);
    // The SHA-256 digest (hex) of the whole file; false when it cannot be read
    // whole or the scan was cancelled meanwhile.
    bool FileSha256(const std::wstring& path, std::string& digest);

    const ImportSizeMap& sizeMap() const { return sizeMap_; }
    int filesHashed() const { return filesHashed_; }  // files actually read

private:
    IWICImagingFactory* factory_;
    const std::atomic<bool>& cancel_;
    ImportSizeMap sizeMap_;
    ImportSizeMap cardMap_;
    std::unordered_map<std::wstring, int64_t> captureCache_;
    std::unordered_map<std::wstring, uint64_t> lastWriteCache_;
    std::unordered_map<std::wstring, std::string> digestCache_;
    int filesHashed_ = 0;
};

// The whole scan of source for copying under target: every media file with its
// dated folder and its verdict. A cancelled scan lists fewer files.
ImportScanResult ScanImportSource(const std::wstring& source, const std::wstring& target,
                                  const std::atomic<bool>& cancel);
