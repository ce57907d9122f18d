// Shell commands on the current photo (clipboard, reveal, open with, print, ...).
#pragma once

#include <string>

// Dark system popup menus, once at start-up.
void EnableDarkMenus();

// The current photo's path; empty when there is none.
std::wstring CurrentPath();
void CopyImageToClipboard();
void CopyPathToClipboard();
void RevealInExplorer();
void OpenWithDialog();
void ShowFileProperties();
void SetAsWallpaper();
void PrintCurrent();
// Turns the shown photo by quarter turns (+1 clockwise, -1 counter-clockwise).
void RotateDisplay(int quarterTurns);
