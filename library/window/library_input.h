// The library's mouse, keyboard and menu input beyond the wheel, Enter and the
// cursor: LibraryHandleMessage hands every other message of the shown library
// here. The decisions are pure functions over the view and the controls'
// rectangles (LibraryHitGeometry) so tests run them without a window; the
// message handler applies them to the process's view and calls the commands.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/window/library_chrome.h"
#include "library/window/library_view.h"

bool LibraryInputMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The controls the pointer can meet, in client pixels.
struct LibraryHitGeometry {
    double width = 0, height = 0;
    float scale = 1;
    std::vector<SideItem> sideItems;
    std::vector<SegmentItem> segments;
    TileRect labelButton, starFilter, labelPopup, optionsButton;
    std::vector<TileRect> popupCells;
    std::vector<TileRect> groupButtons;  // one per group of the Similar section
};
LibraryHitGeometry CurrentLibraryHitGeometry();

// The hover key under the point and the header button under it (-1 for none).
struct LibraryHover {
    int32_t key = -1;
    int32_t subButton = -1;
    bool overSideRow = false;  // subButton is meaningful only then
};
LibraryHover LibraryHoverAt(const LibraryView& view, const LibraryHitGeometry& geometry, POINT point);
// overlayOpen: the folder dialog or the import card takes the whole window.
bool LibraryCaptionHitAt(const LibraryView& view, const LibraryHitGeometry& geometry, POINT point, bool overlayOpen);

// A left press on the grid: tile under it (-1 none) and the modifiers; also
// starts the press that may become a rubber band. True when the mouse should be captured.
bool GridPress(LibraryView& view, int32_t tile, bool ctrl, bool shift, POINT point, float scale);
// The band starts once the pointer left the press by more than 5 DIP.
bool RubberBandStarts(const LibraryView& view, POINT point, float scale);
// Ends a press; after a band the anchor moves to its first selected tile and
// the number of selected tiles is returned when more than one (else 0).
size_t EndGridPress(LibraryView& view);
// A left press or double-click while the colour popup is open: a cell sets the
// filter; the popup closes in every case. True when the filter changed.
bool LabelPopupPress(LibraryView& view, const std::vector<TileRect>& cells, POINT point);
// A left press on a sidebar row, applied to the view: the colour filter back
// to all labels for a section row, a folder's chevron, the section switch.
// What is left to the window: opening the import card, and rebuilding the
// tiles when the section or the filter changed (or a fixed section's row was
// pressed again).
struct SideRowPress {
    bool openImport = false;
    bool rebuild = false;
};
SideRowPress ApplySideRowPress(LibraryView& view, const SideItem& row, float scale, POINT p, double nowMs);
// A grouping segment was pressed: true when the grouping changed.
bool SegmentPress(LibraryView& view, int32_t grouping, double nowMs);
// "已选中 1,234 张": the toast after Ctrl+A and a rubber band.
std::wstring SelectedCountToast(size_t count);
// A right click on a tile: a tile outside the selection becomes the only one.
void SelectForTileMenu(LibraryView& view, int32_t tile);
// Where the keyboard's context menu opens: the centre of the focused tile;
// false without a focused tile.
bool FocusedTileCentre(const LibraryView& view, float scale, POINT& centre);

// What a key press does in the library.
enum class LibraryKeyKind {
    None, Rating, Label, SelectAll, CopyFiles, CopyEdits, Export, Hide, PasteEdits, Undo, Delete,
    Shortcuts, Open, ClearSelection, Focus, Edit, Fullscreen, Info, CellSize, Favorite,
};
struct LibraryKeyAction {
    LibraryKeyKind kind = LibraryKeyKind::None;
    int32_t value = 0;     // rating; focus index
    bool flag = false;     // Shift for Focus and Delete; hide for Hide; toggle for Label
    std::wstring label;    // colour label key
    double cellSize = 0;   // the new tile size
};
// cmd: what the viewer's key map made of the key (LookupShortcut).
LibraryKeyAction DecideLibraryKey(const LibraryView& view, WPARAM key, int cmd, bool ctrl, bool shift, bool repeat);
