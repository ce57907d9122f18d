// The command dispatcher: every viewer action a key, a menu item or a library menu
// can trigger runs through RunCmd, so the same key does the same thing everywhere.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "viewer/key_map.h"
#include "viewer/overlay_zone.h"

// Runs a command; values outside 1..68 are ignored.
void RunCmd(int cmd);

// The client point keyboard zooms act about and the keyboard context menu opens
// at: the mouse when wanted and usable, else the view centre.
POINT MenuAnchorPoint(bool useMouse);
// The mouse counts when it is inside the client area and not over an overlay control.
bool MouseAnchorUsable(int mouseX, int mouseY, int clientWidth, int clientHeight, OverlayZone overlayZone);

// What Esc does, first match only.
enum class EscapeStep { HideInfoPanel, LeaveCompare, ReturnToLibrary, CloseWindow, FitView };
EscapeStep DecideEscape(bool infoPanelShown, bool compareActive, bool fitted, bool listFromLibrary);

// The system open dialog; the chosen file's path, empty when none.
std::wstring ShowOpenPhotoDialog();
// The open dialog's file types: the photo patterns, then everything.
struct OpenDialogFilter {
    std::wstring name;
    std::wstring pattern;
};
std::vector<OpenDialogFilter> OpenDialogFilters();
