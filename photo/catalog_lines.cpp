/*
 * Converts between CatalogContent and the tab-separated lines of catalog.txt, and finds or creates
 * albums by exact name. Reading makes one pass over the lines in file order; writing emits a fixed
 * key order, so a written file reads back to the same content.
 */
#include "photo/catalog_lines.h"

#include "base/path.h"
#include "photo/text_store_bytes.h"

CatalogContent::Album* CatalogContent::FindAlbum(const std::wstring& name) {
    for (Album& album : albums) {
        if (album.name == name) return &album;
    }
    return nullptr;
}

CatalogContent::Album& CatalogContent::GetOrCreateAlbum(const std::wstring& name) {
    if (Album* album = FindAlbum(name)) return *album;
    // A new album is appended with no members, so creation order is file order.
    albums.push_back(Album{name, {}});
    return albums.back();
}

CatalogContent CatalogFromLines(const std::vector<std::wstring>& lines) {
    CatalogContent content;
    for (const std::wstring& line : lines) {
        std::vector<std::wstring> f = SplitTabs(line);
        // Lines with fewer than two fields are skipped, a bare "setup" among them, which is why
        // the writer emits "setup\tdone".
        if (f.size() < 2) continue;
        const std::wstring& key = f[0];
        if (key == L"setup") {
            // The value after "setup" is not checked; any value counts.
            content.setupDone = true;
        } else if (key == L"importroot") {
            content.importRoot = f[1];
        } else if (key == L"folder") {
            content.folders.push_back(f[1]);
        } else if (key == L"exclude") {
            // Excluded, favourite and hidden paths are lower-cased as they are read, so
            // differently cased duplicates in the file collapse into one entry.
            content.excluded.insert(ToLowerPath(f[1]));
        } else if (key == L"fav") {
            content.favorites.insert(ToLowerPath(f[1]));
        } else if (key == L"hide") {
            content.hidden.insert(ToLowerPath(f[1]));
        } else if (key == L"album") {
            // An "album" line creates an empty album, so albums without members survive a round
            // trip. An "in" line creates its album when no "album" line came first.
            content.GetOrCreateAlbum(f[1]);
        } else if (key == L"in" && f.size() >= 3) {
            content.GetOrCreateAlbum(f[1]).members.push_back(f[2]);
        }
    }
    // Any folder line counts as set up, even without a "setup" line.
    if (!content.folders.empty()) content.setupDone = true;
    return content;
}

std::vector<std::wstring> CatalogLines(const CatalogContent& content) {
    std::vector<std::wstring> lines;
    if (content.setupDone) lines.push_back(L"setup\tdone");
    if (!content.importRoot.empty()) lines.push_back(L"importroot\t" + content.importRoot);
    for (const std::wstring& folder : content.folders) lines.push_back(L"folder\t" + folder);
    // The sets are written in their sorted order of lower-cased paths.
    for (const std::wstring& path : content.excluded) lines.push_back(L"exclude\t" + path);
    for (const std::wstring& path : content.favorites) lines.push_back(L"fav\t" + path);
    for (const std::wstring& path : content.hidden) lines.push_back(L"hide\t" + path);
    for (const CatalogContent::Album& album : content.albums) {
        // Each album line comes right before its members, so reading back recreates the albums in
        // the same order with the same members.
        lines.push_back(L"album\t" + album.name);
        for (const std::wstring& member : album.members) {
            lines.push_back(L"in\t" + album.name + L"\t" + member);
        }
    }
    return lines;
}

