// The folder watcher of the opened folder and the refresh it triggers.
#pragma once

#include <string>

void StopFolderWatch();
// Rebuilds the photo list after changes (timer 4).
void OnFolderRefresh();
// True when the drive holding the path reports a seek penalty (a rotating disk).
// Network and relative paths, and drives that cannot answer, count as false.
bool DriveHasSeekPenalty(const std::wstring& path);
// The "\\.\X:" device of the drive holding the path, or empty for paths without a
// drive letter.
std::wstring DriveDeviceOfPath(const std::wstring& path);
