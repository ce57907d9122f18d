/*
 * Drives the photo viewer's navigation: opening a file or folder into the photo list, stepping
 * between photos, turning decoded images into the on-screen Direct2D bitmap with a crossfade, and
 * re-sorting without losing the photo on screen. Pure decisions (PlanGoTo, CrossfadeProgressAt,
 * ShouldCrossfade, IndexMovesByPath and the like) hold the rules. The stateful functions apply
 * them to the shared App() and Viewer() state. A photo is first shown from the decode pool's
 * preview, else its thumbnail as a placeholder; ShowReadyImage swaps in the full or preview decode
 * once the pool has it. Every bitmap swap goes through UploadCurrentBitmap, which fades out the
 * previous bitmap.
 */
#include "viewer/navigation.h"

#include <windows.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "ui/draw.h"
#include "base/clock.h"
#include "viewer/hud_services.h"
#include "i18n/translate.h"
#include "base/number_format.h"
#include "base/path.h"
#include "edit/engine/edit_store.h"
#include "library/index/file_tracker.h"
#include "photo/image_bitmap.h"
#include "photo/photo_list.h"
#include "viewer/app_state.h"
#include "viewer/compare.h"
#include "viewer/folder_watch.h"
#include "viewer/slideshow.h"
#include "viewer/view_transform.h"
#include "viewer/viewer_hooks.h"

namespace {

constexpr double kCrossfadeMs = 250;
// Strip bitmaps more than this many indices from the current photo are dropped when moving.
constexpr int kStripReach = 40;  // strip bitmaps kept either side of the current photo
constexpr wchar_t kProgramTitle[] = L"Quillmere";

bool ValidIndex(int index) { return index >= 0 && index < static_cast<int>(App().list.photos.size()); }

// The preview the pool holds of the index made the shown image.
void ShowPreview(const ImagePtr& preview, int index) {
    AppState& app = App();
    app.shown.image = preview;
    app.shown.shownIndex = index;
    app.shown.shownIsFull = false;
    Viewer().placeholderShown = false;
    UploadCurrentBitmap(preview);
}

}  // namespace

// ---- pure decisions ----------------------------------------------------------

void InsertPhotoEntry(std::vector<PhotoEntry>& list, int index, const std::wstring& path) {
    PhotoEntry entry;
    entry.path = path;
    // Out-of-range indices clamp to the ends: index 10 on a three-entry list inserts at 3, the
    // end; -1 inserts at the front.
    const int at = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, std::move(entry));
}

std::wstring FolderOfFile(const std::wstring& path) {
    // A bare file name with no separator lives in the current directory, ".".
    if (LastSeparator(path) == std::wstring::npos) return L".";
    std::wstring folder = FolderOf(path);
    // "C:" alone means the drive's current directory on Windows, so a file directly under a drive
    // gets the root "C:\" instead.
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return folder;
}

int SelectOpenedFile(std::vector<PhotoEntry>& list, const std::wstring& path) {
    int index = IndexOfPath(list, path);
    // An exact path match wins; failing that, IndexOfEntryContaining's match is taken. A file in
    // neither is inserted at the front and selected as index 0.
    if (index < 0) index = IndexOfEntryContaining(list, path);
    if (index >= 0) return index;
    InsertPhotoEntry(list, 0, path);
    return 0;
}

std::vector<std::wstring> FolderScanPaths(const std::vector<PhotoEntry>& list, const std::wstring& openedFile) {
    std::vector<std::wstring> paths;
    // The opened file goes first, so it is scanned before the rest of its folder. Each entry's
    // companions follow the entry.
    if (!openedFile.empty()) paths.push_back(openedFile);
    for (const PhotoEntry& entry : list) {
        paths.push_back(entry.path);
        paths.insert(paths.end(), entry.companions.begin(), entry.companions.end());
    }
    return paths;
}

std::wstring WindowTitleFor(const std::vector<PhotoEntry>& list, int current) {
    // An out-of-range current, such as -1 for an empty list, gives the bare program title.
    if (current < 0 || current >= static_cast<int>(list.size())) return kProgramTitle;
    return FileNameOf(list[current].path) + L" - " + kProgramTitle;
}

PageStep PlanGoTo(int target, int current, int count, bool chromeHidden, bool slideshowRunning) {
    PageStep step;
    // An empty list never moves and shows no toast.
    if (count <= 0) return step;
    // Example with five photos: target -1 at current 0 clamps to 0, no move, toast "first". Target
    // 7 at current 4 clamps to 4, toast "last". Target 7 at current 2 moves to 4 with no end
    // toast.
    const int b = std::clamp(target, 0, count - 1);
    if (b == current) {
        if (target < 0) step.toast = Tr(L"已是第一张");
        else if (target >= count) step.toast = Tr(L"已是最后一张");
        return step;
    }
    step.move = true;
    step.index = b;
    // A move made with the chrome hidden and no slideshow running shows its position, for example
    // "5 / 5".
    if (chromeHidden && !slideshowRunning) step.toast = WideDecimalText(b + 1) + L" / " + WideDecimalText(count);
    return step;
}

double CrossfadeProgressAt(double nowMs, double startMs, double durationMs) {
    // !(d > 0) also catches zero, negative and NaN durations, which finish at once.
    if (!(durationMs > 0)) return 1.0;
    // Example: start 1000, now 1125, duration 250 gives 0.5. A now before the start clamps to 0.
    const double t = (nowMs - startMs) / durationMs;
    if (t >= 1.0) return 1.0;
    return t < 0 ? 0.0 : t;
}

bool ShouldCrossfade(const CrossfadeInputs& in) {
    // A crossfade needs a bitmap that was actually drawn last frame. It is skipped during
    // slideshows, under reduced motion, and when the outgoing photo had edits.
    return !in.slideshowRunning && !in.reducedMotion && in.hadBitmap && in.photoDrawnLastFrame &&
           !in.lastPhotoHasEdits;
}

bool CanUploadImage(const Image* image, uint32_t maxBitmapSize) {
    if (!image || !image->ok || image->width == 0 || image->height == 0) return false;
    // maxBitmapSize 0 means no device limit. With 16384, a 20000-pixel-wide image is refused.
    if (maxBitmapSize != 0 && (image->width > maxBitmapSize || image->height > maxBitmapSize)) return false;
    // Computed in 64 bits: 65535 × 65535 × 4 overflows 32. The check needs at least four bytes per
    // pixel.
    const uint64_t bytes = uint64_t{image->width} * image->height * 4;
    return image->pixels.size() >= bytes;
}

std::map<int, int> IndexMovesByPath(const std::vector<PhotoEntry>& oldList, const std::vector<PhotoEntry>& newList) {
    std::unordered_map<std::wstring, int> newIndex;
    // Paths match case-insensitively through lowercasing. If a path appears twice in the new list,
    // emplace keeps its first index.
    for (size_t i = 0; i < newList.size(); ++i) newIndex.emplace(ToLowerCopy(newList[i].path), static_cast<int>(i));
    std::map<int, int> moves;
    for (size_t i = 0; i < oldList.size(); ++i) {
        auto found = newIndex.find(ToLowerCopy(oldList[i].path));
        // An old entry absent from the new list gets no move; callers read that as -1.
        if (found != newIndex.end()) moves[static_cast<int>(i)] = found->second;
    }
    return moves;
}

// ---- the viewer ----------------------------------------------------------------

void ConnectPhotoListView() {
    // Wires the list view's callbacks to the shared app state. It is called again before each open
    // or re-sort that may rebuild the list.
    PhotoListView& view = ListView();
    view.watchedFolder = [] { return WatchedFolderPath(); };
    view.listFromLibrary = [] { return TheViewerHooks().isListFromLibrary(); };
    view.photos = []() -> const std::vector<PhotoEntry>& { return App().list.photos; };
    view.current = [] { return App().list.current; };
    view.selectAfterRebuild = [](std::vector<PhotoEntry> list, int index) { SelectAfterRebuild(std::move(list), index); };
    view.showToast = [](const std::wstring& text) { ShowToast(text); };
}

void UpdateWindowTitle() {
    const AppState& app = App();
    if (app.hwnd) SetWindowTextW(app.hwnd, WindowTitleFor(app.list.photos, app.list.current).c_str());
}

void OpenPath(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist is ignored without a toast.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    ConnectPhotoListView();
    TheViewerHooks().leaveLibraryForOpenedPath();
    // Opening a path always starts with the list filter cleared.
    ListState().listFilter = 0;

    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring folder = isFolder ? path : FolderOfFile(path);
    std::vector<PhotoEntry> list = BuildFolderList(folder);
    // A folder opens at its first photo; a file opens at its own entry.
    const int index = isFolder ? 0 : SelectOpenedFile(list, path);
    StartFolderWatch(folder);
    RequestFolderScan(FolderScanPaths(list, isFolder ? std::wstring() : path));
    // A running slideshow is stopped before its list is replaced.
    if (IsSlideshowRunning()) StopSlideshow();

    // An empty folder leaves no current photo, -1.
    const int current = list.empty() ? -1 : index;
    OpenPhotoList(std::move(list), current);
    UpdateWindowTitle();
    InvalidateMain();
}

void OpenPhotoList(std::vector<PhotoEntry> list, int current) {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    ClearKeepZoom();
    viewer.fullFailedIndex = -1;
    PendingSelectPath().clear();
    // Opening discards everything tied to the old list: keep-zoom, the failed-full marker, the
    // pending selection, strip bitmaps, the shown image and any held frame.
    app.list.Open(std::move(list), current, app.decodePool);

    app.stripBitmaps.clear();
    app.shown.Reset();
    ReleaseHeldFrame();
    viewer.placeholderShown = false;
    app.view.fit = true;
    app.view.animT = 1.0;

    // navStartMs restarts the navigation clock; no preview is ready yet.
    app.navStartMs = NowMs();
    app.navPreviewReady = false;
}

void GoTo(int target) {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    const int count = static_cast<int>(app.list.photos.size());
    // chromeTarget 0 is taken as the chrome being hidden.
    PageStep step = PlanGoTo(target, app.list.current, count, app.animation.chromeTarget == 0, IsSlideshowRunning());
    if (!step.toast.empty()) ShowToast(step.toast);
    if (!step.move) return;
    const int b = step.index;

    RecordKeepZoom(b);
    app.list.MoveTo(b, app.decodePool);
    app.view.fit = true;
    viewer.fullFailedIndex = -1;
    app.view.animT = 1.0;
    // Only strip bitmaps within kStripReach of the new index stay.
    DropFarEntries(app.stripBitmaps, b, kStripReach);

    app.navStartMs = NowMs();
    // A preview already in the pool is shown at once. Otherwise the thumbnail stands in until the
    // decode arrives and ShowReadyImage replaces it.
    ImagePtr preview = app.decodePool.GetPreview(b);
    app.navPreviewReady = preview != nullptr;
    app.shown.screenImage = preview;
    if (preview) ShowPreview(preview, b);
    else ShowThumbPlaceholder(b);

    KeepZoomAfterFlip();
    UpdateWindowTitle();
    InvalidateMain();
}

void ShowThumbPlaceholder(int index) {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    // Held so that a thumbnail that cannot become a bitmap still lets the old photo fade out.
    ComPtr<ID2D1Bitmap1> outgoing = app.shown.bitmap;
    ImagePtr thumb = app.decodePool.GetThumb(index);
    // UploadCurrentBitmap fades out the previous bitmap itself on success. The placeholder flag
    // marks the thumbnail as standing in for the real decode.
    if (thumb && thumb->ok && UploadCurrentBitmap(thumb)) {
        app.shown.image = thumb;
        app.shown.shownIndex = index;
        app.shown.shownIsFull = false;
        viewer.placeholderShown = true;
        return;
    }
    // A missing or failed thumbnail leaves the screen empty, with the old photo fading out from
    // the copy taken above.
    StartCrossfade(outgoing.Get());
    app.shown.bitmap.Reset();
    app.shown.bitmapWidth = app.shown.bitmapHeight = 0;
    app.shown.image.reset();
    app.shown.shownIndex = -1;
    viewer.placeholderShown = false;
}

void HoldOutgoingFrame(ID2D1Bitmap* outgoing) {
    ViewerExtras& viewer = Viewer();
    // HoldOutgoingFrame keeps the outgoing frame at full opacity (progress 0) until
    // ReleaseHeldFrame starts its fade. It applies only when a photo was drawn last frame and no
    // slideshow runs.
    if (!outgoing || !viewer.photoDrawnLastFrame || IsSlideshowRunning()) return;
    viewer.crossfadeBitmap = outgoing;
    viewer.crossfadeRect = viewer.lastPhotoRect;
    viewer.crossfadeStartMs = NowMs();
    viewer.crossfadeMs = kCrossfadeMs;
    viewer.crossfadeHeld = true;
}

void ReleaseHeldFrame() {
    ViewerExtras& viewer = Viewer();
    // A release with nothing held does nothing. Under reduced motion the held frame vanishes at
    // once. Otherwise the fade clock restarts now, so the whole 250 ms fade still plays.
    if (!viewer.crossfadeHeld) return;
    viewer.crossfadeHeld = false;
    if (!viewer.crossfadeBitmap) return;
    if (viewer.reducedMotion) {
        viewer.crossfadeBitmap.Reset();
        return;
    }
    viewer.crossfadeStartMs = NowMs();
    StartAnimationTimer();
}

void StartCrossfade(ID2D1Bitmap* outgoing) {
    ViewerExtras& viewer = Viewer();
    // Any held frame is released first. The new outgoing bitmap, if ShouldCrossfade allows it,
    // then replaces the fading bitmap.
    ReleaseHeldFrame();
    CrossfadeInputs in;
    in.slideshowRunning = IsSlideshowRunning();
    in.reducedMotion = viewer.reducedMotion;
    in.hadBitmap = outgoing != nullptr;
    in.photoDrawnLastFrame = viewer.photoDrawnLastFrame;
    // Edits are looked up only for a photo that was actually drawn.
    in.lastPhotoHasEdits = in.hadBitmap && viewer.photoDrawnLastFrame && PhotoHasEdits(App().list.photos, viewer.lastPhotoIndex);
    if (!ShouldCrossfade(in)) return;
    viewer.crossfadeBitmap = outgoing;
    viewer.crossfadeRect = viewer.lastPhotoRect;
    viewer.crossfadeStartMs = NowMs();
    viewer.crossfadeMs = kCrossfadeMs;
    StartAnimationTimer();
}

double CrossfadeProgress() {
    ViewerExtras& viewer = Viewer();
    if (!viewer.crossfadeBitmap) return 1.0;
    if (viewer.crossfadeHeld) return 0.0;
    const double p = CrossfadeProgressAt(NowMs(), viewer.crossfadeStartMs, viewer.crossfadeMs);
    // The finished fade's bitmap is released, so later calls return 1 without timing.
    if (p >= 1.0) viewer.crossfadeBitmap.Reset();
    return p;
}

bool UploadCurrentBitmap(const ImagePtr& image) {
    AppState& app = App();
    // Whatever the upload gives (the photo, or nothing for a failed decode) replaces a held frame.
    ReleaseHeldFrame();
    // The old bitmap is moved out so it can fade once the new one exists. On a failed upload it is
    // simply dropped and no bitmap is shown.
    ComPtr<ID2D1Bitmap1> old = std::move(app.shown.bitmap);
    app.shown.bitmap.Reset();
    app.shown.bitmapWidth = app.shown.bitmapHeight = 0;
    // Without a device context nothing can be uploaded; this also returns false.
    if (!CanUploadImage(image.get(), app.maxBitmapSize) || !app.deviceContext) return false;
    ComPtr<ID2D1Bitmap1> created;
    HRESULT hr = CreateImageBitmap(app.deviceContext.Get(), *image, created);
    if (FAILED(hr) || !created) return false;
    app.shown.bitmap = created;
    app.shown.bitmapWidth = image->width;
    app.shown.bitmapHeight = image->height;
    StartCrossfade(old.Get());
    return true;
}

void SetCurrentImage(const ImagePtr& image, bool full) {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    app.shown.image = image;
    app.shown.shownIndex = app.list.current;
    app.shown.shownIsFull = full;
    viewer.placeholderShown = false;
    // Returns on success, or when a failed image was not full resolution; in that second case the
    // screen stays without a bitmap.
    if (UploadCurrentBitmap(image) || !full) return;
    // A full-resolution image that cannot become a bitmap (too large for the
    // device): the screen-size one stays, and no full decode is asked for again
    // until the photo changes.
    viewer.fullFailedIndex = app.list.current;
    app.shown.shownIsFull = false;
    if (ImagePtr preview = app.decodePool.GetPreview(app.list.current)) {
        app.shown.image = preview;
        UploadCurrentBitmap(preview);
    }
}

void ShowReadyImage() {
    AppState& app = App();
    if (!ValidIndex(app.list.current)) return;
    ImagePtr full = app.decodePool.GetFull(app.list.current);
    // fullFailedIndex stops a full decode that once failed to upload from being tried again for
    // the same photo.
    if (full && full->ok && app.list.current != Viewer().fullFailedIndex) {
        SetCurrentImage(full, true);
        // The preview is kept as screenImage alongside the full image.
        app.shown.screenImage = app.decodePool.GetPreview(app.list.current);
        return;
    }
    if (ImagePtr preview = app.decodePool.GetPreview(app.list.current)) {
        ShowPreview(preview, app.list.current);
        app.shown.screenImage = preview;
    } else if (app.shown.image && app.shown.shownIndex == app.list.current && !app.shown.bitmap) {
        // Nothing new in the pool: what was shown (a strip thumbnail after a
        // device loss) gets its bitmap back.
        UploadCurrentBitmap(app.shown.image);
    }
}

void ReloadCurrentPhoto() {
    AppState& app = App();
    // A photo that is new to the list (one an undo just brought back) has
    // neither preview nor thumbnail in the pool yet: what was on screen stays
    // until its decode arrives instead of an empty window.
    ComPtr<ID2D1Bitmap1> previous = app.shown.bitmap;
    app.shown.bitmap.Reset();
    app.shown.bitmapWidth = app.shown.bitmapHeight = 0;
    app.shown.image.reset();
    app.shown.screenImage.reset();
    app.view.fit = true;
    StopZoomAnimation();
    // With no current photo the screen stays empty, and a held frame is let go to fade.
    if (app.list.current < 0) {
        ReleaseHeldFrame();
        return;
    }
    if (ImagePtr preview = app.decodePool.GetPreview(app.list.current)) {
        SetCurrentImage(preview, false);
        app.shown.screenImage = preview;
    } else {
        ShowThumbPlaceholder(app.list.current);  // the decode arrives through the normal messages
        // When even the thumbnail is missing, the previous frame is held until the decode arrives.
        if (!app.shown.bitmap) HoldOutgoingFrame(previous.Get());
    }
}

void SelectAfterRebuild(std::vector<PhotoEntry> list, int index) {
    AppState& app = App();
    app.stripBitmaps.clear();
    // The requested index is clamped: 9 on a four-entry list selects 3.
    const int current = list.empty() ? -1 : std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    app.list.Replace(std::move(list), current, app.decodePool, {});
    Viewer().fullFailedIndex = -1;

    // Clearing shownIndex marks that nothing shown belongs to the rebuilt list before the reload.
    app.shown.shownIndex = -1;
    app.shown.shownIsFull = false;
    ReloadCurrentPhoto();
    CompareCheckList();
    UpdateWindowTitle();
    InvalidateMain();
}

void SetSortByTime(bool byTime) {
    AppState& app = App();
    ViewerExtras& viewer = Viewer();
    ConnectPhotoListView();
    PhotoListOptions& options = PhotoListSettings();
    const bool wasByTime = options.sortByTime;
    if (byTime == wasByTime) return;
    options.sortByTime = byTime;  // the rebuild by name reads it
    SortPlan plan = PlanSortByTime(byTime, wasByTime, app.list.photos, app.list.current, ListSources().lastWriteTime,
                                   [] { return RebuildList(); });
    // An unchanged plan leaves the list as it is, but the new sort setting stays stored.
    if (!plan.changed) return;

    // The photo on screen stays; every index that named a photo moves with it.
    const std::map<int, int> moves = IndexMovesByPath(app.list.photos, plan.list);
    auto moved = [&](int oldIndex) {
        auto found = moves.find(oldIndex);
        return found == moves.end() ? -1 : found->second;
    };
    std::map<int, ComPtr<ID2D1Bitmap>> strips;
    for (auto& [oldIndex, bitmap] : app.stripBitmaps)
        if (int to = moved(oldIndex); to >= 0) strips[to] = std::move(bitmap);
    app.stripBitmaps = std::move(strips);
    const int oldCurrent = app.list.current;
    // A pending keep-zoom follows its photo, or becomes -1 when that photo is gone.
    if (viewer.keepZoom.pending) viewer.keepZoom.index = moved(viewer.keepZoom.index);
    // The failed-full marker survives only when it named the current photo, which moves to
    // plan.index.
    viewer.fullFailedIndex = viewer.fullFailedIndex == oldCurrent ? plan.index : -1;

    app.list.Replace(std::move(plan.list), plan.index, app.decodePool, {});
    // shownIndex likewise follows only the current photo; any other value no longer names a valid
    // entry.
    app.shown.shownIndex = app.shown.shownIndex == oldCurrent ? plan.index : -1;
    CompareCheckList();
    ShowToast(plan.toast);
    UpdateWindowTitle();
    InvalidateMain();
}
