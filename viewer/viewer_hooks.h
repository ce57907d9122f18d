// What the viewer asks of the screens above it: the library it may have come
// from, the edit panel it may hand the photo to, and the shell's overlay. The
// viewer sits below them, so it reaches them only through these pointers; the
// shell sets every one at start-up. The defaults stand for a program without
// a library, an editor or an overlay.
#pragma once

#include <string>
#include <vector>

#include "viewer/overlay_zone.h"

struct ViewerHooks {
    // --- the library ---
    // Library mode is on screen.
    bool (*isLibraryShown)() = [] { return false; };
    // The viewer's photo list was handed over by the library.
    bool (*isListFromLibrary)() = [] { return false; };
    // The viewer opened a path itself: library mode off, the list no longer the library's.
    void (*leaveLibraryForOpenedPath)() = [] {};
    // Back to the library with the viewer's current photo in focus (Esc).
    void (*returnToLibraryFocused)() = [] {};
    // Back to the library after a slideshow started there.
    void (*returnToLibrary)() = [] {};
    // Deleted files leave the library's tiles and albums.
    void (*forgetLibraryPaths)(const std::vector<std::wstring>& paths) = [](const std::vector<std::wstring>&) {};
    // Files came back from the recycle bin: the library lists its folders again.
    void (*rescanLibraryRoots)() = [] {};
    // The device was lost: the library drops its tile bitmaps with the viewer's.
    void (*dropTileBitmaps)() = [] {};

    // --- the edit panel ---
    // Key E and the edit button: the edit panel takes the current photo.
    void (*enterEditMode)() = [] {};
    bool (*isEditing)() = [] { return false; };
    // "导出编辑后的照片…": the current photo with its edits, through the export card.
    void (*exportEditedCurrent)() = [] {};

    // --- the shell ---
    // The overlay zone under a client point (0: the photo itself).
    OverlayZone (*overlayZoneAt)(int x, int y) = [](int, int) { return OverlayZone::Photo; };
};
ViewerHooks& TheViewerHooks();
