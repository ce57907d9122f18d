// The viewer's commands and the fixed key map that turns a key press into one.
// Menus and the library carry the numeric values, so they never change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

enum Cmd : int32_t {
    CmdNone = 0,
    CmdNext = 1,
    CmdPrevious = 2,
    CmdFirst = 3,
    CmdLast = 4,
    CmdUp = 5,    // compare: right photo to the left pane; else previous
    CmdDown = 6,  // compare: swap the panes; else next
    CmdToggleZoomAtMouse = 7,
    CmdToggleZoomAtCenter = 8,
    CmdFit = 9,
    CmdActualPixels = 10,
    CmdZoomIn = 11,
    CmdZoomOut = 12,
    CmdToggleFullscreen = 13,
    CmdToggleInfoPanel = 14,
    CmdToggleColorManagement = 15,
    CmdToggleDiagnostics = 16,
    CmdRotateClockwise = 17,
    CmdRotateCounterClockwise = 18,
    CmdSlideshow = 19,
    CmdSortByName = 20,
    CmdSortByTime = 21,
    CmdCopyImage = 22,
    CmdCopyPath = 23,
    CmdCopyEdits = 24,
    CmdPasteEdits = 25,
    CmdRevealInExplorer = 26,
    CmdOpenWith = 27,
    CmdOpenPhoto = 28,
    CmdFileProperties = 29,
    CmdSetWallpaper = 30,
    CmdPrint = 31,
    CmdDelete = 32,
    CmdDeleteWithCompanions = 33,
    CmdUndo = 34,
    CmdSetDefaultViewer = 35,
    CmdContextMenu = 36,
    CmdEscape = 37,
    CmdClose = 38,
    CmdRating0 = 39,  // 39 + n: n stars, 0 clears
    CmdRating1 = 40,
    CmdRating2 = 41,
    CmdRating3 = 42,
    CmdRating4 = 43,
    CmdRating5 = 44,
    CmdLabelRed = 45,
    CmdLabelYellow = 46,
    CmdLabelGreen = 47,
    CmdLabelBlue = 48,
    CmdReject = 49,
    CmdUnreject = 50,
    CmdToggleAutoAdvance = 51,
    CmdToggleFavorite = 52,
    CmdToggleCompare = 53,
    CmdSwitchCompareSide = 54,
    CmdShortcuts = 55,
    CmdEdit = 56,
    CmdExportEdited = 57,
    CmdFilterAll = 58,  // 58 + f: list filter f (0 all .. 8 favourites)
    CmdFilterFavorites = 66,
    CmdLabelPurple = 67,
    CmdClearLabel = 68,
};

inline constexpr int32_t kFirstCmd = 1;
inline constexpr int32_t kLastCmd = 68;

// Condition on a modifier key.
enum KeyState : int32_t { KeyUp = 0, KeyDown = 1, KeyAny = 2 };

struct KeyBinding {
    int32_t key;    // virtual-key code
    int32_t ctrl;   // KeyState
    int32_t shift;  // KeyState
    int32_t cmd;
    bool repeatOk;  // an auto-repeated key-down also fires
};

// The 64 rows, searched from the first down; the first match decides.
std::span<const KeyBinding> KeyMap();

// The command bound to a key with this modifier state, 0 when none. An
// auto-repeat of a row that does not repeat yields 0 (later rows are not tried).
int LookupShortcut(WPARAM key, bool ctrl, bool shift, bool repeat);
