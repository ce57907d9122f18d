// The library window's one state object and its vocabulary: the tile record,
// the section and grouping values, the filter predicates, the numbering of
// album sections and sidebar hover keys, and the small text functions the
// library shows paths, counts and album names with. UI thread only.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/window/library_sections.h"
#include "photo/catalog_lines.h"

// One visible tile of the grid.
struct LibTile {
    std::wstring path;                     // the file the tile shows and opens
    std::vector<std::wstring> companions;  // same-stem RAW files paired with it
    int64_t capture = 0;                   // local-time FILETIME count
    int32_t rating = 0;                    // -1 rejected, 0..5
    std::wstring label;                    // colour label as stored
    int32_t group = -1;                    // similar group number in Similar, else -1
    bool keeper = false;                   // the photo kept in its similar group
};

// The file whose sidecar and index record carry a photo's marks (rating and
// label): its first companion (the RAW of a pair), else the photo itself.
const std::wstring& MarkFile(const std::wstring& path, const std::vector<std::wstring>& companions);

// One header group of the grid (LayoutLibraryGroups).
struct TileGroup {
    int32_t first = 0;   // index in tiles of the group's first tile
    int32_t count = 0;   // tiles in the group, at least 1
    float top = 0;       // content y of the group's top, pixels
    float height = 0;    // header, rows and the gap after the group
    std::wstring title;
    std::wstring subtitle;
};

// A rectangle in client pixels.
struct TileRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// One sidebar row (SideItems).
struct SideItem {
    int32_t section = 0;  // LibrarySection of the row; -1 header; kImportRow
    std::wstring icon;    // one glyph of the icon font, empty for headers
    std::wstring label;
    TileRect rect;        // client pixels, already shifted by sideScroll
    int32_t hitId = 0;    // the row's hover key (SideRowHitId)
    std::wstring path;    // folder rows: the folder as found on disk
    int32_t depth = 0;    // folder rows: levels below the library folder
    bool hasChildren = false;
    bool expanded = false;
    int32_t count = -1;   // folder rows: photos in the folder and below
    int32_t headerKind = 0;  // headers: 0 photos, 1 albums, 2 folders
};
inline constexpr int32_t kImportRow = -5;

// One node of the sidebar's folder tree.
struct FolderNode {
    std::wstring path;                   // case as first met; library folders trimmed
    std::vector<std::wstring> children;  // lower-cased keys, natural leaf order
    int32_t count = 0;                   // photos in the folder and below
};

// Hover keys of the library's controls. Sidebar rows and their two header
// buttons live far above the fixed keys (top-bar segments, scrollbar, options
// button, similar-group buttons), so no count of rows or groups a library can
// reach makes two controls share a key and a highlight.
inline constexpr int32_t kHoverSegmentBase = 1000;
inline constexpr int32_t kHoverScrollbar = 3000;
inline constexpr int32_t kHoverOptions = 3001;
inline constexpr int32_t kHoverGroupButtonBase = 4000;
inline constexpr int32_t kSideRowKeyBase = 100000000;
inline constexpr int32_t kSideRowKeyLimit = 300000000;  // rows below, end buttons above
int32_t SideRowHitId(int32_t position);
bool IsSideRowKey(int32_t key);
// hoverSubButton of the plus button (SideRowEndButtonRect) and of the dots button.
int32_t SideEndButtonKey(int32_t hitId);
int32_t SideMenuButtonKey(int32_t hitId);

// A tile's thumbnail on the device; an empty bitmap marks a failed generation.
struct TileBitmap {
    Microsoft::WRL::ComPtr<ID2D1Bitmap> bitmap;
    double arrivedAt = 0;  // NowMs of its arrival
};

// One row of the manage-folders dialog.
struct FolderDialogRow {
    std::wstring path;
    bool ticked = false;
};

struct LibraryView {
    uint32_t ratingMask = 0;           // bit r lets rating r through; 0 = no star filter
    std::wstring labelFilter = L"*";   // "*" or one normalised colour name
    bool labelPopupOpen = false;
    bool shown = false;                // library mode is on screen
    bool initialised = false;          // opened once: index started, state read
    bool focusViewerPhoto = false;     // the next rebuild takes marks from the viewer's list
    bool viewerListFromLibrary = false;
    int32_t section = LibrarySection::All;
    int32_t grouping = TileGrouping::Day;
    double cellSize = 150.0;           // requested tile edge, DIPs, 70..420
    std::vector<LibTile> tiles;
    int32_t indexGeneration = 0;
    int32_t tilesVersion = 0;          // a changed value forces a new layout
    std::vector<TileGroup> groups;
    double layoutWidth = 0;
    int32_t columns = 0;
    int32_t layoutTilesVersion = -1;
    float layoutTileSize = 0;
    float tileSize = 0;
    double contentHeight = 0;
    double scrollY = 0;
    double scrollTarget = 0;
    double scrollbarShownAt = -1e9;
    bool resetScroll = true;           // the next layout goes to the section's default end
    int32_t focus = -1;
    double contentChangedAt = 0;
    double fadeUntil = 0;
    std::map<std::wstring, TileBitmap> tileBitmaps;
    std::vector<std::wstring> wantedThumbs;
    uint64_t wantedCursor = 0;
    bool fadeTimerArmed = false;
    int32_t hoverKey = -1;
    std::map<int32_t, double> hoverAnim;
    std::set<std::wstring> selected;
    int32_t anchor = -1;
    bool pressed = false;              // the left button went down in the grid
    bool rubberBand = false;
    float pressX = 0, pressY = 0;
    std::set<std::wstring> selectionAtPress;
    bool folderDialogOpen = false;
    bool folderDialogFirstRun = false;
    bool folderDialogClosing = false;
    double folderDialogAnimStart = 0;
    std::vector<FolderDialogRow> folderDialogRows;
    int32_t folderDialogHover = -1;
    double folderDialogScroll = 0;
    std::wstring folder;               // shown by the Folder section
    std::wstring pendingTop;           // tile the next layout scrolls to
    std::set<std::wstring> expanded;   // lower-cased expanded folder rows
    double sideScroll = 0;
    double sideContentHeight = 0;
    bool scrollbarDragging = false;
    double scrollbarGrabOffset = 0;
    bool leaveTracking = false;

    // Companions with the same lifetime, kept here so a test can start afresh.
    std::map<std::wstring, std::wstring> keeperOverrides;  // lower first member -> keeper path
    std::map<std::wstring, FolderNode> folderTree;         // lower folder path -> node
    std::map<std::wstring, std::wstring> sectionScroll;    // SectionScrollKey -> top tile
    uint32_t similarResultVersion = 0;
    int32_t viewerListSection = 0;
    std::wstring viewerListFolder;
    int32_t hoverSubButton = -1;
    std::map<std::wstring, double> folderExpandAnim;
};

LibraryView& TheLibraryView();

// Mode flags other subsystems ask.
bool IsLibraryShown();
bool IsViewerListFromLibrary();

// An overlay (the import card) took the pointer away from the library's
// controls: no control stays lit, and none fades out from under it.
void ClearLibraryHover(LibraryView& view);

// ratingMask 0 passes everything; otherwise only 0..5 with its bit set.
bool RatingFilterMatches(const LibraryView& view, int32_t rating);
// 0: all labels; 1..5 red, yellow, green, blue, purple, toggled. Scrolls to the top.
void SetLabelFilter(LibraryView& view, int32_t index);

// The name, else "name 2", "name 3", ... whichever no album has.
std::wstring UniqueAlbumName(CatalogContent& catalog, const std::wstring& name);
std::wstring UniqueAlbumName(const std::wstring& name);
