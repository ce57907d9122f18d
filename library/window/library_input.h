// The library's mouse, keyboard and menu input beyond the wheel, Enter and the
// cursor: LibraryHandleMessage hands every other message of the shown library here.
#pragma once

#include <windows.h>

bool LibraryInputMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
