// What the integration tests ask of the platform they run on.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// True under Wine (its ntdll exports wine_get_version).
bool UnderWine();
// A known folder's path, empty when the system cannot name it.
std::wstring Known(const GUID& id);
// True when a file or folder exists at path.
bool Exists(const std::wstring& path);
// True when the key exists under HKEY_CURRENT_USER.
bool KeyExists(const std::wstring& key);
// The value names of a key under HKEY_CURRENT_USER (empty when it is missing).
std::vector<std::wstring> ValueNames(const std::wstring& key);
