// The viewer's photo list: built from a folder listing or a library selection
// with RAW+JPEG pairing, sorted by name or file time, given ratings and labels
// from sidecars, narrowed by the list filter, and rebuilt when the filter or the
// sort changes. Also the small list and path helpers other parts use.
// UI thread only. The file system, folder listing, sidecars and favourites come
// in through PhotoListSources, the viewer's part through PhotoListView, so the
// list logic runs in tests with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "photo/photo_entry.h"

// ---- sources -------------------------------------------------------------

struct SidecarMarks {
    int32_t rating = 0;
    std::wstring label;
    bool found = false;
};
// Marks of one photo (its sidecar owner path) within a scanned folder.
using SidecarLookup = std::function<SidecarMarks(const std::wstring& ownerPath)>;
// Scans one folder's sidecars; an empty lookup when the folder has none.
using SidecarScanner = std::function<SidecarLookup(const std::wstring& folder)>;

struct PhotoListSources {
    // Full paths of the folder's supported images in natural name order.
    std::function<std::vector<std::wstring>(const std::wstring& folder)> listFolder;
    // Last-write time as a FILETIME value; 0 when it cannot be read.
    std::function<uint64_t(const std::wstring& path)> lastWriteTime;
    std::function<bool(const std::wstring& path)> exists;
    SidecarScanner scanSidecars;
    std::function<bool(const std::wstring& path)> isFavorite;
};

// The real file system and stores (photo_list_sources.cpp).
PhotoListSources SystemPhotoListSources();
// The sources the list commands use; tests swap them.
PhotoListSources& ListSources();

// What the list commands need of the viewer; the viewer registers it at start-up.
// Unregistered, there is no watched folder, no library list and nothing to show.
struct PhotoListView {
    std::function<std::wstring()> watchedFolder;     // folder of the watched listing, or empty
    std::function<bool()> listFromLibrary;           // the shown list came from the library
    std::function<const std::vector<PhotoEntry>&()> photos;
    std::function<int()> current;
    // Installs a rebuilt list and shows the photo at the index.
    std::function<void(std::vector<PhotoEntry> list, int index)> selectAfterRebuild;
    std::function<void(const std::wstring& text)> showToast;
};
PhotoListView& ListView();

// List state beside the settings of PhotoListSettings(); never saved.
struct PhotoListState {
    int listFilter = 0;                          // 0..8, see FilterLabel
    std::vector<PhotoEntry> librarySourceList;   // the entries the library last handed over
};
PhotoListState& ListState();

// ---- building ------------------------------------------------------------

// Entries in input order. With pair on, RAW files of a stem join the group's
// first JPEG as companions and leave the list.
std::vector<PhotoEntry> BuildPhotoList(const std::vector<std::wstring>& paths, bool pair);
// Stable sort by last-write time, oldest first (unreadable times first); the
// entries unchanged when byTime is off.
std::vector<PhotoEntry> SortPhotoList(std::vector<PhotoEntry> entries, bool byTime);
std::vector<PhotoEntry> SortPhotoListBy(std::vector<PhotoEntry> entries,
                                        const std::function<uint64_t(const std::wstring&)>& lastWriteTime);
// Ratings and labels from the sidecars; each folder is scanned once.
void ApplySidecarMarks(std::vector<PhotoEntry>& entries, const SidecarScanner& scan);

// How one list is built.
struct PhotoListRecipe {
    bool pair = true;
    bool byTime = false;
    int filter = 0;
};
std::vector<PhotoEntry> BuildFolderListWith(const std::wstring& folder, const PhotoListRecipe& recipe,
                                            const PhotoListSources& sources);
// From a library selection: entries whose file went away are dropped, their
// surviving companions become photos of their own.
std::vector<PhotoEntry> RebuildFromLibrary(const std::vector<PhotoEntry>& source, const PhotoListRecipe& recipe,
                                           const PhotoListSources& sources);

// The finished, filtered list of one folder with the current settings.
std::vector<PhotoEntry> BuildFolderList(const std::wstring& folder);
// The list rebuilt from its source (watched folder, else the library's list)
// with the current sort and the given or current filter; may be empty.
std::vector<PhotoEntry> RebuildListFor(int filter);
std::vector<PhotoEntry> RebuildList();

// ---- filter and sort commands -------------------------------------------

inline constexpr int kListFilterCount = 9;
bool ListFilterKeeps(int filter, const PhotoEntry& entry, const std::function<bool(const std::wstring&)>& isFavorite);
std::vector<PhotoEntry> ApplyListFilter(std::vector<PhotoEntry> entries, int filter,
                                        const std::function<bool(const std::wstring&)>& isFavorite);
// Translated label of a filter value; empty outside 0..8.
std::wstring FilterLabel(int value);

// Where the user lands in a rebuilt list: the same photo, else the first
// survivor after it, else the nearest before it, else 0.
int IndexAfterRebuild(const std::vector<PhotoEntry>& oldList, int oldCurrent, const std::vector<PhotoEntry>& newList);

struct ListFilterPlan {
    enum class Outcome { Unchanged, Refused, Applied } outcome = Outcome::Unchanged;
    std::vector<PhotoEntry> list;
    int index = -1;
    std::wstring toast;
};
// rebuild(filter) yields the list that filter would give.
ListFilterPlan PlanListFilter(int value, int currentFilter, const std::vector<PhotoEntry>& shown, int current,
                              const std::function<std::vector<PhotoEntry>(int)>& rebuild);
// Cmd 58..66: applies the plan through ListView(); a filter that leaves
// nothing is refused and listFilter stays.
void SetListFilter(int value);

struct SortPlan {
    bool changed = false;
    std::vector<PhotoEntry> list;
    int index = -1;
    bool insertedCurrent = false;  // the shown photo was missing and was put first
    std::wstring toast;
};
// The list after switching the sort: by time re-sorts the shown list, by name
// rebuilds it (rebuildByName) to get the listing's order back. The viewer
// installs it (re-keying its strip bitmaps and the decode pool).
SortPlan PlanSortByTime(bool byTime, bool currentlyByTime, const std::vector<PhotoEntry>& shown, int current,
                        const std::function<uint64_t(const std::wstring&)>& lastWriteTime,
                        const std::function<std::vector<PhotoEntry>()>& rebuildByName);

// ---- list and path helpers ----------------------------------------------

// The first companion with a RAW extension, else the entry's path: the file
// whose sidecar holds the entry's marks.
std::wstring RawCompanion(const PhotoEntry& entry);
// First entry whose path equals the path, A–Z folded; -1 when empty or absent.
int IndexOfPath(const std::vector<PhotoEntry>& list, const std::wstring& path);
// First entry that has the path among its companions (never its own path).
int IndexOfEntryContaining(const std::vector<PhotoEntry>& list, const std::wstring& path);
std::vector<std::wstring> PhotoListPaths(const std::vector<PhotoEntry>& list);
// A–Z become a–z, every other UTF-16 unit stays.
std::wstring ToLowerCopy(std::wstring text);
// "D:\Photos\" → "D:\Photos", "D:" → "D:\", "D:\" stays.
std::wstring NormalizeDriveRoot(std::wstring path);
// The path equals the folder or lies below it, letter case ignored.
bool IsPathUnderFolder(const std::wstring& folder, const std::wstring& path);
