// Copying a scan's new files into their dated folders: one shell file operation
// (renaming on a name clash), every copy checked on disk, the keys of the good
// copies appended to imported.txt. The shell sits behind the narrow ImportCopier
// seam so the bookkeeping is tested with a fake.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/window/import_rules.h"
#include "viewer/file_operations.h"

// What the disk says of a copy's new path.
struct ImportFileFacts {
    bool exists = false;
    bool folder = false;
    uint64_t size = 0;
};

// The copy of one item is good only when the operation reported it (record not
// null) with success and a new path, and that path is a file of the source's size.
bool ImportCopyVerified(const FileOpRecord* record, uint64_t sourceSize, const ImportFileFacts& facts);

class ImportCopier {
public:
    virtual ~ImportCopier() = default;
    // Creates the folder with its missing parents (an existing one is fine);
    // false when it cannot be used as a copy target.
    virtual bool PrepareFolder(const std::wstring& folder) = 0;
    // Queues a copy of the file into a prepared folder under its own name.
    virtual bool Queue(const std::wstring& source, const std::wstring& folder) = 0;
    // Performs every queued copy: one record per copied item (source, result,
    // new path); aborted when the user stopped the operation.
    virtual void Perform(std::vector<FileOpRecord>& records, bool& aborted) = 0;
    virtual ImportFileFacts Facts(const std::wstring& path) = 0;
};

// The shell's file operation, owned by the window (none for the self-test),
// silent or with the shell's progress window; null when the shell offers none.
// Where the platform does not implement the operation's calls, each queued item
// is copied with CopyFileExW instead (a clash gets the next free "name (2).ext"),
// yielding the same records.
std::unique_ptr<ImportCopier> MakeShellImportCopier(HWND owner, bool silent);

// The copy and its verification; keys gets the import keys of the good copies.
// Returns the number of good copies; failed counts every other new item.
int32_t CopyImportItemsWith(ImportCopier& copier, const ImportScanResult& result, int32_t& failed, bool& cancelled,
                            std::vector<std::wstring>& keys);

// The whole step: copy through the shell, then append the keys to imported.txt.
int32_t CopyImportItems(const ImportScanResult& result, HWND owner, bool silent, int32_t& failed, bool& cancelled);
