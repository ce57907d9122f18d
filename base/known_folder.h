// The path of a shell known folder (Pictures, Desktop, the user's program files,
// ...). Kept apart from the data folders so the installer can compile it in alone.
#pragma once

#include <windows.h>

#include <string>

// The known folder's path, empty when the system cannot give it.
std::wstring KnownFolderPath(const GUID& folderId);
