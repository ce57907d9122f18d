// The local (not roaming) data folder: the thumbnail cache and other stores that
// belong to this machine only.
#pragma once

#include <string>

// The data-folder override when set, else the local application-data folder +
// "\Velisk"; created on each call (failure ignored). Empty when neither exists.
std::wstring LocalDataDir();
