// The manage-folders dialog's model: its rows (library folders and the known
// photo folders), its layout and hit codes, its input and adding a folder
// through the picker. The first-run form proposes Pictures, Desktop and
// Downloads ticked and closes only by being applied. Applying is
// ApplyFolderDialog (library_folders.h). UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/card_dialog.h"
#include "library/window/library_actions.h"

// Hit codes besides row indices.
inline constexpr int32_t kFolderDialogNothing = -1;
inline constexpr int32_t kFolderDialogAdd = -10;
inline constexpr int32_t kFolderDialogPrimary = -11;
inline constexpr int32_t kFolderDialogCancel = -12;
// The closing fade, after which the dialog is gone.
inline constexpr double kFolderDialogFadeMs = 250;

struct FolderDialogLayout {
    D2D1_RECT_F card{}, list{};
    std::vector<D2D1_RECT_F> rows;
    D2D1_RECT_F addButton{}, primaryButton{}, cancelButton{};
    float contentHeight = 0;  // pixels
};

struct FolderDialogTexts {
    std::wstring title, subtitle, note, add, primary, cancel;
};
FolderDialogTexts FolderDialogTextsFor(bool firstRun);

// Appends a row unless the path is empty or a row names the same folder.
void FillFolderDialogList(LibraryView& view, const std::wstring& path, bool ticked);
// The rows afresh: the library folders ticked, then the known folders (ticked
// in the first run); the dialog opens fading in.
void OpenFolderDialogWith(LibraryView& view, const std::vector<std::wstring>& libraryFolders,
                          const std::vector<std::wstring>& knownFolders, bool firstRun, double nowMs);
// Starts the closing fade of an open dialog; false when there was none to start.
bool CloseFolderDialog(LibraryView& view, double nowMs);
// Ends a finished closing fade; true while the dialog still wants frames.
bool FolderDialogAnimStep(LibraryView& view, double nowMs);
// A picked folder: ticks the rows naming it, else appends a ticked row; scrolls to the end.
void AddFolderToDialog(LibraryView& view, const std::wstring& path);

// Clamps folderDialogScroll to the content.
FolderDialogLayout LayoutFolderDialogWith(LibraryView& view, double width, double height, const CardMetrics& metrics);
int32_t FolderDialogHitTest(const FolderDialogLayout& layout, bool firstRun, float x, float y);
// True when consumed; the layout is the one of the current client size.
bool FolderDialogHandleMessageWith(const LibraryActions& actions, const FolderDialogLayout& layout, UINT msg,
                                   WPARAM wParam, LPARAM lParam, float scale);

// Pictures, Desktop and Downloads as the system gives them ("" when it cannot).
std::vector<std::wstring> KnownPhotoFolders();
FolderDialogLayout LayoutFolderDialog(double width, double height);
bool FolderDialogHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
// Draws the dialog while it is open (and fading out).
void PaintFolderDialog(double width, double height);
