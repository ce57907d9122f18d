// Shell commands on the current photo: copy the file or its path to the
// clipboard, show it in Explorer, open it with another program, its properties,
// print it, make it the desktop background, and turn it on screen by quarter
// turns without touching the file. Every command does nothing without a current
// photo. The byte layouts and format checks are pure functions below.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Dark system popup menus, once at start-up.
void EnableDarkMenus();

// The current photo's path; empty when there is none.
std::wstring CurrentPath();
// Puts one format on the already opened clipboard; false when it could not,
// and then nothing is left allocated.
bool SetClipboardBytes(uint32_t format, const void* data, uint64_t byteCount);
void CopyImageToClipboard();
void CopyPathToClipboard();
void RevealInExplorer();
void OpenWithDialog();
void ShowFileProperties();
void SetAsWallpaper();
void PrintCurrent();
// Turns the shown photo by quarter turns (+1 clockwise, -1 counter-clockwise).
void RotateDisplay(int quarterTurns);

// --- Pure halves ---

// CF_HDROP data of one file: a DROPFILES header (list at offset 20, wide
// names) then the path in UTF-16 and two zero units; 2 x length + 24 bytes.
std::vector<uint8_t> BuildDropFilesBlock(const std::wstring& path);
// JPEG (any JPEG extension), PNG or BMP, ignoring case: what the desktop takes.
bool IsWallpaperFormat(const std::wstring& path);
