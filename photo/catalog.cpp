/*
 * Keeps the process's one catalog and photo hooks as function-local statics, and ties
 * CatalogContent to catalog.txt. Load clears the content and reads the file, setting readFailed
 * when the file cannot be read; Save then refuses to write until a later load succeeds. Marks are
 * keyed by lower-cased paths. Album edits snapshot the content first, and SaveOrUndo restores it
 * when the write fails, so memory matches the file. Only a successful write requests a record scan
 * from the photo hooks.
 */
#include "photo/catalog.h"

#include <algorithm>

#include "base/path.h"
#include "photo/data_dirs.h"
#include "photo/photo_hooks.h"
#include "photo/text_store.h"

std::wstring CatalogPath() {
    std::wstring dir = RoamingDataDir();
    // With no data folder the path is empty, so Load leaves the catalog empty and Save returns
    // false.
    return dir.empty() ? std::wstring() : dir + L"\\catalog.txt";
}

PhotoHooks& ThePhotoHooks() {
    static PhotoHooks hooks;
    return hooks;
}

Catalog& TheCatalog() {
    static Catalog catalog;
    return catalog;
}

void Catalog::Load() {
    // The content is cleared first, so a missing or unreadable file leaves an empty catalog; only
    // a Read status fills it.
    FromLines({});
    readFailed = false;
    std::wstring path = CatalogPath();
    if (path.empty()) return;
    TextFileLines file = ReadTextLines(path);
    // Only Unreadable counts as failed; any other status that is not Read leaves the catalog empty
    // with readFailed false.
    readFailed = file.status == TextReadStatus::Unreadable;
    if (file.status == TextReadStatus::Read) FromLines(file.lines);
}

bool Catalog::Save() {
    // Reset first, so saveError stays 0 when Save stops before it writes.
    saveError = 0;
    if (readFailed) return false;
    std::wstring path = CatalogPath();
    if (path.empty()) return false;
    if (!WriteTextLines(path, ToLines(), &saveError)) return false;
    ThePhotoHooks().requestRecordScan();
    return true;
}

bool Catalog::IsFavorite(const std::wstring& path) const {
    return favorites.count(ToLowerPath(path)) != 0;
}

bool Catalog::IsHidden(const std::wstring& path) const {
    return hidden.count(ToLowerPath(path)) != 0;
}

bool Catalog::IsMarked(const std::wstring& path) const {
    std::wstring lower = ToLowerPath(path);
    // The mark sets are checked first; album members are then lowered one by one, so the cost
    // grows with the total member count.
    if (favorites.count(lower) || hidden.count(lower)) return true;
    for (const Album& album : albums) {
        for (const std::wstring& member : album.members) {
            if (ToLowerPath(member) == lower) return true;
        }
    }
    return false;
}

void Catalog::SetFavorite(const std::wstring& path, bool on, bool save) {
    if (on) {
        favorites.insert(ToLowerPath(path));
    } else {
        favorites.erase(ToLowerPath(path));
    }
    // With save false the change stays only in memory until a later Save; the result of Save is
    // not passed back.
    if (save) Save();
}

void Catalog::SetHidden(const std::wstring& path, bool on, bool save) {
    if (on) {
        hidden.insert(ToLowerPath(path));
    } else {
        hidden.erase(ToLowerPath(path));
    }
    if (save) Save();
}

bool Catalog::SaveOrUndo(const CatalogContent& before) {
    if (Save()) return true;
    // Only the CatalogContent base is restored; readFailed and saveError keep their values.
    CatalogContent::operator=(before);
    return false;
}

Catalog::AlbumChange Catalog::AddPathsToAlbum(const std::wstring& name, const std::vector<std::wstring>& paths) {
    // The snapshot is taken before GetOrCreateAlbum, so a new album that could not be saved is
    // removed again.
    const CatalogContent before = *this;
    Album& album = GetOrCreateAlbum(name);
    std::set<std::wstring> present;
    for (const std::wstring& member : album.members) present.insert(ToLowerPath(member));
    AlbumChange change;
    for (const std::wstring& path : paths) {
        // present holds the existing members and the added paths, lower-cased, so repeats within
        // paths are added once: ["A.jpg","a.JPG"] into an empty album adds one member, count 1.
        if (present.insert(ToLowerPath(path)).second) {
            album.members.push_back(path);
            ++change.count;
        }
    }
    // Saves even when nothing was added.
    change.saved = SaveOrUndo(before);
    return change;
}

Catalog::AlbumChange Catalog::RemovePathsFromAlbum(const std::wstring& name,
                                                   const std::vector<std::wstring>& paths) {
    Album* album = FindAlbum(name);
    // A missing album reports 0 removed and saved, without writing the file.
    if (!album) return {0, true};
    const CatalogContent before = *this;
    std::set<std::wstring> gone;
    for (const std::wstring& path : paths) gone.insert(ToLowerPath(path));
    size_t count = album->members.size();
    std::erase_if(album->members,
                  [&](const std::wstring& member) { return gone.count(ToLowerPath(member)) != 0; });
    AlbumChange change;
    // Members before minus members after: 5 members with 2 matches gives a count of 2.
    change.count = static_cast<int32_t>(count - album->members.size());
    change.saved = SaveOrUndo(before);
    return change;
}

Catalog::RenameResult Catalog::RenameAlbum(const std::wstring& oldName, const std::wstring& newName) {
    Album* album = FindAlbum(oldName);
    // A missing old name is reported as NameTaken.
    if (!album) return RenameResult::NameTaken;
    // Renaming to the same name skips the taken check and still saves.
    if (oldName != newName && FindAlbum(newName)) return RenameResult::NameTaken;
    album->name = newName;
    if (Save()) return RenameResult::Renamed;
    // Only the name is put back on a failed save; SaveOrUndo is not used here.
    album->name = oldName;
    return RenameResult::NotSaved;
}

bool Catalog::DeleteAlbum(const std::wstring& name) {
    const CatalogContent before = *this;
    // Erases every album of that name, and saves even when none matched.
    std::erase_if(albums, [&](const Album& album) { return album.name == name; });
    return SaveOrUndo(before);
}

bool Catalog::RenamePath(const std::wstring& oldPath, const std::wstring& newPath) {
    std::wstring oldLower = ToLowerPath(oldPath);
    std::wstring newLower = ToLowerPath(newPath);
    // A rename that changes only the case returns false and leaves the marks and albums untouched.
    if (oldLower == newLower) return false;
    bool changed = false;
    for (std::set<std::wstring>* marks : {&favorites, &hidden}) {
        // A mark on the old path moves to the new lower-cased key in both favorites and hidden.
        if (marks->erase(oldLower)) {
            marks->insert(newLower);
            changed = true;
        }
    }
    for (Album& album : albums) {
        // holdsNew keeps at most one member under the new path. If the album already holds the new
        // path, old-path members are simply dropped. Otherwise the first old-path member becomes
        // newPath as given, and any further old-path duplicates are dropped.
        bool holdsNew = std::any_of(album.members.begin(), album.members.end(),
                                    [&](const std::wstring& m) { return ToLowerPath(m) == newLower; });
        std::vector<std::wstring> kept;
        kept.reserve(album.members.size());
        for (std::wstring& member : album.members) {
            if (ToLowerPath(member) != oldLower) {
                kept.push_back(std::move(member));
                continue;
            }
            changed = true;
            if (holdsNew) continue;  // already in the album under its new path
            kept.push_back(newPath);
            holdsNew = true;
        }
        album.members = std::move(kept);
    }
    return changed;
}

void Catalog::CollectMarkedPaths(std::set<std::wstring>& paths) const {
    // Favourites and hidden are already lower-cased; album members are lowered here.
    paths.insert(favorites.begin(), favorites.end());
    paths.insert(hidden.begin(), hidden.end());
    for (const Album& album : albums) {
        for (const std::wstring& member : album.members) paths.insert(ToLowerPath(member));
    }
}
