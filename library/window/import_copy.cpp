/*
 * Copies a scan's new items through one shell file operation and checks each copy on disk.
 * ShellImportCopier wraps IFileOperation: folders are resolved to shell items first, then each
 * file is queued into one of them, and a single Perform runs them all and hands back the sink's
 * per-file records. Whenever the shell answers E_NOTIMPL, it switches to copying every queued job
 * with CopyFileExW instead. CopyImportItemsWith prepares each dated folder once, queues the items,
 * and matches the records back to the items by source path. It then verifies each copy's size on
 * disk and gathers the keys of the good copies, which CopyImportItems appends to imported.txt once
 * the copier is destroyed.
 */
#include "library/window/import_copy.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <map>

#include "base/path.h"
#include "library/window/import_scan.h"
#include "viewer/file_op_sink.h"

using Microsoft::WRL::ComPtr;

namespace {

// Rename on collision, no confirmation for new folders, no error dialogs.
constexpr DWORD kImportCopyFlags = 0x608;
constexpr DWORD kSilentFlag = 0x4;

class ShellImportCopier final : public ImportCopier {
public:
    ShellImportCopier(ComPtr<IFileOperation> op, HWND owner, bool silent) : op_(std::move(op)) {
        // Neither a refused owner nor a refused sink stops the copy: the records
        // of a sink that was never advised are simply missing.
        op_->SetOwnerWindow(owner);
        // An E_NOTIMPL here selects the CopyFileExW path before anything is queued.
        if (op_->SetOperationFlags(kImportCopyFlags | (silent ? kSilentFlag : 0)) == E_NOTIMPL) standIn_ = true;
        advised_ = SUCCEEDED(op_->Advise(&sink_, &cookie_));
    }
    ~ShellImportCopier() override {
        // Perform may already have unadvised and cleared advised_, so this runs at most once per
        // advise.
        if (advised_) op_->Unadvise(cookie_);
    }

    bool PrepareFolder(const std::wstring& folder) override {
        // The result is ignored: whether the folder can be resolved as a shell item below decides
        // success.
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        ComPtr<IShellItem> item;
        if (FAILED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&item)))) return false;
        // Keyed by the exact folder text, so Queue must be given the same string that was
        // prepared.
        folders_[folder] = item;
        return true;
    }

    bool Queue(const std::wstring& source, const std::wstring& folder) override {
        auto found = folders_.find(folder);
        if (found == folders_.end()) return false;
        ComPtr<IShellItem> item;
        if (FAILED(SHCreateItemFromParsingName(source.c_str(), nullptr, IID_PPV_ARGS(&item)))) return false;
        if (!standIn_) {
            const HRESULT hr = op_->CopyItem(item.Get(), found->second.Get(), nullptr, nullptr);
            if (hr == E_NOTIMPL) standIn_ = true;
            else if (FAILED(hr)) return false;
        }
        jobs_.push_back({source, folder});
        return true;
    }

    void Perform(std::vector<FileOpRecord>& records, bool& aborted) override {
        aborted = false;
        // With nothing queued, records stays untouched and aborted stays false.
        if (jobs_.empty()) return;
        if (!standIn_) {
            const HRESULT hr = op_->PerformOperations();
            if (hr == E_NOTIMPL) {
                standIn_ = true;
            } else {
                BOOL anyAborted = FALSE;
                // A failed query leaves aborted false. Any other failure of PerformOperations
                // still falls through to the sink's records, and the missing or failed records
                // then count as failures.
                if (SUCCEEDED(op_->GetAnyOperationsAborted(&anyAborted)) && anyAborted) aborted = true;
                if (advised_) op_->Unadvise(cookie_);
                advised_ = false;
                records = sink_.copies;
                return;
            }
        }
        // Appends to records rather than replacing them, one record per job in queue order.
        for (const Job& job : jobs_) records.push_back(CopyUnderFreeName(job));
    }

    ImportFileFacts Facts(const std::wstring& path) override {
        ImportFileFacts facts;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // An empty path (a record without a new path) or an unreadable one yields exists false, so
        // verification fails.
        if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return facts;
        facts.exists = true;
        facts.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return facts;
    }

private:
    struct Job {
        std::wstring source;
        std::wstring folder;
    };

    // The stand-in for the shell's copy: never over an existing file; a clash
    // takes "name (2).ext", "name (3).ext", ... as the shell would.
    static FileOpRecord CopyUnderFreeName(const Job& job) {
        const std::wstring name = FileNameOf(job.source);
        const size_t dot = name.rfind(L'.');
        const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
        const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
        DWORD error = ERROR_FILE_EXISTS;
        for (int n = 1; n < 10000 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++n) {
            const std::wstring target =
                job.folder + L"\\" + (n == 1 ? name : stem + L" (" + std::to_wstring(n) + L")" + extension);
            if (CopyFileExW(job.source.c_str(), target.c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS))
                return {job.source, S_OK, target};
            error = GetLastError();
        }
        // The empty target makes ImportCopyVerified reject the item.
        return {job.source, HRESULT_FROM_WIN32(error), L""};
    }

    // Declared before op_, so it is destroyed after op_ releases the operation.
    FileOpSink sink_;  // outlives the operation, which may still hold it
    ComPtr<IFileOperation> op_;
    DWORD cookie_ = 0;
    bool advised_ = false;
    bool standIn_ = false;
    std::map<std::wstring, ComPtr<IShellItem>> folders_;
    std::vector<Job> jobs_;
};

}  // namespace

bool ImportCopyVerified(const FileOpRecord* record, uint64_t sourceSize, const ImportFileFacts& facts) {
    // A copy that reports success but holds 1000 of 2000 bytes is rejected by the size check.
    return record && SUCCEEDED(record->result) && !record->target.empty() && facts.exists && !facts.folder &&
           facts.size == sourceSize;
}

std::unique_ptr<ImportCopier> MakeShellImportCopier(HWND owner, bool silent) {
    ComPtr<IFileOperation> op;
    if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op)))) return nullptr;
    return std::make_unique<ShellImportCopier>(std::move(op), owner, silent);
}

int32_t CopyImportItemsWith(ImportCopier& copier, const ImportScanResult& result, int32_t& failed, bool& cancelled,
                            std::vector<std::wstring>& keys) {
    failed = 0;
    cancelled = false;
    // The value is PrepareFolder's verdict; after a refused folder, every later item for it fails
    // without a retry.
    std::map<std::wstring, bool> folders;  // each dated folder is made and resolved once
    std::vector<const ImportItem*> queued;
    for (const ImportItem& item : result.items) {
        if (item.skipped) continue;
        auto folder = folders.find(item.targetFolder);
        if (folder == folders.end())
            folder = folders.emplace(item.targetFolder, copier.PrepareFolder(item.targetFolder)).first;
        if (folder->second && copier.Queue(item.path, item.targetFolder)) queued.push_back(&item);
        else ++failed;
    }
    std::vector<FileOpRecord> records;
    // Perform runs only when something was queued; otherwise cancelled stays false.
    if (!queued.empty()) copier.Perform(records, cancelled);
    int32_t copied = 0;
    for (const ImportItem* item : queued) {
        const FileOpRecord* record = nullptr;
        // The first record whose source matches by path key wins; an item with no record counts as
        // failed.
        for (const FileOpRecord& candidate : records) {
            if (SamePathKey(candidate.source, item->path)) {
                record = &candidate;
                break;
            }
        }
        const ImportFileFacts facts = record ? copier.Facts(record->target) : ImportFileFacts{};
        if (ImportCopyVerified(record, item->size, facts)) {
            // The key is built from the scanned source's name, size and last-write time, not from
            // the copy's new path.
            keys.push_back(ImportKey(item->path, item->size, item->lastWrite));
            ++copied;
        } else {
            ++failed;
        }
    }
    return copied;
}

int32_t CopyImportItems(const ImportScanResult& result, HWND owner, bool silent, int32_t& failed, bool& cancelled) {
    failed = 0;
    cancelled = false;
    std::unique_ptr<ImportCopier> copier = MakeShellImportCopier(owner, silent);
    // Without a shell operation nothing is tried: 0 copied, 0 failed.
    if (!copier) return 0;
    std::vector<std::wstring> keys;
    const int32_t copied = CopyImportItemsWith(*copier, result, failed, cancelled, keys);
    // Destroying the copier unadvises the sink and releases the operation before imported.txt is
    // touched.
    copier.reset();
    AppendImportedKeys(keys);  // when imported.txt cannot be written the files are offered again
    return copied;
}
