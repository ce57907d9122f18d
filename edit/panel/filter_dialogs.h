// What the user-filter dialogs do once confirmed, apart from the dialogs
// themselves (the menus, cards and file-open dialog of edit_tools.h): the
// rename and the saving as a filter with their toasts, and the import of a
// picked ".cube" file with the message card that tells why a file was refused.
#pragma once

#include <string>

#include "edit/engine/recipe.h"

// True when the file became a LUT filter; otherwise the parser's or the
// store's message (with its cause, as below) is shown in a message card and
// nothing is added.
bool ImportLutFile(const std::wstring& path);

// Renames the filter; "无法保存滤镜" as a toast when the store refuses (a
// blank name included) or cannot be written, or the cause when it is known: a
// damaged filters.txt or a full disk.
void RenameFilterFromCard(const std::wstring& id, const std::wstring& text);
// Saves the working recipe as a new filter named `name`; a failure is said as
// for a rename.
void SaveFilterFromCard(const Recipe& recipe, const std::wstring& name);
