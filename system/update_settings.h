// The user's choice about automatic updates: key "auto" of section "update" in
// settings.ini.
#pragma once

// True (on) when settings.ini cannot be located or holds no choice; else the key
// as an integer, any non-zero value being on.
bool IsAutoUpdateOn();
// Stores "1" or "0"; does nothing without a settings path, failures are ignored.
void SetAutoUpdate(bool on);
