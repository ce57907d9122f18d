// Library mode of the main window: sections, albums, folders and the tile grid.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "library/window/library_layout.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_sidebar.h"
#include "library/window/library_state.h"
#include "library/window/library_view.h"
#include "photo/photo_entry.h"

// The first call starts the library index, reads library-state.txt and builds
// the tiles; until then the entry points below leave the index alone.
void ShowLibrary();
void PaintLibrary(float width, float height);
bool LibraryHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
bool LibraryCaptionHitTest(POINT client);
// WM_LIBRARY_CHANGED: a rebuild when the index has a new generation.
void OnLibraryIndexChanged();
// WM_SIMILAR_PROGRESS: a rebuild when the finder stored new groups; a repaint in Similar.
void OnSimilarProgress();
// Files moved outside the program: the tiles again from the index.
void RefreshLibraryIfOpen();
// The manage-folders dialog, in its first-run form on a library not set up yet.
void OpenFolderDialog(bool firstRun);
void OnTileFadeTimer(UINT_PTR id);
bool LibraryAnimTick(double elapsedMs);
void DropTileBitmaps();
// The viewer opened a path itself: library mode off, the list no longer the library's.
void LeaveLibraryForOpenedPath();
// Shows the library with the viewer's current photo in focus.
void ReturnToLibraryFocused();
// Finds the viewer's current file among the tiles and shows the library.
void ReturnToLibrary();
// Hands the list to the viewer as a list of no folder, showing the photo at
// the index (clamped); library mode ends.
void OpenTilesInViewer(std::vector<PhotoEntry> list, int32_t index);
// The whole view becomes the viewer's list, opened at the focused tile.
void OpenFocusedTile();
// A slideshow of the list (taken over), from the focused tile when fromTiles;
// its end comes back to the library, to the section it was started from.
void SlideshowFromLibrary(std::vector<PhotoEntry> list, int32_t section, const std::wstring& folder, bool fromTiles);

// --- Pure seams of the hand-over ---
// First tile whose path equals the path, A-Z folded; -1 for none or an empty path.
int32_t FindTileOfPath(const LibraryView& view, const std::wstring& path);
// The end of a slideshow switches to its own section when the shown one lacks its photo.
bool ReturnSwitchesSection(const LibraryView& view, const std::wstring& currentPath);
// One entry per tile in tile order, marks left for the viewer to read.
std::vector<PhotoEntry> FocusedTileList(const LibraryView& view);
// Where a slideshow of the list starts: the focused tile's place in it with fromTiles, else 0.
int32_t SlideshowStartIndex(const LibraryView& view, const std::vector<PhotoEntry>& list, bool fromTiles);
// Drops deleted files from the library's tiles and albums.
void ForgetLibraryPath(const std::vector<std::wstring>& paths);
// Lists the library's folders again (after files came back).
void RescanLibraryRoots();
