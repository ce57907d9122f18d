// One folder's photos, by supported extension, in the shell's natural name
// order (IMG_2 before IMG_10). Where every folder's photo list begins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Full paths of the folder's supported photos, sorted naturally. Subfolders are
// skipped; hidden and system files are kept. A missing or unreadable folder
// gives an empty list. An empty folder lists the current folder, bare names.
std::vector<std::wstring> ListImagesInFolder(const std::wstring& folder);

// The folder with exactly one trailing backslash (unchanged when empty).
std::wstring FolderSearchPrefix(const std::wstring& folder);

// The filter of one enumerated entry: not a directory, supported extension.
bool IsListedFolderEntry(const std::wstring& name, uint32_t attributes);

// Ascending by StrCmpLogicalW.
void SortNatural(std::vector<std::wstring>& paths);
