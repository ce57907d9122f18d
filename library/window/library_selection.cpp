/*
 * Keeps the library selection as a set of paths inside LibraryView, next to integer focus and
 * anchor tile indices. Each change has a view-and-scale form and a short form over
 * TheLibraryView() that repaints. Ranges run between anchor and index in tile order. The rubber
 * band starts from the selection saved at the press and adds every tile whose rectangle overlaps
 * the band, walking the laid-out groups. A file-level last mouse point feeds the short rubber-band
 * forms.
 */
#include "library/window/library_selection.h"

#include <algorithm>

#include "ui/draw.h"
#include "library/window/library_grid.h"
#include "library/window/library_layout.h"
#include "library/window/library_metrics.h"

namespace {

constexpr float kScrollbarZoneDip = 18;

bool ValidTile(const LibraryView& view, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < view.tiles.size();
}

bool Overlaps(const TileRect& a, const TileRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Holds (-1, -1) until the first SetLastMousePoint call.
POINT g_lastMouse{-1, -1};

}  // namespace

void SelectOnlyTile(LibraryView& view, int32_t index) {
    view.selected.clear();
    // Focus and anchor take the index even when it is invalid, such as -1, and nothing is selected
    // then.
    view.anchor = index;
    view.focus = index;
    if (ValidTile(view, index)) view.selected.insert(view.tiles[static_cast<size_t>(index)].path);
}

void SelectOnlyTile(int32_t index) {
    SelectOnlyTile(TheLibraryView(), index);
    InvalidateMain();
}

void SelectTileRange(LibraryView& view, int32_t index, bool add) {
    const int32_t count = static_cast<int32_t>(view.tiles.size());
    // An anchor outside the tiles falls back to the index, so the range is that one tile. Example:
    // anchor 2, index 6 and 10 tiles select 2 through 6 and keep anchor 2.
    const int32_t a = (view.anchor < 0 || view.anchor >= count) ? index : view.anchor;
    if (!add) view.selected.clear();
    // Clamping to 0 and count - 1 keeps the loop in bounds for an index outside the tiles; with no
    // tiles, to is -1 and nothing is inserted.
    const int32_t from = std::max(0, std::min(index, a));
    const int32_t to = std::min(count - 1, std::max(index, a));
    for (int32_t i = from; i <= to; ++i) view.selected.insert(view.tiles[static_cast<size_t>(i)].path);
    view.focus = index;
    view.anchor = a;
}

void SelectTileRange(int32_t index, bool add) {
    SelectTileRange(TheLibraryView(), index, add);
    InvalidateMain();
}

void ClearTileSelection(LibraryView& view) {
    view.selected.clear();
    view.anchor = -1;
    view.focus = -1;
}

void ClearTileSelection() {
    ClearTileSelection(TheLibraryView());
    InvalidateMain();
}

size_t SelectAllTiles(LibraryView& view) {
    for (const LibTile& tile : view.tiles) view.selected.insert(tile.path);
    // The anchor moves to 0 only together with the focus, when no tile had focus.
    if (view.focus < 0 && !view.tiles.empty()) view.focus = view.anchor = 0;
    return view.tiles.size();
}

bool IsTileSelected(const LibraryView& view, int32_t index) {
    return ValidTile(view, index) && view.selected.count(view.tiles[static_cast<size_t>(index)].path) != 0;
}

bool IsTileSelected(int32_t index) { return IsTileSelected(TheLibraryView(), index); }

std::vector<const LibTile*> SelectedTiles(const LibraryView& view) {
    std::vector<const LibTile*> tiles;
    if (view.selected.empty()) return tiles;
    for (const LibTile& tile : view.tiles) {
        if (view.selected.count(tile.path)) tiles.push_back(&tile);
    }
    return tiles;
}

std::vector<std::wstring> SelectedTilePaths(const LibraryView& view) {
    std::vector<std::wstring> paths;
    if (view.selected.empty()) return paths;
    for (const LibTile& tile : view.tiles) {
        if (view.selected.count(tile.path)) paths.push_back(tile.path);
    }
    return paths;
}

std::vector<std::wstring> SelectedTilePaths() { return SelectedTilePaths(TheLibraryView()); }

bool MoveTileFocus(LibraryView& view, int32_t index, bool shift) {
    if (view.tiles.empty()) return false;
    // The index is clamped first because SelectTileRange and SelectOnlyTile both take it as given.
    index = std::clamp(index, 0, static_cast<int32_t>(view.tiles.size()) - 1);
    if (shift) {
        SelectTileRange(view, index, false);
    } else {
        SelectOnlyTile(view, index);
    }
    return true;
}

void MoveTileFocus(int32_t index, bool shift) {
    LibraryView& view = TheLibraryView();
    if (!MoveTileFocus(view, index, shift)) return;
    // Both selection paths set view.focus to the clamped index, so the scroll targets the tile
    // that was chosen.
    ScrollToTileRow(view.focus);
    InvalidateMain();
}

POINT LastMousePoint() { return g_lastMouse; }
void SetLastMousePoint(POINT point) { g_lastMouse = point; }

bool InScrollbarZone(POINT point, double width, float scale) {
    return point.x >= width - kScrollbarZoneDip * scale && point.y >= kTopBarHeight * scale;
}

int32_t GroupButtonHitTest(const LibraryView& view, POINT point, float scale,
                           const std::function<TileRect(const TileGroup&)>& buttonRect) {
    // The first group whose button rectangle holds the point wins.
    if (view.section != LibrarySection::Similar || point.y < kTopBarHeight * scale) return -1;
    for (size_t g = 0; g < view.groups.size(); ++g) {
        const TileRect r = buttonRect(view.groups[g]);
        if (RectContains(r.left, r.top, r.right, r.bottom, point.x, point.y)) return static_cast<int32_t>(g);
    }
    return -1;
}

TileRect RubberBandRect(const LibraryView& view, POINT mouse, float scale) {
    // pressY is kept in content coordinates, so the band's start follows scrolling. Example: scale
    // 2, pressY 300 and scrollY 100 give 2 × kTopBarHeight + 200; pressX stays in client pixels.
    const float startY = static_cast<float>(kTopBarHeight * scale + view.pressY - view.scrollY);
    const float x = static_cast<float>(mouse.x), y = static_cast<float>(mouse.y);
    return {std::min(view.pressX, x), std::min(startY, y), std::max(view.pressX, x), std::max(startY, y)};
}

TileRect RubberBandRect() { return RubberBandRect(TheLibraryView(), LastMousePoint(), CurrentUiHost().scale); }

bool UpdateRubberBandSelection(LibraryView& view, POINT mouse, float scale) {
    if (!view.rubberBand) return false;
    const TileRect band = RubberBandRect(view, mouse, scale);
    // Starting from the press-time copy lets tiles the band leaves again drop out.
    std::set<std::wstring> selection = view.selectionAtPress;
    int32_t last = -1;
    for (const TileGroup& group : view.groups) {
        const double top = kTopBarHeight * scale + group.top - view.scrollY;
        // Groups lying wholly above or below the band are skipped using their layout top and
        // height.
        if (top > band.bottom || top + group.height < band.top) continue;
        for (int32_t i = 0; i < group.count; ++i) {
            const int64_t index = static_cast<int64_t>(group.first) + i;
            // group.first + i is computed in 64 bits and checked against the tile count, so a
            // group counting past the tiles ends its walk.
            if (index >= static_cast<int64_t>(view.tiles.size())) break;
            const TileRect rect = GroupTileRect(view, group, i, scale);
            // The walk stops at the first tile starting below the band, relying on tiles following
            // in row order.
            if (rect.top > band.bottom) break;
            if (!Overlaps(rect, band)) continue;
            selection.insert(view.tiles[static_cast<size_t>(index)].path);
            last = static_cast<int32_t>(index);
        }
    }
    // Focus moves only when the selection changed and a tile was added; the last overlapping tile
    // in walk order takes it.
    if (selection == view.selected) return false;
    view.selected = std::move(selection);
    if (last >= 0) view.focus = last;
    return true;
}

void UpdateRubberBandSelection() {
    UpdateRubberBandSelection(TheLibraryView(), LastMousePoint(), CurrentUiHost().scale);
    InvalidateMain();
}
