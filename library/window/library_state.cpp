#include "library/window/library_state.h"

#include <windows.h>
#include <knownfolders.h>

#include "ui/draw.h"
#include "base/file_bytes.h"
#include "library/window/library_layout.h"
#include "library/window/library_state_text.h"
#include "photo/catalog.h"
#include "photo/data_dirs.h"
#include "photo/text_store.h"

namespace {

// Far beyond any real state file; a larger one is ignored.
constexpr uint64_t kMaxStateFileBytes = 0xFFFFFF;

std::vector<std::wstring> AlbumNames(const std::vector<CatalogContent::Album>& albums) {
    std::vector<std::wstring> names;
    for (const CatalogContent::Album& album : albums) names.push_back(album.name);
    return names;
}

// The view's persisted fields; top is the pending one, sel is left empty.
LibraryState PersistedState(const LibraryView& view) {
    LibraryState state;
    state.section = view.section;
    state.folder = view.folder;
    state.grouping = view.grouping;
    state.cellSize = view.cellSize;
    state.top = view.pendingTop;
    state.expanded = view.expanded;
    return state;
}

}  // namespace

std::wstring LibraryStatePath() {
    if (!CopyDataDirOverride().empty()) {
        const std::wstring folder = RoamingDataDir();
        return folder.empty() ? std::wstring() : folder + L"\\library-state.txt";
    }
    const std::wstring roaming = KnownFolderPath(FOLDERID_RoamingAppData);
    return roaming.empty() ? std::wstring() : roaming + L"\\Velisk\\library-state.txt";
}

void LoadLibraryStateFrom(LibraryView& view, const std::wstring& path, const std::vector<std::wstring>& albumNames,
                          const std::vector<std::wstring>& libraryFolders) {
    std::string bytes;
    if (path.empty() || !ReadFileBytes(path, kMaxStateFileBytes, bytes)) return;
    LibraryState state = PersistedState(view);
    const RememberedSection remembered = ReadLibraryStateText(bytes, state);
    PlaceRememberedSection(remembered, albumNames, libraryFolders, state);
    view.section = state.section;
    view.folder = state.folder;
    view.grouping = state.grouping;
    view.cellSize = state.cellSize;
    view.pendingTop = state.top;
    view.expanded = state.expanded;
    // The next rebuild focuses it when it is still a tile, and drops it otherwise.
    if (!state.sel.empty()) view.selected.insert(state.sel);
}

bool SaveLibraryStateTo(const LibraryView& view, const std::wstring& path,
                        const std::vector<CatalogContent::Album>& albums, float scale) {
    if (path.empty()) return false;
    LibraryState state = PersistedState(view);
    // A restore still pending is written again, not whatever the grid shows meanwhile.
    if (state.top.empty()) state.top = TopVisibleTilePath(view, scale);
    if (view.focus >= 0 && static_cast<size_t>(view.focus) < view.tiles.size())
        state.sel = view.tiles[static_cast<size_t>(view.focus)].path;
    std::wstring albumName;
    const int32_t album = AlbumIndexOfSection(view.section);
    if (album >= 0 && static_cast<size_t>(album) < albums.size()) albumName = albums[static_cast<size_t>(album)].name;
    return WriteTextLines(path, LibraryStateLines(state, albumName));
}

void LoadLibraryState() {
    const Catalog& catalog = TheCatalog();
    LoadLibraryStateFrom(TheLibraryView(), LibraryStatePath(), AlbumNames(catalog.albums), catalog.folders);
}

void SaveLibraryState() {
    const LibraryView& view = TheLibraryView();
    // A process that never showed the library leaves the file as it was.
    if (!view.initialised) return;
    SaveLibraryStateTo(view, LibraryStatePath(), TheCatalog().albums, CurrentUiHost().scale);
}
