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
// What putting files on the clipboard came to.
enum class FileClipboardResult { Placed, Busy, Failed };
// Opens the clipboard for the main window, empties it and puts the files as a
// copying drop (CF_HDROP, then "Preferred DropEffect" 1 only when the list went
// on). Busy: another program holds the clipboard; Failed: it is left empty.
FileClipboardResult PlaceFilesOnClipboard(const std::vector<std::wstring>& paths);
// The current photo in Explorer.
void RevealInExplorer();
// Explorer on the path's folder with the path selected, leaving full screen
// first; nothing when the shell cannot parse the path.
void RevealPathInExplorer(const std::wstring& path);
// Tests put a recorder in place of the shell's open-and-select call (which
// starts Explorer); null restores the shell.
using RevealSeam = void (*)(const std::wstring& path);
void SetRevealSeamForTesting(RevealSeam seam);
void OpenWithDialog();
void ShowFileProperties();
void SetAsWallpaper();
void PrintCurrent();
// Turns the shown photo by quarter turns (+1 clockwise, -1 counter-clockwise).
void RotateDisplay(int quarterTurns);

// --- Pure halves ---

// CF_HDROP data: a DROPFILES header (list at offset 20, wide names), then each
// path in UTF-16 with its zero unit and one more zero unit ending the list;
// 20 + 2 x (sum of (length + 1) + 1) bytes.
std::vector<uint8_t> BuildDropFilesBlock(const std::vector<std::wstring>& paths);
std::vector<uint8_t> BuildDropFilesBlock(const std::wstring& path);
// JPEG (any JPEG extension), PNG or BMP, ignoring case: what the desktop takes.
bool IsWallpaperFormat(const std::wstring& path);
