// One viewer window per user session: a second start hands its path to the
// running window with WM_COPYDATA and exits.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/scoped_win.h"

// The path sent by a second start, accepted only with the tag and a
// NUL-terminated path of 1 to 32767 UTF-16 units.
std::optional<std::wstring> AcceptHandOff(const COPYDATASTRUCT* data);

// The bytes of the hand-off record: the path followed by one NUL unit.
std::vector<wchar_t> HandOffPayload(const std::wstring& path);

enum class InstanceRole { Viewer, HandedOff };

// Creates or opens the single-instance mutex (kept in mutexOut for the life of a
// viewer). When another viewer runs (and QE_MULTI is not set), sends it the path
// (if any), restores and raises its window, and answers HandedOff.
InstanceRole ClaimOrHandOff(const std::wstring& path, UniqueHandle& mutexOut);
