#include "library/window/library_window.h"

#include "library/index/library_index.h"
#include "viewer/app_state.h"

// Library mode is not built yet: showing it starts the library index the first
// time (so the index, its library.txt and the thumbnail cache are kept up) and
// otherwise leaves the window on the (empty) viewer.
LibraryView& TheLibraryView() {
    static LibraryView view;
    return view;
}

void ShowLibrary() {
    LibraryView& view = TheLibraryView();
    if (view.initialized) return;
    view.initialized = true;
    TheLibraryIndex().Start(App().hwnd);
}
bool IsLibraryShown() { return false; }
void PaintLibrary(float, float) {}
bool LibraryHandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool LibraryCaptionHitTest(POINT) { return false; }
void OnLibraryIndexChanged() {}
void OnSimilarProgress() {}
void SaveLibraryState() {}
void OnTileFadeTimer(UINT_PTR id) {
    if (id == 9) KillTimer(App().hwnd, id);
}
bool LibraryAnimTick(double) { return false; }
void DropTileBitmaps() {}
bool IsViewerListFromLibrary() { return false; }
void LeaveLibraryForOpenedPath() {}
void ReturnToLibraryFocused() {}
void ReturnToLibrary() {}
void ForgetLibraryPath(const std::vector<std::wstring>&) {}
void RescanLibraryRoots() {}
