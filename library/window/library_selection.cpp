#include "library/window/library_selection.h"

#include "app/ui/draw.h"

namespace {

bool ValidTile(const LibraryView& view, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < view.tiles.size();
}

}  // namespace

void SelectOnlyTile(LibraryView& view, int32_t index) {
    view.selected.clear();
    view.anchor = index;
    view.focus = index;
    if (ValidTile(view, index)) view.selected.insert(view.tiles[static_cast<size_t>(index)].path);
}

void SelectOnlyTile(int32_t index) {
    SelectOnlyTile(TheLibraryView(), index);
    InvalidateMain();
}

bool IsTileSelected(const LibraryView& view, int32_t index) {
    return ValidTile(view, index) && view.selected.count(view.tiles[static_cast<size_t>(index)].path) != 0;
}

bool IsTileSelected(int32_t index) { return IsTileSelected(TheLibraryView(), index); }

std::vector<std::wstring> SelectedTilePaths(const LibraryView& view) {
    std::vector<std::wstring> paths;
    if (view.selected.empty()) return paths;
    for (const LibTile& tile : view.tiles) {
        if (view.selected.count(tile.path)) paths.push_back(tile.path);
    }
    return paths;
}

std::vector<std::wstring> SelectedTilePaths() { return SelectedTilePaths(TheLibraryView()); }
