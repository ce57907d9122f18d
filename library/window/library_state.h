// library-state.txt in the roaming data folder: where the user was in the
// library (section, grouping, tile size, top and focused photo, expanded
// folders), read when the library opens first in a process and written when
// the main window goes away. The text itself is library_state_text.h.
#pragma once

#include <string>
#include <vector>

#include "library/window/library_view.h"

// The override folder's file when QE_DATADIR is set, else the roaming
// application-data folder's "Velisk\library-state.txt" (not created here);
// empty when the known folder cannot be had.
std::wstring LibraryStatePath();

// Reads the file at path into the view; a missing or unreadable file changes nothing.
void LoadLibraryStateFrom(LibraryView& view, const std::wstring& path, const std::vector<std::wstring>& albumNames,
                          const std::vector<std::wstring>& libraryFolders);
// Writes the view's state through path + ".tmp"; on failure the old file stays.
bool SaveLibraryStateTo(const LibraryView& view, const std::wstring& path,
                        const std::vector<CatalogContent::Album>& albums, float scale);

// The first ShowLibrary reads it, with the catalog's albums and library folders.
void LoadLibraryState();
// At shutdown; nothing unless the library was opened in this process.
void SaveLibraryState();
