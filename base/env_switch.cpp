#include "base/env_switch.h"

#include <windows.h>

bool EnvironmentSwitch(const wchar_t* name) {
    // A set but empty variable reads as length 0 too; only the error tells them apart.
    return GetEnvironmentVariableW(name, nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}
