/*
 * Builds the library sidebar's rows top to bottom with SideRowBuilder, whose running y starts at
 * the first-row margin minus sideScroll and grows with each header and row. Every rect is
 * therefore in client pixels with the scroll already applied. SideItems lays out the fixed
 * sections, one row per album, and each library folder's subtree, opening nodes listed in
 * view.expanded. BuildFolderTree must run before it to fill view.folderTree with counts and sorted
 * children. Switching sections remembers the top visible tile per section-and-folder key and asks
 * for a scroll reset.
 */
#include "library/window/library_sidebar.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>

#include "i18n/translate.h"
#include "ui/draw.h"
#include "base/clock.h"
#include "base/path.h"
#include "library/index/library_index.h"
#include "library/window/library_layout.h"
#include "library/window/library_rebuild.h"
#include "library/window/library_text_boxes.h"
#include "photo/catalog.h"
#include "viewer/hud_services.h"

namespace {

// Row geometry in DIPs.
constexpr float kRowLeft = 10;
constexpr float kRowWidth = 212;
constexpr float kFirstRowTop = 8;
// The space above each header; a header then takes kHeaderHeight plus kHeaderAfter before the next
// row.
constexpr float kHeaderSpace = 16;
constexpr float kHeaderHeight = 20;
constexpr float kHeaderAfter = 4;
constexpr float kRowHeight = 30;
constexpr float kIndent = 16;
constexpr float kBottomMargin = 16;

}  // namespace

SideRowBuilder::SideRowBuilder(LibraryView& view, float scale)
    : view_(view), scale_(scale), y_(static_cast<float>(kFirstRowTop * scale - view.sideScroll)) {}

void SideRowBuilder::AddSideHeader(const std::wstring& label, int32_t headerKind) {
    y_ += kHeaderSpace * scale_;
    SideItem item;
    // section -1 marks the item as a header rather than a selectable row.
    item.section = -1;
    item.label = label;
    item.rect = {kRowLeft * scale_, y_, (kRowLeft + kRowWidth) * scale_, y_ + kHeaderHeight * scale_};
    // hitId follows the item's position in items_, headers included, so ids run 0, 1, 2 in build
    // order.
    item.hitId = SideRowHitId(static_cast<int32_t>(items_.size()));
    item.headerKind = headerKind;
    items_.push_back(std::move(item));
    y_ += (kHeaderHeight + kHeaderAfter) * scale_;
}

void SideRowBuilder::AddSideRow(int32_t section, const std::wstring& icon, const std::wstring& label) {
    SideItem item;
    item.section = section;
    item.icon = icon;
    item.label = label;
    item.rect = {kRowLeft * scale_, y_, (kRowLeft + kRowWidth) * scale_, y_ + kRowHeight * scale_};
    item.hitId = SideRowHitId(static_cast<int32_t>(items_.size()));
    items_.push_back(std::move(item));
    y_ += kRowHeight * scale_;
}

void SideRowBuilder::WalkFolderSideRows(const std::wstring& key, int32_t depth) {
    auto found = view_.folderTree.find(key);
    if (found == view_.folderTree.end()) return;
    const FolderNode& node = found->second;
    // Folder rows show the leaf name; a drive root shows itself.
    AddSideRow(LibrarySection::Folder, L"\xE8B7", PathLeafName(node.path));
    SideItem& row = items_.back();
    row.path = node.path;
    row.depth = depth;
    row.hasChildren = !node.children.empty();
    row.count = node.count;
    // Children are walked only when the node has some and its lower-cased key is in view.expanded;
    // depth grows by one per level and drives the indent.
    if (!row.hasChildren || !view_.expanded.count(key)) return;
    row.expanded = true;
    // The node is copied: walking appends rows, never nodes, but keep the loop independent of it.
    const std::vector<std::wstring> children = node.children;
    for (const std::wstring& child : children) WalkFolderSideRows(child, depth + 1);
}

std::vector<SideItem> SideRowBuilder::Finish() {
    // sideScroll is added back so the height is in content terms. Example: scale 1 with one header
    // and five rows ends y_ at 198 minus sideScroll, giving a height of 198 + 16 = 214.
    view_.sideContentHeight = y_ + view_.sideScroll + kBottomMargin * scale_;
    return std::move(items_);
}

std::vector<SideItem> SideItems(LibraryView& view, const std::vector<CatalogContent::Album>& albums,
                                const std::vector<std::wstring>& libraryFolders, float scale) {
    SideRowBuilder rows(view, scale);
    rows.AddSideHeader(TextBoxText(kSidePhotosHeader), 0);
    rows.AddSideRow(LibrarySection::All, L"\xE8B9", TextBoxText(kSideLibrary));
    rows.AddSideRow(LibrarySection::Favorites, L"\xEB51", TextBoxText(kSideFavorites));
    rows.AddSideRow(LibrarySection::Hidden, L"\xED1A", TextBoxText(kSideHidden));
    rows.AddSideRow(LibrarySection::Similar, L"\xE8C8", TextBoxText(kSideSimilar));
    rows.AddSideRow(kImportRow, L"\xE896", TextBoxText(kSideImport));
    rows.AddSideHeader(TextBoxText(kSideAlbumsHeader), 1);
    for (size_t i = 0; i < albums.size(); ++i) {
        // AlbumSection returns -1 once the index would overflow int32, and the album rows stop
        // there.
        const int32_t section = AlbumSection(static_cast<int32_t>(i));
        if (section < 0) break;
        rows.AddSideRow(section, L"\xE8F1", albums[i].name);
    }
    rows.AddSideHeader(TextBoxText(kSideFoldersHeader), 2);
    for (const std::wstring& folder : libraryFolders) {
        const std::wstring trimmed = TrimPathSeparators(folder);
        const std::wstring key = ToLowerPath(trimmed);
        // A library folder without photos is listed all the same, with 0.
        auto [node, added] = view.folderTree.try_emplace(key);
        // try_emplace leaves an existing node, with its count and children, untouched; only a new
        // node gets its path.
        if (added) node->second.path = trimmed;
        rows.WalkFolderSideRows(key, 0);
    }
    return rows.Finish();
}

std::vector<SideItem> SideItems(double) {
    return SideItems(TheLibraryView(), TheCatalog().albums, TheLibraryIndex().Folders(), CurrentUiHost().scale);
}

bool FolderLeafLess(const LibraryView& view, const std::wstring& a, const std::wstring& b) {
    auto leaf = [&](const std::wstring& key) {
        auto found = view.folderTree.find(key);
        return PathLeafName(found != view.folderTree.end() ? found->second.path : key);
    };
    // StrCmpLogicalW compares digit runs as numbers, so a folder named 2 sorts before one named
    // 10.
    return StrCmpLogicalW(leaf(a).c_str(), leaf(b).c_str()) < 0;
}

void BuildFolderTree(LibraryView& view, const std::vector<PhotoEntry>& photos,
                     const std::vector<std::wstring>& libraryFolders) {
    view.folderTree.clear();
    struct Root {
        std::wstring prefix;  // lower-cased, ending in '\'
        std::wstring path;    // trimmed, case kept
    };
    std::vector<Root> roots;
    for (const std::wstring& folder : libraryFolders) {
        const std::wstring trimmed = TrimPathSeparators(folder);
        if (trimmed.empty()) continue;
        const std::wstring key = ToLowerPath(trimmed);
        // Each library folder gets a node keyed by its lower-cased trimmed path, even when it
        // holds no photos.
        view.folderTree[key].path = trimmed;
        roots.push_back({FolderPrefixKey(trimmed), trimmed});
    }
    // The outermost of two nested library folders takes the photos.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Root& a, const Root& b) { return a.prefix.size() < b.prefix.size(); });

    std::map<std::wstring, std::vector<std::wstring>> children;
    for (const PhotoEntry& photo : photos) {
        const std::wstring lower = ToLowerPath(photo.path);
        const Root* root = nullptr;
        // The roots are sorted by prefix length, so the first match is the outermost library
        // folder.
        for (const Root& candidate : roots) {
            if (lower.compare(0, candidate.prefix.size(), candidate.prefix) == 0) {
                root = &candidate;
                break;
            }
        }
        // Photos outside every library folder stay out of the tree.
        if (!root) continue;
        const size_t slash = photo.path.find_last_of(L'\\');
        std::wstring d = slash == std::wstring::npos ? std::wstring() : photo.path.substr(0, slash);
        // Walks up from the photo's directory to the root, counting the photo in each folder along
        // the way and listing each folder under its parent. Example: root D:\Photos and photo
        // D:\Photos\Trips\Sea\a.jpg count in d:\photos\trips\sea and d:\photos\trips, then once in
        // the root below.
        while (d.size() > root->path.size()) {
            FolderNode& node = view.folderTree[ToLowerPath(d)];
            if (node.path.empty()) node.path = d;
            ++node.count;
            const size_t up = d.find_last_of(L'\\');
            std::wstring p = up == std::wstring::npos ? std::wstring() : d.substr(0, up);
            if (p.size() == 2 && p[1] == L':') p += L'\\';
            // A child key is pushed once per photo, so duplicates pile up here until the loop
            // below removes them.
            children[ToLowerPath(p)].push_back(ToLowerPath(d));
            d = std::move(p);
        }
        ++view.folderTree[ToLowerPath(root->path)].count;
    }
    for (auto& [parent, keys] : children) {
        // sort and unique drop the duplicate keys; the stable sort by leaf name then orders
        // siblings naturally, with ties left in key order.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const std::wstring& a, const std::wstring& b) { return FolderLeafLess(view, a, b); });
        view.folderTree[parent].children = std::move(keys);
    }
}

float SideItemContentLeft(const SideItem& item, float scale) {
    float left = item.rect.left + 8 * scale;
    // Folder rows indent by kIndent per depth level on top of the common 8 DIP inset.
    if (item.section == LibrarySection::Folder) left += kIndent * scale * item.depth;
    return left;
}

TileRect SideRowEndButtonRect(const SideItem& item, float scale) {
    // The end button is 22 DIP wide at the row's right edge and reaches 2 DIP above and below the
    // row; SideRowButtonRect places a same-sized button 2 DIP to its left.
    return {item.rect.right - 26 * scale, item.rect.top - 2 * scale, item.rect.right - 4 * scale,
            item.rect.bottom + 2 * scale};
}

TileRect SideRowButtonRect(const SideItem& item, float scale) {
    return {item.rect.right - 50 * scale, item.rect.top - 2 * scale, item.rect.right - 28 * scale,
            item.rect.bottom + 2 * scale};
}

std::wstring SectionScrollKey(int32_t section, const std::wstring& folder) {
    // Keys look like "3|" for a section and "200|d:\photos" for a folder, so each folder remembers
    // its own top tile.
    std::wstring key = std::to_wstring(section) + L"|";
    if (section == LibrarySection::Folder) key += ToLowerPath(TrimPathSeparators(folder));
    return key;
}

bool SwitchLibrarySection(LibraryView& view, int32_t section, const std::wstring& folder, float scale, double nowMs) {
    // Choosing the current non-folder section, or the same folder ignoring case, changes nothing
    // and returns false.
    if (section != LibrarySection::Folder && section == view.section) return false;
    if (section == LibrarySection::Folder && view.section == LibrarySection::Folder &&
        ToLowerPath(folder) == ToLowerPath(view.folder))
        return false;
    // The top tile is saved only when no pendingTop is still waiting, so a position not yet
    // applied is not replaced by the current scroll.
    if (!view.tiles.empty() && view.pendingTop.empty()) {
        std::wstring top = TopVisibleTilePath(view, scale);
        if (!top.empty()) view.sectionScroll[SectionScrollKey(view.section, view.folder)] = std::move(top);
    }
    view.section = section;
    view.folder = section == LibrarySection::Folder ? folder : std::wstring();
    auto remembered = view.sectionScroll.find(SectionScrollKey(section, view.folder));
    // pendingTop names the tile to bring back to the top after the rebuild; it is empty when this
    // key has no remembered tile.
    view.pendingTop = remembered != view.sectionScroll.end() ? remembered->second : std::wstring();
    view.focus = -1;
    view.resetScroll = true;
    view.contentChangedAt = nowMs;
    return true;
}

void SelectLibrarySection(int32_t section, const std::wstring& folder) {
    // Only a real switch rebuilds the tiles and starts the animation timer.
    if (!SwitchLibrarySection(TheLibraryView(), section, folder, CurrentUiHost().scale, NowMs())) return;
    RebuildLibraryView();
    StartAnimationTimer();
    InvalidateMain();
}

void ExpandFolderAncestors(LibraryView& view, const std::wstring& folder) {
    std::wstring current = folder;
    while (!current.empty()) {
        view.expanded.insert(ToLowerPath(current));
        // Either separator splits the path, and the walk stops at a separator at position 2 or
        // earlier. Example: D:\Photos\Sea marks d:\photos\sea and d:\photos expanded, but not the
        // drive root.
        const size_t separator = current.find_last_of(L"\\/");
        if (separator == std::wstring::npos || separator <= 2) break;
        current.resize(separator);
    }
}

void ExpandFolderPath(const std::wstring& folder) {
    // An empty folder does nothing: it neither expands nor switches sections.
    if (folder.empty()) return;
    ExpandFolderAncestors(TheLibraryView(), folder);
    SelectLibrarySection(LibrarySection::Folder, folder);
}
