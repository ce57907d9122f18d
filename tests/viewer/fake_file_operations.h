// A file system and Recycle Bin in memory for the deletion and undo logic.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/path.h"
#include "viewer/deletion.h"
#include "viewer/file_operations.h"

class FakeFileOperations : public FileOperations {
public:
    std::set<std::wstring> files;          // existing paths, exact text
    std::set<std::wstring> noRecycleBin;   // paths on drives without a Recycle Bin
    std::set<std::wstring> locked;         // deletion leaves them
    std::set<std::wstring> recycledAsPermanent;  // gone, but the shell reports no bin item
    uint64_t now = 130'000'000'000'000'000ull;
    HRESULT passFailure = 0;               // reported by a pass that leaves a locked file
    bool abortPasses = false;

    std::vector<RecycleBinItem> bin;
    std::vector<std::wstring> binOrigins;  // full original path per bin item
    bool binOpens = true;
    bool operationCreates = true;
    std::set<size_t> refuseMoves;          // item indexes whose move is refused
    std::set<size_t> movesDoNothing;       // queued but the file does not come back
    std::vector<std::wstring> createdFolders;
    std::vector<MoveBackRequest> lastRequests;
    int passes = 0;

    bool Exists(const std::wstring& path) override { return files.count(path) > 0; }
    bool HasRecycleBin(const std::wstring& path) override { return !noRecycleBin.count(path); }
    uint64_t Now() override { return now; }

    void DeletePass(FileOpContext& context, const std::vector<std::wstring>& paths, bool recycle) override {
        if (paths.empty()) return;
        ++passes;
        for (const std::wstring& path : paths) {
            if (locked.count(path)) {
                context.deletes.push_back({path, passFailure, L""});
                context.result = passFailure;
                context.aborted = abortPasses;
                continue;
            }
            files.erase(path);
            const bool toBin = recycle && !recycledAsPermanent.count(path);
            context.deletes.push_back({path, S_OK, toBin ? L"*" : L""});
            if (toBin) AddToBin(path, now + 10'000'000);
        }
    }

    void AddToBin(const std::wstring& path, uint64_t deleted, bool withExtension = true) {
        RecycleBinItem item;
        item.fromFolder = FolderOf(path);
        item.name = FileNameOf(path);
        item.deleted = deleted;
        if (withExtension) item.extension = item.name.substr(item.name.rfind(L'.'));
        bin.push_back(item);
        binOrigins.push_back(path);
    }

    bool ListRecycleBin(std::vector<RecycleBinItem>& items) override {
        if (!binOpens) return false;
        items = bin;
        return true;
    }
    void CreateFolder(const std::wstring& folder) override { createdFolders.push_back(folder); }
    bool MoveBack(const std::vector<MoveBackRequest>& requests, std::vector<MoveBackState>& states) override {
        if (!operationCreates) return false;
        lastRequests = requests;
        states.clear();
        for (const MoveBackRequest& request : requests) {
            if (refuseMoves.count(request.item)) {
                states.push_back(MoveBackState::Refused);
                continue;
            }
            states.push_back(MoveBackState::Queued);
            if (movesDoNothing.count(request.item)) continue;
            std::wstring folder = request.folder;
            if (folder.back() != L'\\') folder += L'\\';
            files.insert(folder + request.name);
        }
        return true;
    }
};

// A host over the fake that records what the logic asked of the screen.
struct RecordingHost {
    std::shared_ptr<FakeFileOperations> fake = std::make_shared<FakeFileOperations>();
    std::vector<UndoEntry> undo;
    std::vector<DeletionCard> confirms, failures;
    std::vector<std::function<void()>> pendingOk;
    std::vector<std::vector<std::wstring>> tracked;
    int saves = 0, pasteClears = 0;
    std::wstring saveFailure;  // what each save of the undo list reports

    DeletionHost Host() {
        DeletionHost host;
        host.ops = fake;
        host.undoList = &undo;
        host.confirm = [this](const DeletionCard& card, std::function<void()> onOk) {
            confirms.push_back(card);
            pendingOk.push_back(std::move(onOk));
        };
        host.showFailure = [this](const DeletionCard& card) { failures.push_back(card); };
        host.pathsDeleted = [this](const std::vector<std::wstring>& removed) { tracked.push_back(removed); };
        host.clearPasteHistory = [this] { ++pasteClears; };
        host.saveUndoLog = [this] {
            ++saves;
            return saveFailure;
        };
        return host;
    }
};
