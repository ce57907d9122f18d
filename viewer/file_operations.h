// The narrow seam between deletion/undo logic and the shell: delete files (to
// the Recycle Bin or for good) with one record per item, list the Recycle Bin's
// items with where they came from and when they were deleted, and move chosen
// items back. ShellFileOperations is the real one; tests give a fake.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One item the shell's file operation reported on.
struct FileOpRecord {
    std::wstring source;  // the item's file-system path, empty when unavailable
    HRESULT result = 0;
    std::wstring target;  // copies and moves: the new path; deletions: "*" when recycled, else empty
};

// What the passes of one deletion report into.
struct FileOpContext {
    HRESULT result = 0;  // the last failure to create or perform an operation
    std::vector<FileOpRecord> deletes;
    bool aborted = false;  // the user stopped the operation in a shell prompt
};

// One item of the Recycle Bin.
struct RecycleBinItem {
    std::wstring fromFolder;                 // the folder it was deleted from
    std::wstring name;                       // its shown name (may lack the extension)
    std::optional<std::wstring> extension;  // ".jpg", when the shell tells it
    uint64_t deleted = 0;                    // FILETIME ticks (UTC), 0 when unknown
};

// A request to move Recycle Bin item `item` (index into the last listing) to
// folder\name.
struct MoveBackRequest {
    size_t item = 0;
    std::wstring folder;
    std::wstring name;
};

enum class MoveBackState {
    FolderUnusable,  // the target folder could not be opened as a shell item
    Refused,         // the shell would not queue the move
    Queued,          // queued and performed; whether the file is back is read from disk
};

class FileOperations {
public:
    virtual ~FileOperations() = default;
    virtual bool Exists(const std::wstring& path) = 0;
    // The path lies on a fixed drive whose Recycle Bin answers.
    virtual bool HasRecycleBin(const std::wstring& path) = 0;
    // System time as FILETIME ticks.
    virtual uint64_t Now() = 0;
    // One pass of deleting paths; records and failures go into context.
    virtual void DeletePass(FileOpContext& context, const std::vector<std::wstring>& paths, bool recycle) = 0;
    // Lists the Recycle Bin; false when it or its enumerator cannot be opened.
    virtual bool ListRecycleBin(std::vector<RecycleBinItem>& items) = 0;
    // Recreates a removed folder (result ignored, as an existing folder is fine).
    virtual void CreateFolder(const std::wstring& folder) = 0;
    // Performs the moves of items of the last listing; false when the file
    // operation cannot be created (nothing moved). states gets one per request.
    virtual bool MoveBack(const std::vector<MoveBackRequest>& requests, std::vector<MoveBackState>& states) = 0;
};

// The shell: IFileOperation with a progress sink, the Recycle Bin folder's items
// and their displaced-from properties; where the platform answers E_NOTIMPL, the
// older SHFileOperationW, the Recycle Bin's folder columns and its Restore command.
std::unique_ptr<FileOperations> MakeShellFileOperations(HWND owner);

// The path lies on a fixed drive whose Recycle Bin can be queried.
bool HasRecycleBin(const std::wstring& path);

// A date as the Recycle Bin's "Date deleted" column shows it, in local time:
// "12/14/2026 1:07 PM", "14/12/2026 13:07", "2026/12/14 13:07:05" (year first
// when the first number has more than two digits; month first for an AM/PM
// text, else month first unless the first number exceeds 12). Marks and
// separators other than digits and AM/PM letters are skipped.
bool ParseShellDateText(const std::wstring& text, SYSTEMTIME& local, bool& hasSeconds);
