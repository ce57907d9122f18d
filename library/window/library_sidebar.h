// The library's sidebar: the fixed sections, the albums and the library folders
// as an expandable tree with photo counts, the geometry of its rows and header
// buttons, and switching sections with the memory of each section's top tile.
// The rows are never stored: SideItems computes them whenever they are needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/window/library_view.h"
#include "photo/photo_entry.h"

// Builds the rows top to bottom; the short form of SideItems uses it too.
class SideRowBuilder {
public:
    SideRowBuilder(LibraryView& view, float scale);
    void AddSideHeader(const std::wstring& label, int32_t headerKind);
    void AddSideRow(int32_t section, const std::wstring& icon, const std::wstring& label);
    // The folder's row and, when expanded, its children's, depth first.
    void WalkFolderSideRows(const std::wstring& key, int32_t depth);
    // Sets sideContentHeight and hands the rows over.
    std::vector<SideItem> Finish();

private:
    LibraryView& view_;
    float scale_;
    float y_;
    std::vector<SideItem> items_;
};

// Every row in display order for these albums (catalog order) and library folders.
std::vector<SideItem> SideItems(LibraryView& view, const std::vector<CatalogContent::Album>& albums,
                                const std::vector<std::wstring>& libraryFolders, float scale);
// The rows of TheLibraryView() for the catalog and the index's folders; the
// height is not used, the rows do not depend on it.
std::vector<SideItem> SideItems(double clientHeight);

// Natural, case-insensitive order of the two nodes' leaf names.
bool FolderLeafLess(const LibraryView& view, const std::wstring& a, const std::wstring& b);
// folderTree afresh: counts of the photos (hidden ones too) under the library folders.
void BuildFolderTree(LibraryView& view, const std::vector<PhotoEntry>& photos,
                     const std::vector<std::wstring>& libraryFolders);

float SideItemContentLeft(const SideItem& item, float scale);
TileRect SideRowEndButtonRect(const SideItem& item, float scale);
TileRect SideRowButtonRect(const SideItem& item, float scale);

// "200|d:\photos" for a folder, "1|" for any other section.
std::wstring SectionScrollKey(int32_t section, const std::wstring& folder);
// The model's half of a section switch: false (and nothing touched) when the
// section is already shown; else the top tile remembered, the new section set
// with its remembered top pending, focus dropped and the scroll reset.
bool SwitchLibrarySection(LibraryView& view, int32_t section, const std::wstring& folder, float scale, double nowMs);
// Switches, rebuilds, animates and repaints.
void SelectLibrarySection(int32_t section, const std::wstring& folder);
// Marks the folder and its ancestors below the drive expanded.
void ExpandFolderAncestors(LibraryView& view, const std::wstring& folder);
// Expands the folder's branch and shows the folder.
void ExpandFolderPath(const std::wstring& folder);
