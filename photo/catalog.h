// The catalog: favourite and hidden photos, albums, library folders, excluded
// folders, the import folder and whether the library was set up, kept in
// catalog.txt in the roaming data folder. One process-wide object, UI thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "photo/catalog_lines.h"

// RoamingDataDir() + "\catalog.txt", empty when there is no data folder.
std::wstring CatalogPath();

// The content (catalog_lines.h) with its file and the operations that save it.
class Catalog : public CatalogContent {
public:
    // catalog.txt exists but could not be read: nothing is written until the
    // next successful load, so the file is never replaced by what was not read.
    bool readFailed = false;

    // Replaces the whole content from catalog.txt.
    void Load();
    // Writes catalog.txt safely; true when the file was replaced. Tells the file
    // tracker that the marked photos may have changed.
    bool Save();
    // The Win32 error of the last Save's failed write (0 when it wrote, or never
    // got to write): StoreSaveFailureText says a full disk with it.
    unsigned long saveError = 0;

    bool IsFavorite(const std::wstring& path) const;
    bool IsHidden(const std::wstring& path) const;
    // Favourite, hidden or a member of some album.
    bool IsMarked(const std::wstring& path) const;
    void SetFavorite(const std::wstring& path, bool on, bool save);
    void SetHidden(const std::wstring& path, bool on, bool save);

    // Saves; when catalog.txt could not be replaced the content goes back to
    // `before`, so what is in memory (and shown) is what the file holds. True
    // when saved.
    bool SaveOrUndo(const CatalogContent& before);

    // What an album change did: the members added or removed, and whether
    // catalog.txt took it. A change that could not be saved is undone (count
    // still tells how many it would have been).
    struct AlbumChange {
        int32_t count = 0;
        bool saved = false;
    };
    // Adds the paths not yet in the album (compared lower-cased), keeping their
    // case, creating the album at the end when missing; always saves.
    AlbumChange AddPathsToAlbum(const std::wstring& name, const std::vector<std::wstring>& paths);
    // Nothing (0, saved) when the album does not exist; else removes the
    // matching members (compared lower-cased) and saves.
    AlbumChange RemovePathsFromAlbum(const std::wstring& name, const std::vector<std::wstring>& paths);
    enum class RenameResult {
        Renamed,
        NameTaken,  // also when no album has the old name; nothing changes
        NotSaved,   // the album keeps its old name
    };
    RenameResult RenameAlbum(const std::wstring& oldName, const std::wstring& newName);
    // Removes every album of that name and saves; false (the albums kept) when
    // that could not be saved.
    bool DeleteAlbum(const std::wstring& name);

    // Carries the marks and album memberships of a photo moved outside the program
    // to its new path; true when anything changed. Does not save.
    bool RenamePath(const std::wstring& oldPath, const std::wstring& newPath);
    // Adds the lower-cased paths of every favourite, hidden photo and album member.
    void CollectMarkedPaths(std::set<std::wstring>& paths) const;

    // The file's lines in write order, and the content taken from lines (pure).
    std::vector<std::wstring> ToLines() const { return CatalogLines(*this); }
    void FromLines(const std::vector<std::wstring>& lines) { CatalogContent::operator=(CatalogFromLines(lines)); }
};

// The one catalog of the process.
Catalog& TheCatalog();
