// Writing settings.ini without ever leaving it empty or half written. The
// private-profile functions rewrite a file in place (open, truncate, write), so a
// process killed or a machine losing power in the middle leaves it empty and every
// remembered choice falls back to its default. Each save instead copies the file to
// a temporary file beside it, applies its keys there with the same functions, and
// moves the copy over settings.ini in one step: readers see the old file or the new
// one, nothing else.
#pragma once

#include <span>
#include <string>

struct SettingWrite {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
};

// iniPath + ".tmp": the copy a save writes before it replaces iniPath.
std::wstring SettingsIniTemporaryPath(const std::wstring& iniPath);

// Applies the writes, in order, to a copy of iniPath (an empty copy when iniPath
// does not exist: the system then creates the file as it does for a first write)
// and replaces iniPath with it (replace, write-through). Everything else in the
// file - other sections, comments, unknown keys, its encoding - stays as it was.
// False when the path is empty or any step failed; iniPath then keeps its old
// content and no temporary file is left behind. A temporary file left by a run
// that was killed mid-save is replaced. Safe to call from any thread.
bool WriteSettings(const std::wstring& iniPath, std::span<const SettingWrite> writes);
