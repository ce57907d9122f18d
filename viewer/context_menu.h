// The viewer's right-click menu: a card menu built afresh each time it opens,
// with the viewer's commands, their shortcut hints, check marks and disabled
// states, the marks and filter submenus, the automatic-update switch and the
// about card. A command item checks, when chosen, that the photo it would act on
// is still the one the menu was opened for, then runs the command.
// Which rows exist and how they look is a pure function of ContextMenuState;
// only ShowContextMenu and the item actions touch the window. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/card_menu.h"

// Opens the menu at a point in screen coordinates.
void ShowContextMenu(POINT screen);
// Flips the automatic-update choice in settings.ini and says so in a toast.
void ToggleAutoUpdate();

// --- Pure halves ---

// Everything the menu's rows depend on, taken once when it opens.
struct ContextMenuState {
    bool hasPhoto = false;        // a current photo exists
    int photoCount = 0;           // entries in the photo list
    bool photoHasEdits = false;   // the current photo has an edit recipe
    bool hasCopiedEdits = false;  // an edit recipe waits to be pasted
    bool canUndoPaste = false;
    bool canUndoDelete = false;   // the deletion undo list is not empty
    bool hasCompanions = false;   // the current entry has RAW companions
    bool fit = true;
    bool fullscreen = false;
    bool infoPanel = false;
    bool colorManagement = true;
    bool autoUpdate = true;
    bool sortByTime = false;
    bool compareActive = false;
    int rating = 0;               // of the current entry; negative when rejected
    bool favorite = false;
    bool autoAdvance = false;
    int listFilter = 0;
};

// What a row does when chosen.
enum class MenuRowKind { Separator, Command, AutoUpdate, About, Submenu };

// One row of the menu as data: the label already translated.
struct ContextMenuRow {
    MenuRowKind kind = MenuRowKind::Separator;
    std::wstring label;
    std::wstring hint;
    int32_t cmd = 0;  // for Command rows
    bool enabled = true;
    bool checked = false;
    std::vector<ContextMenuRow> submenu;
};

std::vector<ContextMenuRow> BuildContextMenuRows(const ContextMenuState& state);

// The paths a command item captured when the menu was built.
struct MenuCmdCapture {
    int32_t cmd = 0;
    std::wstring photoPath;   // current photo then, empty when none
    std::wstring targetPath;  // photo at the marks' target index then, empty when none
};

// True when the command acts on a particular photo and must therefore be
// checked against the captured one before it runs (rotation, clipboard, shell,
// deletion and every mark, the purple and no-label marks included).
bool MenuCmdNeedsCheck(int32_t cmd);

// The first step of choosing a captured command item, given the list now:
// run at once (no check needed), verify the target (the captured photo is still
// current), go back to the captured photo and then verify, or give up because
// the captured photo left the list. Verifying compares the path at the marks'
// target index with the captured targetPath.
enum class MenuCmdStep { Run, Verify, GoThenVerify, PhotoGone };
struct MenuCmdPlan {
    MenuCmdStep step = MenuCmdStep::Run;
    int goToIndex = -1;  // for GoThenVerify
};
// indexOfCaptured: the captured photo's index in the list now, -1 when absent.
MenuCmdPlan PlanMenuCmd(const MenuCmdCapture& capture, const std::wstring& currentPath, int indexOfCaptured);

// The card menu items of the rows; command rows run RunMenuCmdChecked with a
// capture of the two paths.
std::vector<CardMenuItem> ToCardMenuItems(const std::vector<ContextMenuRow>& rows, const std::wstring& photoPath,
                                          const std::wstring& targetPath);
// The action of every command item.
void RunMenuCmdChecked(const MenuCmdCapture& capture);
