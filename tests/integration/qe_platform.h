// What the integration tests ask of the platform they run on.
#pragma once

#include <windows.h>

#include <string>

// True under Wine (its ntdll exports wine_get_version).
bool UnderWine();
// A known folder's path, empty when the system cannot name it.
std::wstring Known(const GUID& id);
