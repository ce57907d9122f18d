// Library mode of the main window: sections, albums, folders and the tile grid.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct LibraryView {
    bool initialized = false;     // the library has been shown in this run
    bool pressedInTiles = false;  // mouse held down in the tile area
    bool dragging = false;        // that press became a drag
    bool draggingThumb = false;   // scroll-bar thumb drag
};

LibraryView& TheLibraryView();

void ShowLibrary();
bool IsLibraryShown();
void PaintLibrary(float width, float height);
bool LibraryHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
bool LibraryCaptionHitTest(POINT client);
void OnLibraryIndexChanged();
void OnSimilarProgress();
void SaveLibraryState();
void OnTileFadeTimer(UINT_PTR id);
bool LibraryAnimTick(double elapsedMs);
void DropTileBitmaps();
bool IsViewerListFromLibrary();
// The viewer opened a path itself: library mode off, the list no longer the library's.
void LeaveLibraryForOpenedPath();
// Shows the library with the viewer's current photo in focus.
void ReturnToLibraryFocused();
// Finds the viewer's current file among the tiles and shows the library.
void ReturnToLibrary();
// Drops deleted files from the library's tiles and albums.
void ForgetLibraryPath(const std::vector<std::wstring>& paths);
// Lists the library's folders again (after files came back).
void RescanLibraryRoots();
