/*
 * Loads and saves section "view" of the settings file. Loading reads each key with its default and
 * also sets two photo-list settings. Saving gathers a ViewerSnapshot from the app state,
 * ViewSettingValues turns it into ordered key and value pairs, and WriteViewSettings hands them
 * all to WriteSettings in one call.
 */
#include "viewer/view_settings.h"

#include "base/number_format.h"
#include "photo/color_management.h"
#include "photo/data_dirs.h"
#include "photo/photo_entry.h"
#include "photo/settings_ini.h"
#include "viewer/app_state.h"

namespace {

constexpr wchar_t kSection[] = L"view";

// fallback is returned when the key or the file is absent.
int32_t ReadInt(const std::wstring& path, const wchar_t* key, int32_t fallback) {
    // The function parses a leading '-' but hands the result back unsigned.
    return static_cast<int32_t>(GetPrivateProfileIntW(kSection, key, fallback, path.c_str()));
}

}  // namespace

ViewSettings LoadViewSettings(const std::wstring& path) {
    ViewSettings s;
    // An empty path gives the defaults and leaves the photo-list settings untouched.
    if (path.empty()) return s;
    s.fullscreen = ReadInt(path, L"fullscreen", 1) != 0;
    s.infoPanel = ReadInt(path, L"infoPanel", 0) != 0;
    s.colorManagement = ReadInt(path, L"colorManagement", 1) != 0;
    // These two go straight to the shared photo-list settings rather than into s.
    PhotoListSettings().pairRawJpg = ReadInt(path, L"pairRawJpg", 1) != 0;
    PhotoListSettings().sortByTime = ReadInt(path, L"sortByTime", 0) != 0;
    s.maximized = ReadInt(path, L"maximized", 0) != 0;
    s.left = ReadInt(path, L"left", 0);
    s.top = ReadInt(path, L"top", 0);
    s.right = ReadInt(path, L"right", 0);
    s.bottom = ReadInt(path, L"bottom", 0);
    s.editExpanded = ReadInt(path, L"editExpanded", -1);
    return s;
}

bool WriteViewSettings(const std::wstring& path, std::span<const ViewSettingValue> values) {
    std::vector<SettingWrite> writes;
    writes.reserve(values.size());
    for (const ViewSettingValue& v : values) writes.push_back({kSection, v.key, WideDecimalText(v.value)});
    return WriteSettings(path, writes);
}

std::vector<ViewSettingValue> ViewSettingValues(const ViewerSnapshot& s) {
    std::vector<ViewSettingValue> values = {
        {L"fullscreen", s.fullscreen},
        {L"infoPanel", s.infoPanel},
        {L"colorManagement", s.colorManagement},
        {L"sortByTime", s.sortByTime},
    };
    // maximized comes from showCmd and the rectangle is the normal one, so a maximised window
    // still has a size to restore to.
    if (s.placementKnown) {
        const RECT& r = s.placement.rcNormalPosition;
        values.push_back({L"maximized", s.placement.showCmd == SW_SHOWMAXIMIZED});
        values.push_back({L"left", r.left});
        values.push_back({L"top", r.top});
        values.push_back({L"right", r.right});
        values.push_back({L"bottom", r.bottom});
    }
    values.push_back({L"editExpanded", s.editExpanded});
    return values;
}

bool SaveViewSettings(const std::wstring& path, int32_t editExpanded) {
    if (path.empty()) return false;
    AppState& app = App();
    ViewerSnapshot s;
    s.fullscreen = app.fullscreen;
    s.infoPanel = app.animation.infoPanel;
    s.colorManagement = ColorManagementEnabled();
    s.sortByTime = PhotoListSettings().sortByTime;
    if (app.fullscreen) {
        // Full screen covers the monitor; the windowed placement saved on entering
        // it is the one the next run should restore.
        s.placement = app.savedPlacement;
        s.placementKnown = true;
    } else {
        // GetWindowPlacement requires length to be set before the call.
        s.placement.length = sizeof(WINDOWPLACEMENT);
        // Without a placement, zeros would replace a good stored rectangle.
        s.placementKnown = app.hwnd && GetWindowPlacement(app.hwnd, &s.placement);
    }
    s.editExpanded = editExpanded;
    return WriteViewSettings(path, ViewSettingValues(s));
}
