// Where the installed viewer lives: the per-user install folder and program file,
// the Start-menu shortcuts, whether the running process is the installed copy,
// and writing a shortcut. Every path is built anew on each call; an empty path
// means a known folder could not be resolved, and callers skip that step.
#pragma once

#include <windows.h>

#include <string>

inline constexpr wchar_t kInstallFolderName[] = L"Velisk";
inline constexpr wchar_t kInstalledExeName[] = L"qe.exe";
inline constexpr wchar_t kProductName[] = L"Quillmere";
inline constexpr wchar_t kProgramVersion[] = L"0.7.0";

// Full path of the running program file.
std::wstring ModulePath();

// The per-user program-files folder + "\Velisk". Where the system cannot name
// that folder (Wine), LocalAppData + "\Programs" stands in; empty when neither
// resolves.
std::wstring InstallFolder();
// InstallFolder() + "\qe.exe", empty when the folder is.
std::wstring InstalledExePath();
// folder + "\qe.exe", empty when the folder is.
std::wstring InstalledExePathIn(const std::wstring& folder);
// ModulePath() equals InstalledExePath() ignoring case; false without an install folder.
bool IsRunningInstalledCopy();

// Programs folder + "\Quillmere.lnk" / + "\镜匣.lnk" (the older name, only ever
// deleted); empty when the Programs folder cannot be resolved.
std::wstring StartMenuShortcutPath();
std::wstring LegacyShortcutPath();

// Saves a shell link at linkPath to target, described "Quillmere", with the
// target's first icon; replaces an existing file. Needs a COM apartment.
bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target);

// --- Pure rules ---

// The install folder from the two known folders (either may be empty).
std::wstring InstallFolderFrom(const std::wstring& userProgramFiles, const std::wstring& localAppData);
// knownFolder + tail, or empty when the known folder is empty: a tail without a
// root would name a folder relative to whatever the current folder is.
std::wstring UnderKnownFolder(const std::wstring& knownFolder, const wchar_t* tail);
// Whole-string comparison ignoring case, as the file system compares names.
bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b);
