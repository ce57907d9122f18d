// The library's commands on the selected tiles: star rating and colour label
// (written into the photos' sidecars, then the viewer's list and the index),
// favourite, hide, copy to the clipboard, show in Explorer, and deletion to the
// Recycle Bin, also of all but the kept photo of a similar group. Each has a
// form over a LibraryCommandHost (tests give it a scratch catalog and recorders)
// and one over the process's catalog, view, index and shell. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/window/library_actions.h"
#include "photo/photo_entry.h"
#include "viewer/shell_commands.h"

using LibraryDeleteDone = std::function<void(const std::vector<std::wstring>& removed, bool movedToRecycleBin,
                                             bool report)>;

// What the commands act through besides LibraryActions.
struct LibraryCommandHost {
    LibraryActions actions;
    std::vector<PhotoEntry>* viewerPhotos = nullptr;  // kept in step with new marks
    // WriteXmpRatingLabel: false with the reason when the sidecar could not be written.
    std::function<bool(const std::wstring& markFile, bool isRating, int32_t rating, const std::wstring& label,
                       std::wstring& error)>
        writeMarks;
    std::function<void(const std::vector<std::wstring>& paths, int32_t rating)> indexSetRatings;
    std::function<void(const std::vector<std::wstring>& paths, const std::wstring& label)> indexSetLabels;
    std::function<void(const std::vector<std::wstring>& paths)> indexRemovePaths;
    // LibraryIndex::Rescan with the index's own folders.
    std::function<void()> indexRescan;
    std::function<void(int32_t rating)> ratingToast;
    // RecyclePathsAsync.
    std::function<void(const std::vector<std::wstring>& paths, LibraryDeleteDone done)> recycle;
    std::function<FileClipboardResult(const std::vector<std::wstring>& paths)> placeFiles;
    std::function<void(const std::wstring& path)> reveal;
};

LibraryCommandHost TheLibraryCommandHost();

void ApplyRatingOrLabelToSelection(const LibraryCommandHost& host, bool isRating, int32_t rating,
                                   const std::wstring& label);
// With toggle, a label every selected tile already has is cleared instead.
void SetLabelOnSelection(const LibraryCommandHost& host, const std::wstring& label, bool toggle);
// The rating key's value: r, or 0 when every selected tile already has r.
int32_t RatingKeyValue(const LibraryView& view, int32_t rating);
void ToggleFavoriteOnSelection(const LibraryCommandHost& host);
void ToggleHiddenOnSelection(const LibraryCommandHost& host, bool hide);
void CopySelectionToClipboard(const LibraryCommandHost& host);
void ShowSelectionInFolder(const LibraryCommandHost& host);
void LibDelete(const LibraryCommandHost& host, bool withRawCompanions);
void SimDeleteOthers(const LibraryCommandHost& host, int32_t group);
void OnLibDeleteDone(const LibraryCommandHost& host, const std::vector<std::wstring>& removed,
                     bool movedToRecycleBin, bool report);

// The same on the process's catalog, view, index and shell.
void ApplyRatingOrLabelToSelection(bool isRating, int32_t rating, const std::wstring& label);
void SetLabelOnSelection(const std::wstring& label, bool toggle);
void ToggleFavoriteOnSelection();
void ToggleHiddenOnSelection(bool hide);
void CopySelectionToClipboard();
void ShowSelectionInFolder();
void LibDelete(bool withRawCompanions);
void SimDeleteOthers(int32_t group);
void OnLibDeleteDone(const std::vector<std::wstring>& removed, bool movedToRecycleBin, bool report);
