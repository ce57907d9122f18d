#include "system/update_settings.h"

#include <windows.h>

#include <string>

#include "photo/data_dirs.h"

bool IsAutoUpdateOn() {
    std::wstring path = SettingsIniPath();
    if (path.empty()) return true;
    return GetPrivateProfileIntW(L"update", L"auto", 1, path.c_str()) != 0;
}

void SetAutoUpdate(bool on) {
    std::wstring path = SettingsIniPath();
    if (path.empty()) return;
    WritePrivateProfileStringW(L"update", L"auto", on ? L"1" : L"0", path.c_str());
}
