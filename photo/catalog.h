// The catalog: favourite and hidden photos, albums, library folders, excluded
// folders, the import folder and whether the library was set up, kept in
// catalog.txt in the roaming data folder. One process-wide object, UI thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// RoamingDataDir() + "\catalog.txt", empty when there is no data folder.
std::wstring CatalogPath();

class Catalog {
public:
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
    // catalog.txt exists but could not be read: nothing is written until the
    // next successful load, so the file is never replaced by what was not read.
    bool readFailed = false;

    // Replaces the whole content from catalog.txt.
    void Load();
    // Writes catalog.txt safely; true when the file was replaced. Tells the file
    // tracker that the marked photos may have changed.
    bool Save();

    bool IsFavorite(const std::wstring& path) const;
    bool IsHidden(const std::wstring& path) const;
    // Favourite, hidden or a member of some album.
    bool IsMarked(const std::wstring& path) const;
    void SetFavorite(const std::wstring& path, bool on, bool save);
    void SetHidden(const std::wstring& path, bool on, bool save);

    // Null when no album has exactly this name. Pointers and references to albums
    // are invalidated by creating or deleting an album.
    Album* FindAlbum(const std::wstring& name);
    // Does not save.
    Album& GetOrCreateAlbum(const std::wstring& name);
    // Adds the paths not yet in the album (compared lower-cased), keeping their
    // case; always saves; returns how many were added.
    int32_t AddPathsToAlbum(const std::wstring& name, const std::vector<std::wstring>& paths);
    // 0 without saving when the album does not exist; else removes the matching
    // members (compared lower-cased), saves and returns how many went.
    int32_t RemovePathsFromAlbum(const std::wstring& name, const std::vector<std::wstring>& paths);
    // False when the old name is unknown or the new name is taken by another album.
    bool RenameAlbum(const std::wstring& oldName, const std::wstring& newName);
    // Removes every album of that name; always saves.
    void DeleteAlbum(const std::wstring& name);

    // Carries the marks and album memberships of a photo moved outside the program
    // to its new path; true when anything changed. Does not save.
    bool RenamePath(const std::wstring& oldPath, const std::wstring& newPath);
    // Adds the lower-cased paths of every favourite, hidden photo and album member.
    void CollectMarkedPaths(std::set<std::wstring>& paths) const;

    // The file's lines in write order, and the content taken from lines (pure).
    std::vector<std::wstring> ToLines() const;
    void FromLines(const std::vector<std::wstring>& lines);
};

// The one catalog of the process.
Catalog& TheCatalog();
