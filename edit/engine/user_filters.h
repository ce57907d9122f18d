// Looks the user keeps: recipes saved as filters (kind F) and imported ".cube"
// LUTs (kind L), listed in filters.txt of the roaming data folder, one line
// "<id>\t<L|F>\t<name>\t<recipe text>". The lines, the file's bytes, ids and
// copy names are plain C++ (user_filters_text.cpp); the list and its
// operations, used on the UI thread only, are in user_filters.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/engine/recipe.h"

struct UserFilter {
    std::wstring id;    // unique and never empty; never shown
    std::wstring name;  // passes IsValidFilterName
    bool isLut = false;
    Recipe recipe;      // without geometry and masks; for kind L names the copy in the luts folder
};

// Damaged: the file exists but was not read completely and correctly (or
// there is no data folder). Such a list is never written.
struct FilterList {
    std::vector<UserFilter> filters;
    bool damaged = false;
};

// A recipe with many curve points fits on one line; a longer one was never written.
inline constexpr size_t kMaxFiltersLineUnits = 65535;

// The filters of the file's lines, in order. A line with fewer than three
// TABs, an empty id, an invalid name, a kind-L line without a LUT, or an id
// met before marks the list damaged and is left out; the rest are usable.
FilterList FiltersFromLines(const std::vector<std::wstring>& lines);
// The same over the file's bytes: a line that is not UTF-8, is longer than
// kMaxFiltersLineUnits or holds a CR before its end is left out too and
// makes the list damaged; the readable filters are still listed.
FilterList FiltersFromBytes(std::string_view bytes);
// BOM + UTF-8, one CR LF line per filter. Nothing for a damaged list or a
// filter that would not read back as one line.
std::optional<std::string> FiltersFileBytes(const FilterList& list);

// "<tick>-<n>" with n the counter after incrementing it, drawn again while a
// filter of the list holds that id: after a restart of the system the tick
// count starts over, and a duplicate id would damage the file for good.
std::wstring DrawFilterId(uint64_t tick, uint64_t& counter, const std::vector<UserFilter>& filters);

// The name, without ".cube", an imported LUT is copied under: the source's
// file name up to its last dot, with the characters a file name or a recipe
// cannot hold replaced by "_", "LUT" when nothing printable is left, at most
// 160 characters, and "_" after a stem Windows would open as a device.
std::wstring LutCopyStem(std::wstring_view sourcePath);

// --- the list of the run (UI thread) ---

// The list, read from filters.txt on the first call of the run.
std::vector<UserFilter> LoadUserFilters();
// False when the list is damaged (the list stays as it is for the run).
bool UserFiltersDamaged();
// RoamingDataDir() + "\filters.txt"; empty without a data folder.
std::wstring UserFiltersFilePath();
// Writes the whole list through a temporary file; false when the list is
// damaged, there is no data folder, or the write fails (the file is then unchanged).
bool SaveUserFilters();
// The Win32 error of the last failed write of filters.txt (0 when the last save wrote, or never got to write).
unsigned long UserFiltersSaveError();
// Every change below is saved at once and undone in memory when the save fails.
bool SaveRecipeAsFilter(const std::wstring& name, const Recipe& recipe);
bool RenameUserFilter(const std::wstring& id, const std::wstring& newName);
bool RenameUserFilter(const UserFilter& filter, const std::wstring& newName);
// For kind L also deletes the copy in the luts folder (never the file it was
// imported from); photos and filters naming it then render without the LUT.
bool DeleteUserFilter(const std::wstring& id);
bool DeleteUserFilter(const UserFilter& filter);
// Validates the ".cube" file, copies it byte for byte into the luts folder
// and adds a kind-L filter named after its TITLE (else the copy's stem). On
// failure error holds the message to show.
bool ImportLutAsFilter(const std::wstring& sourcePath, std::wstring& error);
// A new id not held by the list.
std::wstring NewFilterId();
// Forgets the list and its damage, so the next LoadUserFilters reads the file again.
void ResetUserFilters();
