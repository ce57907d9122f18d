#include "library/window/library_window.h"

#include "app/ui/draw.h"
#include "base/clock.h"
#include "library/index/library_index.h"
#include "library/index/similar_finder.h"
#include "library/window/library_folder_dialog.h"
#include "photo/catalog.h"
#include "viewer/app_state.h"
#include "viewer/hud_services.h"

// Painting, input and the hand-over to the viewer are not built yet: showing
// the library brings its model to life (index, state file, tiles) and leaves
// the window on the (empty) viewer.
void ShowLibrary() {
    LibraryView& view = TheLibraryView();
    if (!view.initialised) {
        view.initialised = true;
        TheLibraryIndex().Start(App().hwnd);
        LoadLibraryState();
        RebuildLibraryView();
        if (!TheCatalog().setupDone) OpenFolderDialog(true);
    }
}

void OpenFolderDialog(bool firstRun) {
    OpenFolderDialogWith(TheLibraryView(), TheCatalog().folders, KnownPhotoFolders(), firstRun, NowMs());
    StartAnimationTimer();
    InvalidateMain();
}

void PaintLibrary(float, float) {}

bool LibraryHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const LibraryView& view = TheLibraryView();
    // The dialog takes the library's input only while the library is on screen.
    if (view.shown && view.folderDialogOpen && FolderDialogHandleMessage(msg, wParam, lParam)) {
        result = 0;
        return true;
    }
    return false;
}

void OnLibraryIndexChanged() {
    LibraryView& view = TheLibraryView();
    if (!view.initialised) return;
    // Several messages for one generation make one rebuild.
    if (TheLibraryIndex().Generation() == view.indexGeneration) return;
    RebuildLibraryView();
    InvalidateMain();
}

void OnSimilarProgress() {
    LibraryView& view = TheLibraryView();
    if (!view.initialised || view.section != LibrarySection::Similar) return;
    SimilarFinder& finder = TheSimilarFinder();
    if (finder.IsDone() && finder.ResultVersion() != view.similarResultVersion) {
        view.similarResultVersion = finder.ResultVersion();
        view.contentChangedAt = NowMs();
        RebuildLibraryView();
        StartAnimationTimer();
    }
    // The painted progress moves with every message.
    InvalidateMain();
}

void RefreshLibraryIfOpen() {
    if (TheLibraryView().initialised) RebuildLibraryView();
    InvalidateMain();
}

void OnTileFadeTimer(UINT_PTR id) {
    if (id == 9) KillTimer(App().hwnd, id);
}
bool LibraryAnimTick(double) {
    const bool dialogWasOpen = TheLibraryView().folderDialogOpen;
    const bool frames = FolderDialogAnimStep(TheLibraryView(), NowMs());
    if (dialogWasOpen && (frames || !TheLibraryView().folderDialogOpen)) InvalidateMain();
    return frames;
}
void DropTileBitmaps() {}
void LeaveLibraryForOpenedPath() {}
void ReturnToLibraryFocused() {}
void ReturnToLibrary() {}

void ForgetLibraryPath(const std::vector<std::wstring>& paths) {
    if (TheLibraryView().initialised) TheLibraryIndex().RemovePaths(paths);
}

void RescanLibraryRoots() {
    if (!TheLibraryView().initialised) return;
    LibraryIndex& index = TheLibraryIndex();
    index.Rescan(index.Folders());
}
