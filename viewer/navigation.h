// Opening a path and paging through the photo list: OpenPath turns a file or a
// folder into the viewer's list, GoTo moves between its photos and shows what
// the decode pool already has (a preview, else the strip thumbnail, else the
// old photo fading out), SetCurrentImage / UploadCurrentBitmap put a decoded
// image on screen with a short crossfade. The decisions (which entry a path
// selects, the title, the ends of the list, the crossfade rules) are pure
// functions below. UI thread only.
#pragma once

#include <d2d1_1.h>

#include <map>
#include <string>
#include <vector>

#include "photo/image.h"
#include "photo/photo_entry.h"

// Opens a file or folder in the viewer; a path that does not exist is ignored.
void OpenPath(const std::wstring& path);
// A new list on screen from nothing: the pool starts on it, the shown photo,
// strip bitmaps and carried zoom are dropped, the view fits; the index is the
// current photo (-1 for none). The caller sets the title and repaints.
void OpenPhotoList(std::vector<PhotoEntry> list, int current);
void GoTo(int index);
void SetCurrentImage(const ImagePtr& image, bool full);
// Re-creates the bitmap from the pool's best image of the current photo.
void ShowReadyImage();
// Progress 0..1 of the crossfade between photos; 1 when none runs (and the
// outgoing bitmap is released once it has ended).
double CrossfadeProgress();
// Re-sorts the list by last-write time or by name, keeping the current photo.
void SetSortByTime(bool byTime);

// Creates the bitmap of the image on the device context; false (and no bitmap)
// when there is no good image, no device or the bitmap cannot be made.
bool UploadCurrentBitmap(const ImagePtr& image);
// Shows the strip thumbnail of the index until its decode arrives, or nothing.
void ShowThumbPlaceholder(int index);
// Starts the 250 ms crossfade from a bitmap about to leave the screen.
void StartCrossfade(ID2D1Bitmap* outgoing);
// Keeps a bitmap about to leave the screen drawn where it was until the screen
// gets something else to show; then it fades out as in StartCrossfade.
void HoldOutgoingFrame(ID2D1Bitmap* outgoing);
// A held frame starts its fade now (cut at once under reduced motion).
void ReleaseHeldFrame();
// "<file name> - Quillmere", or "Quillmere" without a current photo.
void UpdateWindowTitle();
// Installs a rebuilt list and shows the photo at the index (filter change, undo).
void SelectAfterRebuild(std::vector<PhotoEntry> list, int index);
// After the list changed under the current photo: drops what is on screen, fits,
// and shows the current photo's preview or its strip thumbnail until it decodes;
// without either the previous frame stays until the decode arrives.
void ReloadCurrentPhoto();
// Registers the viewer with the photo list's commands; safe to call again.
void ConnectPhotoListView();

// ---- pure decisions ----------------------------------------------------------

// A path-only entry (no companions, no marks) inserted before the index.
void InsertPhotoEntry(std::vector<PhotoEntry>& list, int index, const std::wstring& path);

// The folder a file is listed from: the text before its last "\" ("." when there
// is none); a bare drive "X:" becomes its root "X:\".
std::wstring FolderOfFile(const std::wstring& path);

// The index a file selects in its folder's list: its own entry, else the entry
// it is a companion of; a file the listing left out is inserted first.
int SelectOpenedFile(std::vector<PhotoEntry>& list, const std::wstring& path);

// What the file tracker is asked to look at: the opened file first (when one was
// opened), then every entry's path followed by its companions.
std::vector<std::wstring> FolderScanPaths(const std::vector<PhotoEntry>& list, const std::wstring& openedFile);

// The window title for the list and index.
std::wstring WindowTitleFor(const std::vector<PhotoEntry>& list, int current);

// Where a page request lands: the clamped index, or no move with the toast at
// an end. A move with the chrome hidden (outside a slideshow) shows "3 / 12".
struct PageStep {
    bool move = false;
    int index = -1;
    std::wstring toast;  // empty: none
};
PageStep PlanGoTo(int target, int current, int count, bool chromeHidden, bool slideshowRunning);

// Progress of a crossfade begun at startMs lasting durationMs: 0..1, 1 when over.
double CrossfadeProgressAt(double nowMs, double startMs, double durationMs);

// Whether a bitmap leaving the screen fades out under the new one.
struct CrossfadeInputs {
    bool slideshowRunning = false;
    bool reducedMotion = false;
    bool hadBitmap = false;
    bool photoDrawnLastFrame = false;
    bool lastPhotoHasEdits = false;
};
bool ShouldCrossfade(const CrossfadeInputs& in);

// Whether an image can become a bitmap: decoded, non-empty, within the device's
// side limit, and with as many pixel bytes as its size says.
bool CanUploadImage(const Image* image, uint32_t maxBitmapSize);

// Old index -> new index of every photo (by path, letter case ignored) still in
// the new list; the strip bitmaps move along.
std::map<int, int> IndexMovesByPath(const std::vector<PhotoEntry>& oldList, const std::vector<PhotoEntry>& newList);

// Drops every entry whose key is more than reach away from centre.
template <class T>
void DropFarEntries(std::map<int, T>& entries, int centre, int reach) {
    for (auto it = entries.begin(); it != entries.end();) {
        const long long distance = static_cast<long long>(it->first) - centre;
        if (distance > reach || distance < -reach) it = entries.erase(it);
        else ++it;
    }
}
