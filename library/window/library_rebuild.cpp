/*
 * Rebuilds the library's tile list from scratch out of one LibrarySources snapshot. Records supply
 * capture times and marks, and the viewer's fresher marks may override them. The paired photo list
 * is then filtered by section, album, folder prefix, label and rating, and the Similar section is
 * replaced by the finder's groups. Selection, focus and anchor are carried over by path before the
 * groups are laid out again, so layout always sees the final tiles. The same filters, without
 * stars and labels, produce section lists for the viewer, and keeper picks are kept in
 * view.keeperOverrides so later rebuilds honour them.
 */
#include "library/window/library_rebuild.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "ui/draw.h"
#include "base/path.h"
#include "library/index/library_index.h"
#include "library/index/similar_finder.h"
#include "library/window/library_sidebar.h"
#include "photo/photo_list.h"
#include "photo/xmp_sidecar_text.h"
#include "viewer/app_state.h"

namespace {

std::vector<std::wstring> RecordPaths(const std::vector<LibraryRecord>& records) {
    std::vector<std::wstring> paths;
    paths.reserve(records.size());
    for (const LibraryRecord& record : records) paths.push_back(record.path);
    return paths;
}

// compare clamps the count to the text's length, so a prefix longer than the text compares unequal
// and never reads past the end.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Members are lower-cased with ToLowerPath so membership tests against the lower-cased entry path
// ignore case; duplicate members collapse in the set.
std::set<std::wstring> AlbumMemberKeys(const CatalogContent::Album& album) {
    std::set<std::wstring> keys;
    for (const std::wstring& member : album.members) keys.insert(ToLowerPath(member));
    return keys;
}

// The tiles of the finder's groups with two or more visible members, group after group.
std::vector<LibTile> SimilarTiles(LibraryView& view, const std::vector<SimGroup>& groups) {
    // Paths are matched exactly here, not lower-cased; emplace keeps the first index if a path
    // appeared twice.
    std::unordered_map<std::wstring, size_t> tileOf;
    for (size_t i = 0; i < view.tiles.size(); ++i) tileOf.emplace(view.tiles[i].path, i);
    std::vector<LibTile> tiles;
    int32_t number = 0;
    for (const SimGroup& group : groups) {
        std::vector<size_t> visible;
        for (const std::wstring& path : group.paths) {
            auto found = tileOf.find(path);
            if (found != tileOf.end()) visible.push_back(found->second);
        }
        // A group with fewer than two visible members is skipped without taking a number, so group
        // numbers stay dense as 0, 1, 2 in finder order.
        if (visible.size() < 2) continue;
        std::wstring keeper;
        if (group.keeper >= 0 && static_cast<size_t>(group.keeper) < group.paths.size())
            keeper = group.paths[group.keeper];
        // A pick from KeepFocusedTileInGroup is stored under the lower-cased first member path,
        // the same key written there, and it beats the finder's keeper.
        if (!group.paths.empty()) {
            auto chosen = view.keeperOverrides.find(ToLowerPath(group.paths.front()));
            if (chosen != view.keeperOverrides.end()) keeper = chosen->second;
        }
        bool keeperVisible = false;
        for (size_t index : visible) keeperVisible = keeperVisible || view.tiles[index].path == keeper;
        // When the chosen keeper is filtered out of the view, the first visible member in
        // group.paths order becomes the keeper instead.
        if (!keeperVisible) keeper = view.tiles[visible.front()].path;
        for (size_t index : visible) {
            // Tiles are copied, so view.tiles stays intact until the caller replaces it. Example:
            // group paths A, B, C with only A and C shown and keeper B gives A marked keeper and
            // C, both with group number n.
            LibTile tile = view.tiles[index];
            tile.group = number;
            tile.keeper = tile.path == keeper;
            tiles.push_back(std::move(tile));
        }
        ++number;
    }
    return tiles;
}

// Selection, focus and anchor by path after the tiles were replaced.
void CarrySelectionOver(LibraryView& view, const std::wstring& focusPath, const std::wstring& anchorPath) {
    // Only paths that still have a tile stay selected; the set is rebuilt rather than filtered in
    // place.
    std::set<std::wstring> selected;
    int32_t firstSelected = -1;
    int32_t focus = -1, anchor = -1;
    for (size_t i = 0; i < view.tiles.size(); ++i) {
        const std::wstring& path = view.tiles[i].path;
        if (view.selected.count(path)) {
            selected.insert(path);
            if (firstSelected < 0) firstSelected = static_cast<int32_t>(i);
        }
        if (focus < 0 && !focusPath.empty() && path == focusPath) focus = static_cast<int32_t>(i);
        if (anchor < 0 && !anchorPath.empty() && path == anchorPath) anchor = static_cast<int32_t>(i);
    }
    view.selected = std::move(selected);
    // Focus falls back to the first selected tile in display order, or -1 when no selected path
    // survived; the anchor falls back to that focus. Example: old focus and anchor gone, B and D
    // still selected at indices 3 and 7, gives focus 3 and anchor 3.
    view.focus = focus >= 0 ? focus : firstSelected;
    view.anchor = anchor >= 0 ? anchor : view.focus;
}

// An out-of-range index, including -1 for no focus, yields an empty path, which CarrySelectionOver
// treats as no match.
std::wstring PathAt(const LibraryView& view, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= view.tiles.size()) return {};
    return view.tiles[static_cast<size_t>(index)].path;
}

LibrarySources CurrentSources() {
    LibrarySources sources;
    LibraryIndex& index = TheLibraryIndex();
    // Snapshot also fills generation through its out-pointer, so the records and the generation
    // describe the same index state.
    sources.records = index.Snapshot(&sources.generation);
    sources.catalog = &TheCatalog();
    sources.folders = index.Folders();
    sources.viewerPhotos = &App().list.photos;
    sources.pairRawJpg = PhotoListSettings().pairRawJpg;
    // Each call hands the inputs to the finder and returns its groups only when IsDone reports
    // true afterwards; otherwise nullopt, which the rebuild shows as an empty Similar section.
    sources.similar = [](std::vector<SimInput> inputs) -> std::optional<std::vector<SimGroup>> {
        SimilarFinder& finder = TheSimilarFinder();
        finder.Start(App().hwnd, std::move(inputs));
        if (!finder.IsDone()) return std::nullopt;
        return finder.Groups();
    };
    return sources;
}

}  // namespace

void RebuildLibraryView(LibraryView& view, const LibrarySources& sources, const LibraryLayoutEnv& env) {
    // Focus and anchor are captured as paths before view.tiles is cleared, because the old indices
    // mean nothing in the new list.
    const std::wstring focusPath = PathAt(view, view.focus);
    const std::wstring anchorPath = PathAt(view, view.anchor);
    view.indexGeneration = sources.generation;

    // Capture time is keyed by exact path, while rating and label use lower-cased keys, matching
    // the lookups in the tile loop below.
    std::map<std::wstring, int64_t> capture;
    std::map<std::wstring, int32_t> rating;
    std::map<std::wstring, std::wstring> label;
    for (const LibraryRecord& record : sources.records) {
        capture[record.path] = record.captureTime;
        const std::wstring key = ToLowerPath(record.path);
        rating[key] = record.rating;
        label[key] = record.label;
    }
    // Marks just given in the viewer win until the index catches up.
    if (view.focusViewerPhoto && sources.viewerPhotos) {
        for (const PhotoEntry& entry : *sources.viewerPhotos) {
            // Entries whose metadata the viewer has not read yet do not override the index's
            // marks.
            if (!entry.metadataKnown) continue;
            // Keys go through MarkFile with the companions, the same key the tile lookup uses, so
            // a viewer mark replaces the index's mark for that entry.
            const std::wstring key = ToLowerPath(MarkFile(entry.path, entry.companions));
            rating[key] = entry.rating;
            label[key] = entry.label;
        }
    }

    // The folder tree is built from the full paired list before any section filter, so folder
    // counts include hidden and filtered photos.
    const std::vector<PhotoEntry> photos = BuildPhotoList(RecordPaths(sources.records), sources.pairRawJpg);
    BuildFolderTree(view, photos, sources.folders);

    // Only the Folder section filters by prefix; an empty prefix switches that test off below.
    const std::wstring prefix = view.section == LibrarySection::Folder ? FolderPrefixKey(view.folder) : std::wstring();
    std::optional<std::set<std::wstring>> album;
    const int32_t albumIndex = AlbumIndexOfSection(view.section);
    if (sources.catalog && albumIndex >= 0 && static_cast<size_t>(albumIndex) < sources.catalog->albums.size())
        album = AlbumMemberKeys(sources.catalog->albums[static_cast<size_t>(albumIndex)]);

    view.tiles.clear();
    for (const PhotoEntry& entry : photos) {
        const bool hidden = sources.catalog && sources.catalog->IsHidden(entry.path);
        // Hidden photos appear only in the Hidden section, and that section shows nothing else;
        // the test compares the two flags.
        if (hidden != (view.section == LibrarySection::Hidden)) continue;
        const bool favorite = sources.catalog && sources.catalog->IsFavorite(entry.path);
        if (view.section == LibrarySection::Favorites && !favorite) continue;
        const std::wstring lower = ToLowerPath(entry.path);
        if (album && !album->count(lower)) continue;
        if (!prefix.empty() && !StartsWith(lower, prefix)) continue;
        LibTile tile;
        tile.path = entry.path;
        tile.companions = entry.companions;
        if (auto found = capture.find(entry.path); found != capture.end()) tile.capture = found->second;
        const std::wstring key = ToLowerPath(MarkFile(entry.path, entry.companions));
        if (auto found = rating.find(key); found != rating.end()) tile.rating = found->second;
        if (auto found = label.find(key); found != label.end()) tile.label = found->second;
        // L"*" accepts any label; otherwise the tile's label is normalised before it is compared
        // with labelFilter.
        if (view.labelFilter != L"*" && NormalizeColorLabel(tile.label) != view.labelFilter) continue;
        if (RatingFilterMatches(view, tile.rating)) view.tiles.push_back(std::move(tile));
    }

    if (view.section == LibrarySection::Similar) {
        // Size and last-write time come from the record with the same exact path; a tile without a
        // record keeps SimInput's defaults.
        std::unordered_map<std::wstring, const LibraryRecord*> recordOf;
        for (const LibraryRecord& record : sources.records) recordOf.emplace(record.path, &record);
        std::vector<SimInput> inputs;
        inputs.reserve(view.tiles.size());
        for (const LibTile& tile : view.tiles) {
            SimInput input;
            input.path = tile.path;
            if (auto found = recordOf.find(tile.path); found != recordOf.end()) {
                input.size = found->second->size;
                input.lastWrite = found->second->lastWrite;
            }
            input.capture = tile.capture;
            inputs.push_back(std::move(input));
        }
        std::optional<std::vector<SimGroup>> groups;
        if (sources.similar) groups = sources.similar(std::move(inputs));
        // Until the finder has a result for these tiles, the section shows none.
        view.tiles = groups ? SimilarTiles(view, *groups) : std::vector<LibTile>();
    }

    // tilesVersion rises on every rebuild, even when the new list equals the old one.
    ++view.tilesVersion;
    // Carry-over must follow the final list, including the Similar replacement, and precede
    // layout, which reads the tiles.
    CarrySelectionOver(view, focusPath, anchorPath);
    LayoutLibraryGroups(view, env);
}

void RebuildLibraryView() { RebuildLibraryView(TheLibraryView(), CurrentSources(), CurrentLibraryLayoutEnv()); }

std::vector<PhotoEntry> BuildSectionList(const LibraryView& view, const LibrarySources& sources, int32_t section,
                                         const std::wstring& folder, bool fromTiles) {
    std::vector<PhotoEntry> list;
    if (fromTiles) {
        // The viewer reads the marks itself: no rating, no label, metadata unknown.
        const bool selectionOnly = SelectedTilePaths(view).size() >= 2;
        for (const LibTile& tile : view.tiles) {
            if (selectionOnly && !view.selected.count(tile.path)) continue;
            PhotoEntry entry;
            entry.path = tile.path;
            entry.companions = tile.companions;
            list.push_back(std::move(entry));
        }
        return list;
    }
    std::optional<std::set<std::wstring>> album;
    const int32_t albumIndex = AlbumIndexOfSection(section);
    if (albumIndex >= 0) {
        // An album section with no catalog, or an index past the catalog's albums, yields an empty
        // list.
        if (!sources.catalog || static_cast<size_t>(albumIndex) >= sources.catalog->albums.size()) return list;
        album = AlbumMemberKeys(sources.catalog->albums[static_cast<size_t>(albumIndex)]);
    }
    const std::wstring prefix = section == LibrarySection::Folder ? FolderPrefixKey(folder) : std::wstring();
    for (PhotoEntry& entry : BuildPhotoList(RecordPaths(sources.records), sources.pairRawJpg)) {
        // Hidden photos are always left out of these lists, whatever the section.
        if (sources.catalog && sources.catalog->IsHidden(entry.path)) continue;
        const std::wstring lower = ToLowerPath(entry.path);
        if (album && !album->count(lower)) continue;
        if (!prefix.empty() && !StartsWith(lower, prefix)) continue;
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<PhotoEntry> BuildSectionList(int32_t section, const std::wstring& folder, bool fromTiles) {
    LibrarySources sources;
    // With fromTiles the sources stay empty, since only the view's tiles are read then.
    if (!fromTiles) {
        sources.records = TheLibraryIndex().Snapshot();
        sources.catalog = &TheCatalog();
        sources.pairRawJpg = PhotoListSettings().pairRawJpg;
    }
    return BuildSectionList(TheLibraryView(), sources, section, folder, fromTiles);
}

void KeepFocusedTileInGroup(LibraryView& view, const std::vector<SimGroup>& groups) {
    if (view.section != LibrarySection::Similar) return;
    if (view.focus < 0 || static_cast<size_t>(view.focus) >= view.tiles.size()) return;
    // The focused tile's display group number is read first, so its tiles' keeper flags can be
    // updated in place without a rebuild.
    const int32_t group = view.tiles[static_cast<size_t>(view.focus)].group;
    const std::wstring path = view.tiles[static_cast<size_t>(view.focus)].path;
    for (const SimGroup& candidate : groups) {
        for (const std::wstring& member : candidate.paths) {
            if (member != path) continue;
            // candidate.paths is non-empty here because it holds the focused path. The pick is
            // stored under its lower-cased first member, the key SimilarTiles reads.
            view.keeperOverrides[ToLowerPath(candidate.paths.front())] = path;
            break;
        }
    }
    // In the focused tile's display group, the focused path is marked keeper and every other tile
    // loses the flag.
    for (LibTile& tile : view.tiles)
        if (tile.group == group) tile.keeper = tile.path == path;
}

void KeepFocusedTileInGroup() {
    LibraryView& view = TheLibraryView();
    if (view.section != LibrarySection::Similar) return;
    // The finder's current groups are read, not recomputed; the short form returns outside Similar
    // before asking for them.
    KeepFocusedTileInGroup(view, TheSimilarFinder().Groups());
    InvalidateMain();
}
