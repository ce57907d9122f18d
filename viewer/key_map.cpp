/*
 * Turns a key press and its Ctrl and Shift state into a command by searching one fixed table of 64
 * bindings from the top. LookupShortcut walks the rows in order and stops at the first row whose
 * key matches and whose two modifier conditions both hold. KeyMap hands the same table out
 * read-only for listing. The table is the only state, and it is constant, so lookups can happen in
 * any order.
 */
#include "viewer/key_map.h"

namespace {

// Names for the repeatOk column. kRepeat rows keep firing while the key auto-repeats, as with
// arrows, zoom and paging. kOnce rows fire only on the first key-down.
constexpr bool kRepeat = true;
constexpr bool kOnce = false;

// The order matters: Ctrl+Z before Z, Ctrl+Enter before Enter, Ctrl+Shift+C
// before Ctrl+C, Shift+Delete before Delete.
constexpr KeyBinding kKeyMap[] = {
    {VK_RIGHT, KeyAny, KeyAny, CmdNext, kRepeat},
    {VK_DOWN, KeyAny, KeyAny, CmdDown, kRepeat},
    {VK_NEXT, KeyAny, KeyAny, CmdNext, kRepeat},
    {VK_SPACE, KeyAny, KeyAny, CmdNext, kRepeat},
    {VK_LEFT, KeyAny, KeyAny, CmdPrevious, kRepeat},
    {VK_UP, KeyAny, KeyAny, CmdUp, kRepeat},
    {VK_PRIOR, KeyAny, KeyAny, CmdPrevious, kRepeat},
    {VK_BACK, KeyAny, KeyAny, CmdPrevious, kRepeat},
    {VK_HOME, KeyAny, KeyAny, CmdFirst, kOnce},
    {VK_END, KeyAny, KeyAny, CmdLast, kOnce},
    {'Z', KeyDown, KeyAny, CmdUndo, kOnce},
    {'Z', KeyUp, KeyAny, CmdToggleZoomAtMouse, kOnce},
    {'0', KeyDown, KeyAny, CmdFit, kOnce},
    {'1', KeyDown, KeyAny, CmdActualPixels, kOnce},
    {VK_ADD, KeyAny, KeyAny, CmdZoomIn, kRepeat},
    {VK_OEM_PLUS, KeyAny, KeyAny, CmdZoomIn, kRepeat},
    {VK_SUBTRACT, KeyAny, KeyAny, CmdZoomOut, kRepeat},
    {VK_OEM_MINUS, KeyAny, KeyAny, CmdZoomOut, kRepeat},
    {VK_RETURN, KeyDown, KeyAny, CmdSlideshow, kOnce},
    {VK_RETURN, KeyUp, KeyAny, CmdToggleFullscreen, kOnce},
    {'F', KeyAny, KeyAny, CmdToggleFullscreen, kOnce},
    {VK_F11, KeyAny, KeyAny, CmdToggleFullscreen, kOnce},
    {'I', KeyAny, KeyAny, CmdToggleInfoPanel, kOnce},
    {'M', KeyDown, KeyDown, CmdToggleColorManagement, kOnce},
    {'T', KeyDown, KeyDown, CmdToggleDiagnostics, kOnce},
    {VK_OEM_6, KeyDown, KeyAny, CmdRotateClockwise, kOnce},
    {VK_OEM_4, KeyDown, KeyAny, CmdRotateCounterClockwise, kOnce},
    {'C', KeyDown, KeyDown, CmdCopyEdits, kOnce},
    {'V', KeyDown, KeyDown, CmdPasteEdits, kOnce},
    {'C', KeyDown, KeyUp, CmdCopyImage, kOnce},
    {'C', KeyUp, KeyUp, CmdToggleCompare, kOnce},
    {VK_TAB, KeyUp, KeyAny, CmdSwitchCompareSide, kOnce},
    {'E', KeyDown, KeyAny, CmdRevealInExplorer, kOnce},
    {'E', KeyUp, KeyUp, CmdEdit, kOnce},
    {'O', KeyDown, KeyAny, CmdOpenPhoto, kOnce},
    {VK_DELETE, KeyAny, KeyDown, CmdDeleteWithCompanions, kOnce},
    {VK_DELETE, KeyAny, KeyUp, CmdDelete, kOnce},
    {'0', KeyUp, KeyUp, CmdLabelPurple, kOnce},
    {VK_NUMPAD0, KeyUp, KeyUp, CmdLabelPurple, kOnce},
    {'1', KeyUp, KeyUp, CmdRating1, kOnce},
    {VK_NUMPAD1, KeyUp, KeyUp, CmdRating1, kOnce},
    {'2', KeyUp, KeyUp, CmdRating2, kOnce},
    {VK_NUMPAD2, KeyUp, KeyUp, CmdRating2, kOnce},
    {'3', KeyUp, KeyUp, CmdRating3, kOnce},
    {VK_NUMPAD3, KeyUp, KeyUp, CmdRating3, kOnce},
    {'4', KeyUp, KeyUp, CmdRating4, kOnce},
    {VK_NUMPAD4, KeyUp, KeyUp, CmdRating4, kOnce},
    {'5', KeyUp, KeyUp, CmdRating5, kOnce},
    {VK_NUMPAD5, KeyUp, KeyUp, CmdRating5, kOnce},
    {'6', KeyUp, KeyUp, CmdLabelRed, kOnce},
    {VK_NUMPAD6, KeyUp, KeyUp, CmdLabelRed, kOnce},
    {'7', KeyUp, KeyUp, CmdLabelYellow, kOnce},
    {VK_NUMPAD7, KeyUp, KeyUp, CmdLabelYellow, kOnce},
    {'8', KeyUp, KeyUp, CmdLabelGreen, kOnce},
    {VK_NUMPAD8, KeyUp, KeyUp, CmdLabelGreen, kOnce},
    {'9', KeyUp, KeyUp, CmdLabelBlue, kOnce},
    {VK_NUMPAD9, KeyUp, KeyUp, CmdLabelBlue, kOnce},
    {'X', KeyUp, KeyUp, CmdReject, kOnce},
    {'U', KeyUp, KeyUp, CmdUnreject, kOnce},
    {VK_OEM_PERIOD, KeyUp, KeyUp, CmdToggleFavorite, kOnce},
    {VK_F1, KeyAny, KeyAny, CmdShortcuts, kOnce},
    {VK_OEM_2, KeyAny, KeyDown, CmdShortcuts, kOnce},
    {VK_APPS, KeyAny, KeyAny, CmdContextMenu, kOnce},
    {VK_ESCAPE, KeyAny, KeyAny, CmdEscape, kOnce},
};
// Keeps the row count equal to the 64 that the header promises. Adding or removing a binding means
// changing this number too.
static_assert(std::size(kKeyMap) == 64);

// KeyAny matches either state; KeyDown (1) needs the modifier held and KeyUp (0) needs it
// released. For example, '0' with Ctrl matches the CmdFit row, '0' with neither modifier reaches
// CmdLabelPurple, and '0' with Shift alone matches no row.
bool StateMatches(int32_t condition, bool down) { return condition == KeyAny || condition == (down ? 1 : 0); }

}  // namespace

// A view over the static table, so it stays valid for the whole run.
std::span<const KeyBinding> KeyMap() { return kKeyMap; }

int LookupShortcut(WPARAM key, bool ctrl, bool shift, bool repeat) {
    for (const KeyBinding& row : kKeyMap) {
        // Compared at full width: a wParam with high bits set is no key of the map.
        if (static_cast<WPARAM>(row.key) != key) continue;
        // Both modifiers must agree. This is how one key splits by state: 'Z' with Ctrl gives
        // CmdUndo and without Ctrl gives CmdToggleZoomAtMouse, and Delete with Shift deletes with
        // companions.
        if (!StateMatches(row.ctrl, ctrl) || !StateMatches(row.shift, shift)) continue;
        // The first matching row ends the search even for a repeat it refuses. So holding Home
        // yields CmdFirst once and then CmdNone, while holding Right keeps yielding CmdNext.
        return repeat && !row.repeatOk ? CmdNone : row.cmd;
    }
    return CmdNone;
}
