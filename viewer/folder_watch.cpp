#include "viewer/folder_watch.h"

#include <windows.h>
#include <shlwapi.h>
#include <winioctl.h>

#include "app/unique_handle.h"

// The watcher thread is not built yet.
void StopFolderWatch() {}
void OnFolderRefresh() {}

std::wstring DriveDeviceOfPath(const std::wstring& path) {
    wchar_t root[1040] = {};
    path.copy(root, 1039);  // longer paths are cut: only the root matters
    if (!PathStripToRootW(root)) return {};
    if (wcslen(root) < 2 || root[1] != L':') return {};
    return std::wstring(L"\\\\.\\") + root[0] + L":";
}

bool DriveHasSeekPenalty(const std::wstring& path) {
    std::wstring device = DriveDeviceOfPath(path);
    if (device.empty()) return false;
    UniqueHandle drive(CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    if (!drive) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR result{};
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(drive.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                              &result, sizeof(result), &returned, nullptr);
    return ok && returned >= sizeof(result) && result.IncursSeekPenalty;
}
