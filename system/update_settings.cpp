/*
 * Reads and writes the automatic-update switch in settings.ini through the Windows profile API and
 * the shared settings writer.
 */
#include "system/update_settings.h"

#include <windows.h>

#include <string>

#include "photo/data_dirs.h"
#include "photo/settings_ini.h"

// When the key is absent, the default 1 makes the switch read as on.
bool IsAutoUpdateOn() {
    std::wstring path = SettingsIniPath();
    if (path.empty()) return true;
    return GetPrivateProfileIntW(L"update", L"auto", 1, path.c_str()) != 0;
}

bool SetAutoUpdate(bool on) {
    const SettingWrite write[] = {{L"update", L"auto", on ? L"1" : L"0"}};
    return WriteSettings(SettingsIniPath(), write);
}
