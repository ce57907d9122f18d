// Pieces of a Windows path as text: the file name, the folder, and the key the
// stores compare paths by. '\' and '/' both separate, as they do for the system.
// Text only: no file is looked at, no platform header is needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// '\' or '/'.
bool IsPathSeparator(wchar_t c);
// Index of the last '\' or '/'; npos when the path has neither.
size_t LastSeparator(std::wstring_view path);
// The part after the last separator; the whole path when it has none.
std::wstring FileNameOf(std::wstring_view path);
// The part before the last separator; the whole path when it has none.
std::wstring FolderOf(std::wstring_view path);

// A copy with every UTF-16 unit A-Z replaced by a-z; all other units, non-ASCII
// letters included, stay as they are. Every path key of the stores is this.
std::wstring ToLowerPath(std::wstring_view path);
// True when two paths are the same key under ToLowerPath.
bool SamePathKey(std::wstring_view a, std::wstring_view b);
