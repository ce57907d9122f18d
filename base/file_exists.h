// Whether something is at a path, asked of the file system without opening it.
#pragma once

#include <string>

// A file or a folder is at the path; false for the empty path.
bool PathExists(const std::wstring& path);
// A folder is at the path.
bool FolderExists(const std::wstring& path);
