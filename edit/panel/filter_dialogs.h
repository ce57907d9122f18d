// What the user-filter dialogs do once confirmed, apart from the dialogs
// themselves (the menus, cards and file-open dialog of edit_tools.h): the
// rename with its toast, and the import of a picked ".cube" file with the
// message card that tells why a file was refused.
#pragma once

#include <string>

// True when the file became a LUT filter; otherwise the parser's or the
// store's message is shown in a message card and nothing is added.
bool ImportLutFile(const std::wstring& path);

// Renames the filter; "无法保存滤镜" as a toast when the store refuses (a
// blank name included) or cannot be written.
void RenameFilterFromCard(const std::wstring& id, const std::wstring& text);
