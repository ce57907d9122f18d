/*
 * Switches the main window between library mode and the viewer, and routes window messages while
 * the library is shown. ShowLibrary starts the index, loads the saved state and builds the tiles
 * on its first call only. On every call it closes compare and slideshow, marks the view shown, and
 * can scroll to the viewer's current photo. OpenTilesInViewer goes the other way: it hands tile
 * entries to the photo list as a list of no folder and clears the shown flag. Index,
 * similar-finder and timer notifications rebuild or repaint only after the first show, and
 * generation and version counters turn repeated messages into one rebuild.
 */
#include "library/window/library_window.h"

#include <algorithm>

#include "i18n/translate.h"
#include "ui/draw.h"
#include "base/clock.h"
#include "base/messages.h"
#include "library/index/library_index.h"
#include "library/index/similar_finder.h"
#include "library/window/card_import.h"
#include "library/window/library_anim.h"
#include "library/window/library_chrome.h"
#include "library/window/library_folder_dialog.h"
#include "library/window/library_grid.h"
#include "library/window/library_input.h"
#include "library/window/library_paint.h"
#include "library/window/library_selection.h"
#include "photo/catalog.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/folder_watch.h"
#include "viewer/hud_services.h"
#include "viewer/navigation.h"
#include "viewer/slideshow.h"
#include "viewer/view_transform.h"

namespace {

// Linear scan over lower-cased copies, so the first match wins and every call lowers each tile
// path; the cost grows with the tile count.
int32_t TileIndexOfPath(const LibraryView& view, const std::wstring& path) {
    const std::wstring key = ToLowerCopy(path);
    for (size_t i = 0; i < view.tiles.size(); ++i) {
        if (ToLowerCopy(view.tiles[i].path) == key) return static_cast<int32_t>(i);
    }
    return -1;
}

// The viewer's current photo, empty when there is none.
std::wstring ViewerCurrentPath() {
    // Guards against a current index of -1 (no photo) or one past the end: current 5 with 5 photos
    // gives an empty path.
    const AppState& app = App();
    const int current = app.list.current;
    if (current < 0 || static_cast<size_t>(current) >= app.list.photos.size()) return {};
    return app.list.photos[static_cast<size_t>(current)].path;
}

}  // namespace

// An empty path returns -1 without scanning, so a viewer with no photo never matches a tile whose
// path is empty.
int32_t FindTileOfPath(const LibraryView& view, const std::wstring& path) {
    return path.empty() ? -1 : TileIndexOfPath(view, path);
}

// Also true for an empty path, since FindTileOfPath then gives -1.
bool ReturnSwitchesSection(const LibraryView& view, const std::wstring& currentPath) {
    return FindTileOfPath(view, currentPath) < 0;
}

void ShowLibrary() {
    LibraryView& view = TheLibraryView();
    // First-show setup: the index is started with the window handle before the state is loaded and
    // the view is built from it.
    if (!view.initialised) {
        view.initialised = true;
        TheLibraryIndex().Start(App().hwnd);
        LoadLibraryState();
        RebuildLibraryView();
        // An unread catalog.txt is not a library never set up: the screen says
        // what happened instead of offering a first start.
        if (!TheCatalog().setupDone && !TheCatalog().readFailed) OpenFolderDialog(true);
    }
    // Compare mode and a running slideshow belong to the viewer, so they are closed before the
    // library takes the window.
    LeaveCompareIfActive();
    if (IsSlideshowRunning()) StopSlideshow();

    view.shown = true;
    view.contentChangedAt = NowMs();
    App().animation.chromeAlpha = 1;

    // On a return from the viewer the view is rebuilt and the index rescanned before the photo is
    // looked up. On a hit that tile becomes the only selection, and the groups are laid out at the
    // current client size so the row position is known.
    if (view.focusViewerPhoto) {
        RebuildLibraryView();
        LibraryIndex& index = TheLibraryIndex();
        index.Rescan(index.Folders());
        const int32_t tile = FindTileOfPath(view, ViewerCurrentPath());
        if (tile >= 0) {
            SelectOnlyTile(view, tile);
            const SIZE client = ClientSize();
            LayoutLibraryGroups(client.cx, client.cy);
            ScrollToTileRow(view, tile, client.cy, CurrentUiHost().scale);
            // Copying scrollTarget into scrollY makes the scroll jump at once instead of animating
            // to the row.
            view.scrollY = view.scrollTarget;
        }
    }
    // Cleared on every show, so a later plain ShowLibrary does not refocus.
    view.focusViewerPhoto = false;

    // The title is set only when a window exists; the cursor goes back to the arrow either way.
    if (App().hwnd) SetWindowTextW(App().hwnd, Tr(L"图库 - Quillmere"));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    StartAnimationTimer();
    InvalidateMain();
}

void ReturnToLibraryFocused() {
    TheLibraryView().focusViewerPhoto = true;
    ShowLibrary();
}

// Unlike ReturnToLibraryFocused, this first switches to the section and folder in
// viewerListSection and viewerListFolder (set by SlideshowFromLibrary) when the current photo has
// no tile in the shown section.
void ReturnToLibrary() {
    LibraryView& view = TheLibraryView();
    // A slideshow of another section's photos ends in that section unless the
    // shown section holds its last photo too.
    if (ReturnSwitchesSection(view, ViewerCurrentPath()))
        SelectLibrarySection(view.viewerListSection, view.viewerListFolder);
    view.focusViewerPhoto = true;
    ShowLibrary();
}

void OpenTilesInViewer(std::vector<PhotoEntry> list, int32_t index) {
    // The folder watch, slideshow and compare mode are stopped before the viewer's list is
    // replaced.
    StopFolderWatch();
    if (IsSlideshowRunning()) StopSlideshow();
    LeaveCompareIfActive();

    // A list of no folder: nothing for the folder refresh or the watcher to follow.
    ListState().listFilter = 0;
    // Copy assignment keeps a copy of the entries as librarySourceList before the parameter is
    // moved into OpenPhotoList.
    ListState().librarySourceList = list;
    const int count = static_cast<int>(list.size());
    // Clamped into range: with 10 entries an index of 14 opens entry 9 and -3 opens entry 0; an
    // empty list opens at -1.
    const int current = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    OpenPhotoList(std::move(list), current);
    StopZoomAnimation();

    LibraryView& view = TheLibraryView();
    // viewerListFromLibrary marks the viewer's list as the library's; LeaveLibraryForOpenedPath
    // clears it again.
    view.shown = false;
    view.viewerListFromLibrary = true;
    // A thumbnail placeholder is shown only when there is a photo at the current index.
    if (current >= 0) ShowThumbPlaceholder(current);
    UpdateWindowTitle();
    ShowChrome();
    InvalidateMain();
}

std::vector<PhotoEntry> FocusedTileList(const LibraryView& view) {
    std::vector<PhotoEntry> list;
    list.reserve(view.tiles.size());
    for (const LibTile& tile : view.tiles) {
        PhotoEntry entry;  // rating 0, no label, marks unknown: the viewer reads them itself
        entry.path = tile.path;
        entry.companions = tile.companions;
        list.push_back(std::move(entry));
    }
    return list;
}

void OpenFocusedTile() {
    const LibraryView& view = TheLibraryView();
    // Does nothing when no tile has focus (-1) or the focus lies past the end of the tiles.
    if (view.focus < 0 || static_cast<size_t>(view.focus) >= view.tiles.size()) return;
    OpenTilesInViewer(FocusedTileList(view), view.focus);
}

int32_t SlideshowStartIndex(const LibraryView& view, const std::vector<PhotoEntry>& list, bool fromTiles) {
    // std::max turns any negative index from IndexOfPath into 0, so the slideshow then starts at
    // the first photo.
    if (!fromTiles || view.focus < 0 || static_cast<size_t>(view.focus) >= view.tiles.size()) return 0;
    return std::max(0, IndexOfPath(list, view.tiles[static_cast<size_t>(view.focus)].path));
}

void SlideshowFromLibrary(std::vector<PhotoEntry> list, int32_t section, const std::wstring& folder, bool fromTiles) {
    // An empty list leaves both the library and the viewer untouched.
    if (list.empty()) return;
    LibraryView& view = TheLibraryView();
    // The start is computed before the list is moved away, and the section and folder are recorded
    // for ReturnToLibrary.
    const int32_t start = SlideshowStartIndex(view, list, fromTiles);
    view.viewerListSection = section;
    view.viewerListFolder = folder;
    OpenTilesInViewer(std::move(list), start);
    // Started after OpenTilesInViewer, which has already stopped any slideshow that was running.
    StartSlideshow(true);
}

void OpenFolderDialog(bool firstRun) {
    // The dialog gets the catalog's library folders and the known photo folders; the animation
    // timer is started so the dialog can animate in.
    OpenFolderDialogWith(TheLibraryView(), TheCatalog().folders, KnownPhotoFolders(), firstRun, NowMs());
    StartAnimationTimer();
    InvalidateMain();
}

namespace {

void OnThumbnailsArrived() {
    LibraryView& view = TheLibraryView();
    const UiSurface surface = CurrentUiSurface();
    // Without a render target the thumbnails stay with the index, waiting for a later message.
    if (!surface.target) return;
    ThumbArrivalSources sources;
    sources.take = [](const std::wstring& path) { return TheLibraryIndex().TakeThumb(path); };
    // Builds a Direct2D bitmap on the current target from premultiplied BGRA at 96 DPI. It returns
    // a null pointer for an empty image, for a buffer shorter than width*height*4 bytes (under 400
    // bytes for 10x10), or when CreateBitmap fails.
    sources.makeBitmap = [&](const Image& image) {
        Microsoft::WRL::ComPtr<ID2D1Bitmap> bitmap;
        const D2D1_BITMAP_PROPERTIES properties =
            D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
        if (image.width == 0 || image.height == 0 ||
            image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4 ||
            FAILED(surface.target->CreateBitmap(D2D1::SizeU(image.width, image.height), image.pixels.data(),
                                                image.width * 4, properties, &bitmap)))
            bitmap.Reset();
        return bitmap;
    };
    TakeArrivedThumbs(view, sources, NowMs());
    // A 30 ms timer is armed only when ArmTileFadeTimer asks for it; OnTileFadeTimer kills it
    // after one tick.
    if (ArmTileFadeTimer(view)) SetTimer(App().hwnd, TIMER_TILE_FADE, 30, nullptr);
}

void OnLibraryWheel(WPARAM wParam, LPARAM lParam) {
    LibraryView& view = TheLibraryView();
    // Any wheel turn closes the label popup.
    view.labelPopupOpen = false;
    // The delta is converted to notches: a standard notch of 120 gives 1.0, a high-resolution 30
    // gives 0.25, and a turn toward the user is negative.
    const double delta = static_cast<short>(HIWORD(wParam)) / 120.0;
    const bool ctrl = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
    // Wheel coordinates arrive signed and in screen space (negative on monitors left of or above
    // the primary), and are converted to client space.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (App().hwnd) ScreenToClient(App().hwnd, &point);
    switch (ApplyLibraryWheel(view, delta, ctrl, point.x, ClientSize().cy, CurrentUiHost().scale, NowMs())) {
    case WheelEffect::Animate: StartAnimationTimer(); break;
    case WheelEffect::Repaint: InvalidateMain(); break;
    case WheelEffect::None: break;
    }
}

}  // namespace

bool LibraryHandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    LibraryView& view = TheLibraryView();
    // Returns false while the library is hidden so the viewer handles the message; otherwise
    // result starts at 0 for every handler below.
    if (!view.shown) return false;
    result = 0;
    // While the import card is open, the folder dialog gets no messages; any message that neither
    // claims still reaches the cases below.
    if (IsImportCardOpen()) {
        if (ImportCardClick(msg, wParam, lParam)) return true;
    } else if (view.folderDialogOpen && FolderDialogHandleMessage(msg, wParam, lParam)) {
        return true;
    }
    switch (msg) {
    case WM_SETCURSOR:
        // Only cursor requests for the client area of the main window are answered; other requests
        // get default handling.
        if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != App().hwnd) return false;
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        result = TRUE;
        return true;
    case WM_LIBRARY_THUMB_READY:
        OnThumbnailsArrived();
        return true;
    case WM_MOUSEWHEEL:
        OnLibraryWheel(wParam, lParam);
        return true;
    case WM_KEYDOWN:
        // Enter and Space open the focused tile; every other key goes on to LibraryInputMessage.
        if (wParam == VK_RETURN || wParam == VK_SPACE) {
            OpenFocusedTile();
            return true;
        }
        break;
    default: break;
    }
    return LibraryInputMessage(msg, wParam, lParam, result);
}

void OnLibraryIndexChanged() {
    LibraryView& view = TheLibraryView();
    // Before the first show, index notifications are ignored.
    if (!view.initialised) return;
    // Several messages for one generation make one rebuild.
    if (TheLibraryIndex().Generation() == view.indexGeneration) return;
    RebuildLibraryView();
    InvalidateMain();
}

void OnSimilarProgress() {
    LibraryView& view = TheLibraryView();
    // Progress matters only while the Similar section is shown.
    if (!view.initialised || view.section != LibrarySection::Similar) return;
    SimilarFinder& finder = TheSimilarFinder();
    // Rebuilds only once the finder is done and reports a new version; the version is stored
    // first, so later messages with the same version skip the rebuild.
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
    // The repaint happens even when the library was never shown.
    if (TheLibraryView().initialised) RebuildLibraryView();
    InvalidateMain();
}

void OnTileFadeTimer(UINT_PTR id) {
    if (id != TIMER_TILE_FADE) return;
    // The timer is used once: it is killed and fadeTimerArmed is cleared before the repaint.
    KillTimer(App().hwnd, id);
    TheLibraryView().fadeTimerArmed = false;
    InvalidateMain();
}

bool LibraryAnimTick(double elapsedMs) {
    LibraryView& view = TheLibraryView();
    LibraryAnimInputs in;
    in.dt = elapsedMs;
    in.now = NowMs();
    in.reducedMotion = CurrentUiHost().reducedMotion;
    const SIZE client = ClientSize();
    in.clientHeight = client.cy;
    in.scale = CurrentUiHost().scale;
    POINT point{};
    // The cursor position is read fresh on every tick; it stays at 0 when there is no window or
    // GetCursorPos fails.
    if (App().hwnd && GetCursorPos(&point)) ScreenToClient(App().hwnd, &point);
    in.mouseY = point.y;
    in.importCardAnimating = ImportCardAnimating(in.now);
    in.updateRubberBand = [] { UpdateRubberBandSelection(); };
    const double scrollBefore = view.scrollY;
    const bool more = StepLibraryAnimation(view, in);
    // Also repaints on the final step when only the scroll position moved.
    if (more || view.scrollY != scrollBefore) InvalidateMain();
    return more;
}

void DropTileBitmaps() {
    // Calls the overload that takes the view, then drops the sidebar layer too.
    DropTileBitmaps(TheLibraryView());
    DropLibrarySidebarLayer();
}

void LeaveLibraryForOpenedPath() {
    LibraryView& view = TheLibraryView();
    // Both flags are cleared, so ReturnToLibrary no longer treats the viewer's list as the
    // library's.
    view.shown = false;
    view.viewerListFromLibrary = false;
}

void ForgetLibraryPath(const std::vector<std::wstring>& paths) {
    // Before the first show the index was never started, so the paths are not passed on.
    if (TheLibraryView().initialised) TheLibraryIndex().RemovePaths(paths);
}

void RescanLibraryRoots() {
    if (!TheLibraryView().initialised) return;
    LibraryIndex& index = TheLibraryIndex();
    index.Rescan(index.Folders());
}
