#include "viewer/view_settings.h"
std::wstring SettingsIniPath() { return {}; }
ViewSettings LoadViewSettings(const std::wstring&) { return {}; }
void SaveViewSettings(const std::wstring&) {}
