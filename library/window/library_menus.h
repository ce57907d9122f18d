// The library's six context menus: the selected tiles, an album row, a folder
// row, empty grid space, the options button and the star filter. Each is built
// afresh from the view and the catalog whenever it opens; values the actions
// need from that moment (paths, names, lists) are copied into them, everything
// else is read when the item runs. The builders are pure functions of their
// arguments so tests read the rows; Show* hand them to the card menus.
// UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/card_menu.h"
#include "library/window/library_actions.h"
#include "photo/catalog.h"
#include "photo/photo_entry.h"

void AddMenuItem(std::vector<CardMenuItem>& items, const std::wstring& label, const std::wstring& hint,
                 std::function<void()> action, bool enabled);
void AddCheckMenuItem(std::vector<CardMenuItem>& items, const std::wstring& label, const std::wstring& hint,
                      std::function<void()> action, bool check);

std::vector<CardMenuItem> BuildTileMenu(const LibraryView& view, const Catalog& catalog, bool hasCopiedEdits);
// list: the album's photos for its slideshow, taken when the menu opens.
std::vector<CardMenuItem> BuildAlbumMenu(const Catalog& catalog, int32_t albumIndex, std::vector<PhotoEntry> list);
std::vector<CardMenuItem> BuildFolderMenu(const Catalog& catalog, const std::wstring& folder, bool isRoot,
                                          std::vector<PhotoEntry> list);
std::vector<CardMenuItem> BuildBlankMenu();
std::vector<CardMenuItem> BuildOptionsMenu(bool colorManagement, bool autoUpdate);
// Its actions change actions.view and rebuild through actions.
std::vector<CardMenuItem> BuildRatingFilterMenu(const LibraryActions& actions);

void ShowTileMenu(POINT point);
void ShowAlbumMenu(int32_t albumIndex, POINT point);
void ShowFolderMenu(const std::wstring& folder, bool isRoot, POINT point);
void ShowBlankMenu(POINT point);
void ShowOptionsMenu(POINT point);
void ShowRatingFilterMenu(POINT point);

// The focused tile in the viewer with the info panel shown.
void ShowFocusedTileInfo();
