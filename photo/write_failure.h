// What a failed write tells its user about the cause. Most write errors only
// say that the file could not be written, and the caller's own text stands;
// a full disk is said as such, because it is the one cause the user can mend
// at once.
#pragma once

#include <windows.h>

#include <string>

// True for the errors of a volume without free space.
bool IsDiskFullError(DWORD error);

// The cause of a failed write for a message: "磁盘满了" for a full disk,
// else `otherwise` as given.
std::wstring WriteFailureReason(DWORD error, const std::wstring& otherwise);

// A store's failed save: "没保存上：{name}", and when the disk is full
// "没保存上：{name}，磁盘满了".
std::wstring StoreSaveFailureText(const std::wstring& name, DWORD error);
