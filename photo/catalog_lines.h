// What catalog.txt holds and its lines, without the file: one TAB-separated
// line per fact, "setup", "importroot", "folder", "exclude", "fav", "hide",
// "album" and "in" (album member) in that order when written; unknown keys and
// lines without a value are skipped when read. Plain C++: the lines are
// whatever the file held.
#pragma once

#include <set>
#include <string>
#include <vector>

struct CatalogContent {
    struct Album {
        std::wstring name;                  // compared exactly
        std::vector<std::wstring> members;  // photo paths as given, insertion order
    };

    // Marks are keyed by ToLowerPath; the sets' order is the file's order.
    std::set<std::wstring> favorites;
    std::set<std::wstring> hidden;
    std::set<std::wstring> excluded;
    bool setupDone = false;
    std::wstring importRoot;
    std::vector<Album> albums;          // creation order
    std::vector<std::wstring> folders;  // library folders, file order, case kept

    // Null when no album has exactly this name. Pointers and references to albums
    // are invalidated by creating or deleting an album.
    Album* FindAlbum(const std::wstring& name);
    // Does not save.
    Album& GetOrCreateAlbum(const std::wstring& name);
};

// The lines in write order.
std::vector<std::wstring> CatalogLines(const CatalogContent& content);
// The content of the lines; library folders alone also count as set up.
CatalogContent CatalogFromLines(const std::vector<std::wstring>& lines);
