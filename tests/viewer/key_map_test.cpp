/*
 * Checks the keyboard shortcut table through LookupShortcut, which takes a virtual-key code, the
 * Ctrl and Shift states and whether the press is an auto-repeat, and returns a command number or
 * 0. A table of cases drives one loop that asks each combination twice: once as a first press and
 * once as a held key. That way the repeat rule is checked on every binding. Further tests pin the
 * size and command range of the whole map, list combinations that must stay unbound, and check
 * that the first matching row decides the result.
 */
#include "viewer/key_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    const char* name;
    // The raw virtual-key code as a key message carries it, so a lookup sees the full WPARAM
    // width.
    WPARAM key;
    bool ctrl;
    bool shift;
    int cmd;        // the command of a first press
    bool repeats;   // whether holding the key fires again
};

// One press per row of the map, modifiers chosen to exercise "either" conditions.
const KeyCase kBindings[] = {
    {"Right", VK_RIGHT, false, false, 1, true},
    {"CtrlShiftRight", VK_RIGHT, true, true, 1, true},
    {"Down", VK_DOWN, false, true, 6, true},
    {"PageDown", VK_NEXT, true, false, 1, true},
    {"Space", VK_SPACE, false, false, 1, true},
    {"Left", VK_LEFT, true, false, 2, true},
    {"Up", VK_UP, false, false, 5, true},
    {"PageUp", VK_PRIOR, false, true, 2, true},
    {"Backspace", VK_BACK, false, false, 2, true},
    {"Home", VK_HOME, false, false, 3, false},
    {"End", VK_END, true, true, 4, false},
    {"CtrlZ", 'Z', true, false, 34, false},
    {"CtrlShiftZ", 'Z', true, true, 34, false},
    {"Z", 'Z', false, false, 7, false},
    {"ShiftZ", 'Z', false, true, 7, false},
    {"Ctrl0", '0', true, false, 9, false},
    {"CtrlShift0", '0', true, true, 9, false},
    {"Ctrl1", '1', true, false, 10, false},
    {"NumPlus", VK_ADD, false, false, 11, true},
    {"Equals", VK_OEM_PLUS, false, true, 11, true},
    {"NumMinus", VK_SUBTRACT, true, false, 12, true},
    {"Minus", VK_OEM_MINUS, false, false, 12, true},
    {"CtrlEnter", VK_RETURN, true, false, 19, false},
    {"Enter", VK_RETURN, false, false, 13, false},
    {"F", 'F', false, false, 13, false},
    {"F11", VK_F11, true, false, 13, false},
    {"I", 'I', false, true, 14, false},
    {"CtrlShiftM", 'M', true, true, 15, false},
    {"CtrlShiftT", 'T', true, true, 16, false},
    {"CtrlBracketRight", VK_OEM_6, true, false, 17, false},
    {"CtrlBracketLeft", VK_OEM_4, true, true, 18, false},
    {"CtrlShiftC", 'C', true, true, 24, false},
    {"CtrlShiftV", 'V', true, true, 25, false},
    {"CtrlC", 'C', true, false, 22, false},
    {"C", 'C', false, false, 53, false},
    {"Tab", VK_TAB, false, false, 54, false},
    {"ShiftTab", VK_TAB, false, true, 54, false},
    {"CtrlE", 'E', true, false, 26, false},
    {"E", 'E', false, false, 56, false},
    {"CtrlO", 'O', true, false, 28, false},
    {"ShiftDelete", VK_DELETE, false, true, 33, false},
    {"CtrlShiftDelete", VK_DELETE, true, true, 33, false},
    {"Delete", VK_DELETE, false, false, 32, false},
    {"Zero", '0', false, false, 67, false},
    {"Num0", VK_NUMPAD0, false, false, 67, false},
    {"One", '1', false, false, 40, false},
    {"Num1", VK_NUMPAD1, false, false, 40, false},
    {"Two", '2', false, false, 41, false},
    {"Num2", VK_NUMPAD2, false, false, 41, false},
    {"Three", '3', false, false, 42, false},
    {"Num3", VK_NUMPAD3, false, false, 42, false},
    {"Four", '4', false, false, 43, false},
    {"Num4", VK_NUMPAD4, false, false, 43, false},
    {"Five", '5', false, false, 44, false},
    {"Num5", VK_NUMPAD5, false, false, 44, false},
    {"Six", '6', false, false, 45, false},
    {"Num6", VK_NUMPAD6, false, false, 45, false},
    {"Seven", '7', false, false, 46, false},
    {"Num7", VK_NUMPAD7, false, false, 46, false},
    {"Eight", '8', false, false, 47, false},
    {"Num8", VK_NUMPAD8, false, false, 47, false},
    {"Nine", '9', false, false, 48, false},
    {"Num9", VK_NUMPAD9, false, false, 48, false},
    {"X", 'X', false, false, 49, false},
    {"U", 'U', false, false, 50, false},
    {"Period", VK_OEM_PERIOD, false, false, 52, false},
    {"F1", VK_F1, false, false, 55, false},
    {"QuestionMark", VK_OEM_2, false, true, 55, false},
    {"CtrlQuestionMark", VK_OEM_2, true, true, 55, false},
    {"Apps", VK_APPS, false, false, 36, false},
    {"Escape", VK_ESCAPE, true, false, 37, false},
};

// A held key must give the same command as its first press when the row allows repeats, and 0
// otherwise. For example, Right gives 1 both times, while Home gives 3 on the first press and 0
// when held.
TEST(KeyMap, EveryBindingFiresOnPressAndRepeatsOnlyWhereAllowed) {
    for (const KeyCase& c : kBindings) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookupShortcut(c.key, c.ctrl, c.shift, false), c.cmd);
        EXPECT_EQ(LookupShortcut(c.key, c.ctrl, c.shift, true), c.repeats ? c.cmd : 0);
    }
}

// The count fixes the map size, so adding or removing a row means updating this number. Every
// command must also lie between kFirstCmd and kLastCmd inclusive.
TEST(KeyMap, HasSixtyFourRowsOfValidCommands) {
    EXPECT_EQ(KeyMap().size(), 64u);
    for (const KeyBinding& row : KeyMap()) {
        EXPECT_GE(row.cmd, kFirstCmd);
        EXPECT_LE(row.cmd, kLastCmd);
    }
}

TEST(KeyMap, UnboundCombinationsGiveNoCommand) {
    // Several cases pair with bound ones to show that a modifier is required or forbidden. Slash
    // needs Shift, since Shift+Slash gives 55. Ctrl+Num0 gives nothing although Num0 gives 67, and
    // Shift+0 gives nothing although 0 gives 67. The last case sets bit 32 above VK_RIGHT, so the
    // lookup must compare the whole key value rather than its low bits alone.
    const KeyCase kNone[] = {
        {"Slash", VK_OEM_2, false, false, 0, false},
        {"CtrlNum0", VK_NUMPAD0, true, false, 0, false},
        {"ShiftZero", '0', false, true, 0, false},
        {"ShiftOne", '1', false, true, 0, false},
        {"CtrlM", 'M', true, false, 0, false},
        {"ShiftT", 'T', false, true, 0, false},
        {"ShiftC", 'C', false, true, 0, false},
        {"ShiftE", 'E', false, true, 0, false},
        {"CtrlTab", VK_TAB, true, false, 0, false},
        {"CtrlX", 'X', true, false, 0, false},
        {"CtrlPeriod", VK_OEM_PERIOD, true, false, 0, false},
        {"BracketWithoutCtrl", VK_OEM_6, false, false, 0, false},
        {"Q", 'Q', false, false, 0, false},
        {"RightWithHighBits", static_cast<WPARAM>(VK_RIGHT) | (WPARAM{1} << 32), false, false, 0, false},
    };
    // Only the first-press form of each combination is asked here.
    for (const KeyCase& c : kNone) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookupShortcut(c.key, c.ctrl, c.shift, false), 0);
    }
}

// The first matching row decides even when it refuses the repeat: a held Ctrl+Z
// must never fall through to plain Z (toggle zoom).
TEST(KeyMap, HeldCtrlZDoesNotFallThroughToZoom) {
    // Held Ctrl+Z gives 0 because the Ctrl+Z row matches first and does not repeat. Held plain Z
    // also gives 0, since its own row does not repeat either.
    EXPECT_EQ(LookupShortcut('Z', true, false, true), 0);
    EXPECT_EQ(LookupShortcut('Z', false, false, true), 0);
}

}  // namespace
