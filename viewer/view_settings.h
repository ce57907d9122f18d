// The viewer's remembered choices (section "view" of settings.ini): full screen,
// info panel, colour management, photo-list order, window placement and the edit
// panel's open sections. Read once at start-up; written when the edit panel closes
// and when the main window is destroyed, all keys of one save at once (see
// photo/settings_ini.h). The path is SettingsIniPath (photo/data_dirs.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ViewSettings {
    bool fullscreen = true;
    bool infoPanel = false;
    bool colorManagement = true;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // normal rect, WINDOWPLACEMENT coordinates
    bool maximized = false;
    int32_t editExpanded = -1;  // bit mask of open edit sections; -1 = panel default
};

// The defaults, overlaid with what path holds. Also sets pairRawJpg and sortByTime
// of the photo-list settings.
ViewSettings LoadViewSettings(const std::wstring& path);

// Writes the viewer's current state with the edit panel's open sections. Nothing
// happens for an empty path. False when the file could not be replaced (it then
// keeps what it held); the user is not told, the choices only go unremembered.
bool SaveViewSettings(const std::wstring& path, int32_t editExpanded);

// What SaveViewSettings stores, gathered apart from the writing.
struct ViewerSnapshot {
    bool fullscreen = false;
    bool infoPanel = false;
    bool colorManagement = true;
    bool sortByTime = false;
    bool placementKnown = false;  // false: the stored rectangle and maximised state stay
    WINDOWPLACEMENT placement{sizeof(WINDOWPLACEMENT)};
    int32_t editExpanded = -1;
};

struct ViewSettingValue {
    const wchar_t* key;
    int32_t value;
};

// The keys in the order they are written. "pairRawJpg" is never among them: it
// changes only by hand.
std::vector<ViewSettingValue> ViewSettingValues(const ViewerSnapshot& snapshot);

// The values into section "view" in one replacement of the file, each in decimal
// with a '-' when negative.
bool WriteViewSettings(const std::wstring& path, std::span<const ViewSettingValue> values);
