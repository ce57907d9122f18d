// The library's album commands: adding the selected photos to an album (an
// existing one or a new one named in a card), creating an empty album,
// renaming, deleting and removing the selection from the album shown. An album
// is only a list of paths in the catalog; no photo is ever moved or copied.
// A change catalog.txt does not take is undone and reported as not saved.
// Each command has a form over LibraryActions (tests) and one over the process's
// catalog and view (menus and buttons). UI thread only.
#pragma once

#include <string>
#include <vector>

#include "library/window/library_actions.h"

// The proposal for a new album's name: the default name, numbered when taken.
std::wstring NewAlbumProposal(CatalogContent& catalog);

void LibAddToAlbum(const LibraryActions& actions, const std::wstring& name);
void NewAlbumNameConfirmed(const LibraryActions& actions, const std::vector<std::wstring>& paths,
                           const std::wstring& text);
void AddPathsToAlbum(const LibraryActions& actions, const std::vector<std::wstring>& paths, const std::wstring& name);
void NewEmptyAlbum(const LibraryActions& actions);
void CreateEmptyAlbum(const LibraryActions& actions, const std::wstring& name);
void AskRenameAlbum(const LibraryActions& actions, const std::wstring& name);
void RenameAlbumConfirmed(const LibraryActions& actions, const std::wstring& name, const std::wstring& text);
void ConfirmDeleteAlbum(const LibraryActions& actions, const std::wstring& name);
void DeleteAlbumConfirmed(const LibraryActions& actions, const std::wstring& name);
void RemoveSelectionFromAlbum(const LibraryActions& actions);

// The same on the process's catalog and library view.
void LibAddToAlbum(const std::wstring& name);
void AddPathsToAlbum(const std::vector<std::wstring>& paths, const std::wstring& name);
void NewEmptyAlbum();
void CreateEmptyAlbum(const std::wstring& name);
void AskRenameAlbum(const std::wstring& name);
void ConfirmDeleteAlbum(const std::wstring& name);
void DeleteAlbumConfirmed(const std::wstring& name);
void RemoveSelectionFromAlbum();
