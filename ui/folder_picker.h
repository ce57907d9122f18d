// The system's folder picker, shared by the import card, the export card and
// the library window, and its file-open dialog for one type of file.
#pragma once

#include <optional>
#include <string>

// Shows the picker (folders only, file-system items only) owned by the main
// window with title, starting in initialFolder when that exists. Returns the
// chosen folder's path, or "" when the user cancelled or the dialog failed.
std::wstring PickFolder(const std::wstring& title, const std::wstring& initialFolder);
// The same; the name the export code calls it by.
std::wstring PickFolderPath(const std::wstring& title, const std::wstring& initialFolder);

// Tests: while a folder is set, the picker shows nothing and answers it
// ("" stands for a cancelled dialog); std::nullopt brings the real dialog back.
void SetPickedFolderForTesting(std::optional<std::wstring> folder);

// The file-open dialog owned by the main window with title and one file type
// (its name and pattern, e.g. "*.cube"), existing file-system files only.
// Returns the chosen file's path, or "" when the user cancelled or the dialog failed.
std::wstring PickFile(const std::wstring& title, const std::wstring& typeName, const std::wstring& pattern);
