// The tile list, recomputed whole from an index snapshot whenever the index, the
// section, a filter, the catalog or a photo's marks change: section and filters,
// similar groups and their keepers, selection and focus carried over by path,
// then a new layout. Also the photo lists of a section for the viewer and the
// keeper choice inside a similar group.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/index/library_record.h"
#include "library/index/sim_grouping.h"
#include "library/window/library_layout.h"
#include "library/window/library_selection.h"  // SelectedTilePaths
#include "library/window/library_view.h"
#include "photo/catalog.h"
#include "photo/photo_entry.h"

// Everything a rebuild reads besides the view.
struct LibrarySources {
    std::vector<LibraryRecord> records;  // the index snapshot, ascending capture time
    int32_t generation = 0;
    const Catalog* catalog = nullptr;    // marks and albums
    std::vector<std::wstring> folders;   // the index's library folders
    const std::vector<PhotoEntry>* viewerPhotos = nullptr;  // read when focusViewerPhoto is set
    bool pairRawJpg = true;
    // Hands the Similar section's tiles to the finder; its finished groups, or
    // nothing while it has no finished result for them.
    std::function<std::optional<std::vector<SimGroup>>(std::vector<SimInput>)> similar;
};

void RebuildLibraryView(LibraryView& view, const LibrarySources& sources, const LibraryLayoutEnv& env);
// From the library index, the catalog, the viewer and the finder, at the client size.
void RebuildLibraryView();

// Photos of a section (fromTiles: the selection of two or more, else every tile)
// for the viewer and the slideshow; the star and label filters do not apply.
std::vector<PhotoEntry> BuildSectionList(const LibraryView& view, const LibrarySources& sources, int32_t section,
                                         const std::wstring& folder, bool fromTiles);
std::vector<PhotoEntry> BuildSectionList(int32_t section, const std::wstring& folder, bool fromTiles);

// The focused tile becomes the keeper of its similar group, remembered across rebuilds.
void KeepFocusedTileInGroup(LibraryView& view, const std::vector<SimGroup>& groups);
void KeepFocusedTileInGroup();
