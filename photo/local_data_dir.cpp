/*
 * Picks the override folder or the local application-data subfolder, creating it on each call and
 * returning the path even when creation fails.
 */
#include "photo/local_data_dir.h"

#include <windows.h>
#include <knownfolders.h>

#include "photo/data_dirs.h"

std::wstring LocalDataDir() {
    std::wstring dir = CopyDataDirOverride();
    if (dir.empty()) {
        dir = KnownFolderPath(FOLDERID_LocalAppData);
        if (dir.empty()) return {};
        dir += L"\\Velisk";
    }
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}
