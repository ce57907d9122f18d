// The commands that change what the library holds: removing a library folder,
// excluding and restoring subfolders, adding a folder through the system
// picker and applying the manage-folders dialog. Each saves the catalog, has
// the index rescan, leaves a Folder section whose folder left the library and
// reports with a toast; a save that fails undoes the change and says so
// instead. No photo file is ever touched. Each command has a form
// over LibraryActions (tests) and one over the process's catalog and view.
// UI thread only.
#pragma once

#include <string>

#include "library/window/library_actions.h"

// ToLowerPath(TrimPathSeparators(path)): how library and excluded folders compare.
std::wstring LibraryFolderKey(const std::wstring& path);
// Key b lies strictly beneath key a.
bool FolderKeyUnder(const std::wstring& a, const std::wstring& b);

void ConfirmRemoveRoot(const LibraryActions& actions, const std::wstring& folder);
void ConfirmExcludeSubfolder(const LibraryActions& actions, const std::wstring& folder);
void RemoveLibraryRoot(const LibraryActions& actions, const std::wstring& folder);
void ExcludeLibrarySubfolder(const LibraryActions& actions, const std::wstring& folder);
void RestoreExcludedSubfolders(const LibraryActions& actions, const std::wstring& key);
void AddLibraryFolder(const LibraryActions& actions);
void ApplyFolderDialog(const LibraryActions& actions);

// The same on the process's catalog and library view.
void ConfirmRemoveRoot(const std::wstring& folder);
void ConfirmExcludeSubfolder(const std::wstring& folder);
void RemoveLibraryRoot(const std::wstring& folder);
void ExcludeLibrarySubfolder(const std::wstring& folder);
void RestoreExcludedSubfolders(const std::wstring& key);
void AddLibraryFolder();
void ApplyFolderDialog();
