// The user's choice about automatic updates: key "auto" of section "update" in
// settings.ini.
#pragma once

// True (on) when settings.ini cannot be located or holds no choice; else the key
// as an integer, any non-zero value being on.
bool IsAutoUpdateOn();
// Stores "1" or "0" in one replacement of the file; false without a settings path
// or when the file could not be replaced (it then keeps the old choice).
bool SetAutoUpdate(bool on);
