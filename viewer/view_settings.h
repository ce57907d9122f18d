// Placeholder until the settings store lands.
#pragma once
#include <string>
struct ViewSettings {
    bool fullscreen = true;
    bool infoPanel = false;
    bool colorManagement = true;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool maximized = false;
    int editExpanded = -1;
};
std::wstring SettingsIniPath();
ViewSettings LoadViewSettings(const std::wstring& path);
void SaveViewSettings(const std::wstring& path);
